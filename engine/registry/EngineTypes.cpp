// Registration of engine types for data files, and the wiring between engine services.
#include "engine/registry/EngineTypes.h"

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/Assets.h"
#include "engine/assets/DataRanges.h"
#include "engine/assets/Layers.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/assets/SceneFiles.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Format.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavObstacle.h"
#include "engine/nav/NavSurface.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"
#include "engine/registry/SpriteField.h"
#include "engine/registry/TweenTypes.h"
#include "engine/registry/UiTypes.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/HumanoidAttachment.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Quality.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/TintPalette.h"
#include "engine/render/WorldSprite.h"

namespace Engine {

namespace {

/// A float field that must lie in [min, max]; outside is a data error naming the field and range.
template <class T, class C>
void FloatBetween(TypeBuilder<T>& type, std::string name, float C::*member, float min, float max) {
    // The lambda captures the member pointer and both bounds by value, because it runs long after
    // this call has returned, when a data file is read.
    type.Reader(std::move(name), [member, min, max](T& owner, const nlohmann::json& j, LoadContext& ctx) {
        float v = 0;
        FieldCodec<float>::Read(v, j, ctx);
        // Both ends are allowed. The test is written as a negated "inside" rather than as "v < min
        // || v > max" so that NaN, which fails every comparison, is refused too. With bounds 0 and
        // 1, a value of 1 passes and 1.5 fails.
        if (!(v >= min && v <= max)) ctx.Fail(Format("expects a value from {0} to {1}, got {2}", min, max, v));
        // The value goes through a local, so the owner's field is assigned only after the check.
        // The member's class C may be a base of T, which is why the two are separate template
        // parameters.
        owner.*member = v;
    });
}

// The three colliders share two ranges: kCoordinateRange for centres and kSizeRange for sizes,
// radii and heights. A new collider field that holds a position or an extent belongs under the
// matching one.
void RegisterPhysics() {
    RegisterComponent<BoxCollider>("Engine.BoxCollider")
        .Field("center", &BoxCollider::center, kCoordinateRange)
        .Field("size", &BoxCollider::size, kSizeRange);
    RegisterComponent<SphereCollider>("Engine.SphereCollider")
        .Field("center", &SphereCollider::center, kCoordinateRange)
        .Field("radius", &SphereCollider::radius, kSizeRange);
    // Direction is the one collider field registered without a range.
    RegisterComponent<CapsuleCollider>("Engine.CapsuleCollider")
        .Field("center", &CapsuleCollider::center, kCoordinateRange)
        .Field("radius", &CapsuleCollider::radius, kSizeRange)
        .Field("height", &CapsuleCollider::height, kSizeRange)
        .Field("direction", &CapsuleCollider::direction);
}

void RegisterRender() {
    // In each enum the string is the spelling used in data files, such as "shading": "Lambert", so
    // renaming one breaks the files that use it, while renaming the C++ value does not.
    RegisterEnum<MeshKind>("Engine.MeshKind", {{"Box", MeshKind::Box}, {"Sphere", MeshKind::Sphere}, {"Capsule", MeshKind::Capsule},
                                               {"Cylinder", MeshKind::Cylinder}, {"Plane", MeshKind::Plane},
                                               {"Disc", MeshKind::Disc}, {"Ring", MeshKind::Ring},
                                               {"Humanoid", MeshKind::Humanoid}});
    RegisterEnum<Shading>("Engine.Shading", {{"Lambert", Shading::Lambert}, {"Unlit", Shading::Unlit}});
    RegisterEnum<BlendMode>("Engine.BlendMode",
                            {{"Opaque", BlendMode::Opaque}, {"Alpha", BlendMode::Alpha}, {"Additive", BlendMode::Additive}});
    RegisterEnum<TextureWrap>("Engine.TextureWrap", {{"Repeat", TextureWrap::Repeat}, {"Clamp", TextureWrap::Clamp}});
    RegisterEnum<Billboard>("Engine.Billboard", {{"Full", Billboard::Full}, {"Upright", Billboard::Upright}});
    RegisterEnum<EmitShape>("Engine.EmitShape", {{"Sphere", EmitShape::Sphere}, {"Hemisphere", EmitShape::Hemisphere}, {"Cone", EmitShape::Cone},
                                                 {"Circle", EmitShape::Circle}});
    RegisterEnum<ParticleBlend>("Engine.ParticleBlend", {{"Alpha", ParticleBlend::Alpha}, {"Additive", ParticleBlend::Additive}});
    // The builder is kept in a variable because FloatBetween is a free function that takes it by
    // reference and so cannot be part of the .Field chain. The mesh renderer, sprite and blob
    // shadow below are kept for later calls in the same way.
    auto material = RegisterRecord<Material>("Engine.Material")
                        .Field("color", &Material::color)
                        .Field("shading", &Material::shading)
                        .Field("blend", &Material::blend)
                        .Field("texture", &Material::texture)
                        .Field("wrap", &Material::wrap)
                        .Field("tiling", &Material::tiling);
    // Opacity 0 and opacity 1 are both accepted; the ends belong to the range.
    FloatBetween(material, "opacity", &Material::opacity, 0.0f, 1.0f);
    RegisterComponent<Camera>("Engine.Camera")
        .Field("orthographic", &Camera::orthographic)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("nearClip", &Camera::nearClip)
        .Field("farClip", &Camera::farClip)
        .Field("main", &Camera::main);
    auto meshRenderer = RegisterComponent<MeshRenderer>("Engine.MeshRenderer")
                            .Field("mesh", &MeshRenderer::mesh)
                            .Field("material", &MeshRenderer::material)
                            .Field("tint", &MeshRenderer::tint)
                            .Field("partTints", &MeshRenderer::partTints);
    // The upper bound is a named constant rather than a number here, so the limit for data files
    // follows the constant when it changes.
    FloatBetween(meshRenderer, "innerRadius", &MeshRenderer::innerRadius, 0.0f, kMaxRingInner);
    RegisterComponent<Outline>("Engine.Outline").Field("color", &Outline::color).Field("width", &Outline::width);
    RegisterEnum<AttachPart>("Engine.AttachPart", {{"Head", AttachPart::Head}, {"Chest", AttachPart::Chest}, {"Hips", AttachPart::Hips},
                                                   {"LeftHand", AttachPart::LeftHand}, {"RightHand", AttachPart::RightHand},
                                                   {"LeftFoot", AttachPart::LeftFoot}, {"RightFoot", AttachPart::RightFoot}});
    RegisterComponent<HumanoidAttachment>("Engine.HumanoidAttachment")
        .Field("part", &HumanoidAttachment::part)
        .Field("offset", &HumanoidAttachment::offset)
        .Field("rotation", &HumanoidAttachment::rotation);
    auto sprite = RegisterComponent<WorldSprite>("Engine.WorldSprite")
                      .Field("sprite", &WorldSprite::sprite)
                      .Field("billboard", &WorldSprite::billboard)
                      .Field("size", &WorldSprite::size)
                      .Field("color", &WorldSprite::color)
                      .Field("fillMethod", &WorldSprite::fillMethod)
                      .Field("fillAmount", &WorldSprite::fillAmount)
                      .Field("fillClockwise", &WorldSprite::fillClockwise);
    // A custom reader stands in for .Field because the allowed values need a check of their own.
    sprite.Reader("fillOrigin", [](WorldSprite& w, const nlohmann::json& j, LoadContext& ctx) {
        FieldCodec<int>::Read(w.fillOrigin, j, ctx);
        // One bound serves every fill method, since the reader does not look at fillMethod: 0 to 3
        // pass, −1 and 4 fail. The value is already in the component when it is checked, unlike in
        // FloatBetween.
        if (w.fillOrigin < 0 || w.fillOrigin > 3) ctx.Fail("expects 0..1 for linear fills, 0..3 for radial");
    });
    auto blob = RegisterComponent<BlobShadow>("Engine.BlobShadow")
                    .Field("groundHeight", &BlobShadow::groundHeight)
                    .Field("color", &BlobShadow::color);
    // The upper limits differ by field: 100 for the radius, 1 for the opacity and 1000 for the
    // fade height. Zero is valid for all three.
    FloatBetween(blob, "radius", &BlobShadow::radius, 0.0f, 100.0f);
    FloatBetween(blob, "opacity", &BlobShadow::opacity, 0.0f, 1.0f);
    FloatBetween(blob, "fadeHeight", &BlobShadow::fadeHeight, 0.0f, 1000.0f);
    RegisterComponent<TintPalette>("Engine.TintPalette")
        .Field("skin", &TintPalette::skin)
        .Field("shirts", &TintPalette::shirts)
        .Field("trousers", &TintPalette::trousers)
        .Reader("brightnessJitter", [](TintPalette& p, const nlohmann::json& j, LoadContext& ctx) {
            // This reads straight into the palette and checks afterwards, so the field holds the
            // value even when the check then fails.
            FieldCodec<float>::Read(p.brightnessJitter, j, ctx);
            // As in FloatBetween, the negated test also refuses NaN. The message quotes the JSON
            // value through dump(), so 0.6 is reported as the file gives it and not as a rounded
            // float.
            if (!(p.brightnessJitter >= 0 && p.brightnessJitter <= 0.5f)) ctx.Fail("expects a value from 0 to 0.5, got " + j.dump());
        });
    RegisterComponent<DirectionalLight>("Engine.DirectionalLight")
        .Field("color", &DirectionalLight::color)
        .Field("intensity", &DirectionalLight::intensity);
    // Spans are pairs of plain keys, such as lifetimeMin and lifetimeMax, not arrays or nested
    // objects.
    RegisterComponent<ParticleSystem>("Engine.ParticleSystem")
        .Field("playOnEnable", &ParticleSystem::playOnEnable)
        .Field("looping", &ParticleSystem::looping)
        .Field("duration", &ParticleSystem::duration)
        .Field("burstCount", &ParticleSystem::burstCount)
        .Field("rate", &ParticleSystem::rate)
        .Field("ratePerDistance", &ParticleSystem::ratePerDistance)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("lifetimeMin", &ParticleSystem::lifetimeMin)
        .Field("lifetimeMax", &ParticleSystem::lifetimeMax)
        .Field("speedMin", &ParticleSystem::speedMin)
        .Field("speedMax", &ParticleSystem::speedMax)
        .Field("sizeMin", &ParticleSystem::sizeMin)
        .Field("sizeMax", &ParticleSystem::sizeMax)
        .Field("shape", &ParticleSystem::shape)
        .Field("radius", &ParticleSystem::radius)
        .Field("coneAngle", &ParticleSystem::coneAngle)
        .Field("upwardSpeed", &ParticleSystem::upwardSpeed)
        .Field("gravity", &ParticleSystem::gravity)
        .Field("drag", &ParticleSystem::drag)
        .Field("sizeStart", &ParticleSystem::sizeStart)
        .Field("sizeEnd", &ParticleSystem::sizeEnd)
        .Field("colorStart", &ParticleSystem::colorStart)
        .Field("colorEnd", &ParticleSystem::colorEnd)
        .Field("blend", &ParticleSystem::blend);
    // A material file is a Material record: {"color": "#rrggbb", "shading": "Lambert", "blend": "Alpha",
    // "opacity": 0.5, "texture": "sprites/Tiles.png", "wrap": "Repeat", "tiling": [0.5, 0.5]}.
    AssetCache::RegisterLoader<Material>([](const std::string& path, ResourceFolder& folder) {
        // The asset path carries no extension: "materials/Floor" reads "materials/Floor.json",
        // while the material's name stays "materials/Floor".
        std::string file = path + ".json";
        auto material = std::make_shared<Material>();
        material->name = path;
        // A loader receives only the path and the folder, so it takes the App from App::Current().
        // The pointer is dereferenced at once, which means an App must be current whenever a
        // material is loaded.
        App& app = *App::Current();
        LoadContext ctx(app);
        ctx.place.file = file;
        // Reads through the field list registered above, so the opacity limits hold for material
        // files too. Find's result is dereferenced, so the Material record has to be registered
        // before the first load; the loader itself runs only later, on demand.
        ReadFields(*TypeRegistry::Instance().Find(typeid(Material)), material.get(), folder.ReadJson(file), ctx);
        return material;
    });
    // Writes key by key into the App's live RenderSettings. A key the section leaves out keeps the
    // value it had before, and keys read ahead of a bad one have already taken effect.
    RegisterSceneSection("render", [](App& app, const nlohmann::json& j, const std::string& file) {
        RenderSettings& s = app.GetService<RenderSettings>();
        LoadContext ctx(app);
        ctx.place.file = file;
        // A section belongs to no component, so its own name fills that slot of the place.
        ctx.place.component = "render";
        // nlohmann::json keeps object keys sorted, so ambientColor is read before fogColor
        // whatever the order in the file. A null section has no elements and changes nothing.
        for (auto it = j.begin(); it != j.end(); ++it) {
            // The guard needs a name: an unnamed temporary would be destroyed at the end of this
            // statement. As it stands it lasts for one pass of the loop and covers both the read
            // and the unknown-key failure.
            LoadContext::FieldGuard g(ctx, it.key());
            // Each branch picks the codec for its field's type: bool, float or Rgba. A new setting
            // needs a branch here and its name in the message of the last one, which lists the
            // valid keys.
            if (it.key() == "fogEnabled") FieldCodec<bool>::Read(s.fogEnabled, it.value(), ctx);
            else if (it.key() == "fogColor") FieldCodec<Rgba>::Read(s.fogColor, it.value(), ctx);
            else if (it.key() == "fogStart") FieldCodec<float>::Read(s.fogStart, it.value(), ctx);
            else if (it.key() == "fogEnd") FieldCodec<float>::Read(s.fogEnd, it.value(), ctx);
            else if (it.key() == "skyColor") FieldCodec<Rgba>::Read(s.skyColor, it.value(), ctx);
            else if (it.key() == "ambientColor") FieldCodec<Rgba>::Read(s.ambientColor, it.value(), ctx);
            else ctx.Fail("unknown render setting (fogEnabled, fogColor, fogStart, fogEnd, skyColor, ambientColor)");
        }
    });
}

void RegisterNavigation() {
    // Surfaces and obstacles use the same two ranges as the colliders, so a box that is valid for
    // one is valid for the others.
    RegisterComponent<NavSurface>("Engine.NavSurface")
        .Field("center", &NavSurface::center, kCoordinateRange)
        .Field("size", &NavSurface::size, kSizeRange);
    RegisterComponent<NavObstacle>("Engine.NavObstacle")
        .Field("center", &NavObstacle::center, kCoordinateRange)
        .Field("size", &NavObstacle::size, kSizeRange)
        .Field("carve", &NavObstacle::carve);
    // A body's reach decides how far the crowd searches the mesh around it.
    RegisterComponent<NavAgent>("Engine.NavAgent")
        .Field("speed", &NavAgent::speed, {0, 1000})
        .Field("angularSpeed", &NavAgent::angularSpeed, {0, 100000})
        .Field("acceleration", &NavAgent::acceleration, {0, 10000})
        .Field("radius", &NavAgent::radius, {0, 100})
        .Field("height", &NavAgent::height, {0, 100})
        .Field("stoppingDistance", &NavAgent::stoppingDistance, {0, 1000})
        .Field("avoidancePriority", &NavAgent::avoidancePriority, {0, 99});
    // This record is not attached to entities; the "navigation" section below looks it up by type
    // to fill a NavSettings. Its fields have no ranges here, and an Error that Configure throws
    // over the values is reported by that section.
    RegisterRecord<NavSettings>("Engine.NavSettings")
        .Field("agentRadius", &NavSettings::agentRadius)
        .Field("agentHeight", &NavSettings::agentHeight)
        .Field("maxClimb", &NavSettings::maxClimb)
        .Field("maxSlope", &NavSettings::maxSlope)
        .Field("cellSize", &NavSettings::cellSize)
        .Field("cellHeight", &NavSettings::cellHeight)
        .Field("tileSize", &NavSettings::tileSize)
        .Field("maxAgents", &NavSettings::maxAgents)
        .Field("maxAgentRadius", &NavSettings::maxAgentRadius)
        .Field("maxObstacles", &NavSettings::maxObstacles)
        .Field("avoidanceQuality", &NavSettings::avoidanceQuality)
        .Field("separationWeight", &NavSettings::separationWeight)
        .Field("maxNeighbours", &NavSettings::maxNeighbours)
        .Field("collisionQueryRadii", &NavSettings::collisionQueryRadii)
        .Field("arriveDistance", &NavSettings::arriveDistance)
        .Field("destinationSearch", &NavSettings::destinationSearch);
    RegisterSceneSection("navigation", [](App& app, const nlohmann::json& j, const std::string& file) {
        // Starts from the struct's own defaults each time, not from the settings in force, so
        // nothing carries over from an earlier scene's section.
        NavSettings settings;
        LoadContext ctx(app);
        ctx.place.file = file;
        ctx.place.component = "navigation";
        // Fills only the local copy. NavWorld sees nothing until the whole section has been read,
        // unlike the render section, which writes as it goes.
        ReadFields(*TypeRegistry::Instance().Find(typeid(NavSettings)), &settings, j, ctx);
        try {
            // The settings go over in one call, so they are judged together and not one field at a
            // time.
            app.GetService<NavWorld>().Configure(settings);
        } catch (const Error& e) {
            // Configure knows nothing of the file, so its Error is raised again through the
            // context, whose place holds the file and the section. Exceptions of other types pass
            // through untouched.
            ctx.Fail(e.what());
        }
    });
}

void RegisterAudio() {
    RegisterComponent<AudioSource>("Engine.AudioSource").Field("volume", &AudioSource::volume);
    // Clips live in the audio service; the asset reference only points at them.
    AssetCache::RegisterLoader<AudioClip>([](const std::string& path, ResourceFolder& folder) {
        // The path is used as it stands, extension included, with no ".json" added. The cast only
        // drops const to fit the loader's return type: the result shares ownership with the
        // service's pointer and copies no clip. As with materials, an App must be current.
        return std::const_pointer_cast<AudioClip>(App::Current()->GetService<Audio>().LoadClip(path, folder.Resolve(path)));
    });
}

void RegisterAnimation() {
    RegisterComponent<Animator>("Engine.Animator").Field("controller", &Animator::controller).Field("speed", &Animator::speed);
    AssetCache::RegisterLoader<AnimatorController>([](const std::string& path, ResourceFolder& folder) {
        // The same ".json" rule as for materials. The name is kept in a variable because FromJson
        // needs it next to the parsed content.
        std::string file = path + ".json";
        // FromJson hands back a pointer to a const controller; the cast changes the pointer's
        // type, not the object, so the controller is still to be treated as read-only.
        return std::const_pointer_cast<AnimatorController>(AnimatorController::FromJson(folder.ReadJson(file), file));
    });
}

}  // namespace

// Call this before any data file or scene is read, since reading depends on the types, loaders and
// sections put in place here. The loaders and section handlers above touch an App only when they
// run, so registering them needs none.
void RegisterEngineTypes() {
    RegisterPhysics();
    RegisterRender();
    RegisterNavigation();
    RegisterAudio();
    RegisterAnimation();
    RegisterUiTypes();
    RegisterTweenTypes();
}

// Run this once the App has its services and the Layers service holds its final layers, because
// values are taken from it here and now.
void ConnectEngineServices(App& app) {
    // The mask is worked out at this call. A later change to the layers reaches the physics world
    // only if this is called again.
    app.GetService<PhysicsWorld>().SetDefaultRayMask(LayerBits{app.GetService<Layers>().DefaultRayMask()});
    ResourceFolder& folder = app.GetService<ResourceFolder>();
    // The quality file is optional: without it Load is not called and QualitySettings stays as it
    // was. Exists takes the path relative to the resource folder, while Load gets the resolved
    // one.
    if (folder.Exists("Settings/Quality.json")) app.GetService<QualitySettings>().Load(folder.Resolve("Settings/Quality.json").string());
    ConnectUiServices(app);
}

}  // namespace Engine
