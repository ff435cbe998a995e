// Renderer against the recording device: what a frame submits — instanced batches with the same
// content as plain draws, outlines, materials, culling, frame uniforms, quality trims, particles,
// the UI pass and its texture uploads.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <tuple>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/App.h"
#include "engine/core/Error.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/HumanoidParts.h"
#include "engine/render/Image.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Quality.h"
#include "engine/render/RecordingDevice.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "tests/render/RendererFixture.h"

using namespace Engine;
using namespace RenderTesting;

namespace {

// One drawn instance, flattened so frames can be compared whatever the batching.
using DrawnInstance = std::tuple<int, GpuMeshId, std::vector<float>, float, float, float, float>;

// Turns a frame's mesh draws into one sorted list of instances, so two frames compare equal when
// they show the same things, however they were batched or ordered. A batch of six instances and
// six single draws give the same six entries. Particle and UI draws are left out, and of the
// parameters just the first is kept.
std::vector<DrawnInstance> Flatten(const RecordingDevice& device) {
    std::vector<DrawnInstance> out;
    for (const RecordedDraw& d : device.Draws()) {
        if (d.kind != RecordedDraw::Kind::Meshes) continue;
        for (const InstanceData& i : d.instances) {
            std::vector<float> m(i.model.Data(), i.model.Data() + 16);
            out.emplace_back(static_cast<int>(d.pipeline), d.mesh, m, i.color.r, i.color.g, i.color.b, i.params[0]);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Gives the suite a name of its own while the scene and helpers come from the shared fixture.
class RendererTest : public RenderTesting::RendererFixture {};

// Mixes repeated humanoids, single meshes, an unlit material and an outline, so batching is tried
// across different meshes and pipelines at once.
TEST_F(RendererTest, InstancedAndPlainDrawsSubmitTheSameContent) {
    auto red = MakeMaterial({0.9f, 0.3f, 0.3f});
    for (int i = 0; i < 6; ++i) AddMesh(MeshKind::Humanoid, {static_cast<float>(i) - 3, 0, 0}, red);
    AddMesh(MeshKind::Plane, {0, 0, 0}).size = {20, 1, 20};
    AddMesh(MeshKind::Cylinder, {3, 0, 3}, MakeMaterial({0.2f, 0.6f, 0.9f}, Shading::Unlit));
    AddMesh(MeshKind::Sphere, {-3, 1, 3}).GetObject().AddComponent<Outline>();

    Frame();
    auto instanced = Flatten(*device);
    // The figures are copied now because the next rendered frame replaces the statistics.
    uint64_t instancedCalls = renderer.LastFrameStats().drawCalls;
    uint64_t triangles = renderer.LastFrameStats().triangles;
    renderer.SetInstancing(false);
    // Renders again without stepping the app, so nothing in the scene has moved and any difference
    // comes from the instancing switch.
    renderer.RenderFrame(kWidth, kHeight);
    EXPECT_EQ(Flatten(*device), instanced);
    EXPECT_EQ(renderer.LastFrameStats().triangles, triangles);
    EXPECT_EQ(renderer.LastFrameStats().drawCalls, instanced.size()) << "plain: one draw per instance";
    // Six humanoids in one material share three part meshes. With the plane, the cylinder, the
    // sphere and the sphere's hull that comes to about seven calls, whereas plain drawing needs
    // one for each part of each unit.
    EXPECT_LT(instancedCalls, 10u);
}

TEST_F(RendererTest, ManyUnitsOfOneMeshAndMaterialCostOneDrawCallPerPartMesh) {
    auto skin = MakeMaterial({0.95f, 0.8f, 0.6f});
    // Twenty rows of fifteen, 0.4 apart, keep the whole crowd within the camera's view. Culling a
    // unit would lower the instance count checked below.
    for (int i = 0; i < 300; ++i) AddMesh(MeshKind::Humanoid, {(i % 15) * 0.4f - 3, 0, (i / 15) * 0.4f - 4}, skin);
    Frame();
    // Hips and torso share the box, arms and legs the capsule, the head is a sphere.
    EXPECT_EQ(CountDraws(RecordedDraw::Kind::Meshes), 3u);
    EXPECT_EQ(renderer.LastFrameStats().drawCalls, 3u);
    EXPECT_EQ(renderer.LastFrameStats().instances, 300u * kHumanoidPartCount);
}

TEST_F(RendererTest, UnitsDrawnSmallUseTheCoarserPartMeshes) {
    // Adds up the triangles of one whole humanoid at a given detail, which is what a frame with a
    // single unit should report.
    auto triangles = [](HumanoidDetail detail) {
        uint64_t n = 0;
        for (size_t i = 0; i < kHumanoidPartCount; ++i)
            n += BuildHumanoidPartMesh(HumanoidPartMesh(static_cast<HumanoidPart>(i)), detail).TriangleCount();
        return n;
    };
    // If both details had the same number of triangles, the checks below could not tell which one
    // was drawn.
    ASSERT_LT(triangles(HumanoidDetail::Far), triangles(HumanoidDetail::Near));
    MeshRenderer& unit = AddMesh(MeshKind::Humanoid, {0, 0, 0});
    Frame();
    EXPECT_EQ(renderer.LastFrameStats().triangles, triangles(HumanoidDetail::Near)) << "about 85 pixels tall";
    unit.GetTransform().SetPosition({0, 0, 30});
    Frame();
    EXPECT_EQ(renderer.LastFrameStats().triangles, triangles(HumanoidDetail::Far)) << "about 34 pixels tall";
    // The unit stays at its far place while the narrower view makes it larger on screen. The
    // choice of mesh must therefore follow the drawn size, not the distance alone.
    camera->fieldOfView = 20;
    camera->GetTransform().LookAt({0, 1, 30});
    Frame();
    EXPECT_EQ(renderer.LastFrameStats().triangles, triangles(HumanoidDetail::Near)) << "zoomed in, the same unit is large again";
}

TEST_F(RendererTest, OutlineDrawsHullsOnlyWhileEnabled) {
    MeshRenderer& unit = AddMesh(MeshKind::Humanoid, {0, 0, 0});
    Outline& outline = unit.GetObject().AddComponent<Outline>();
    outline.color = {1, 0.5f, 0};
    outline.width = 0.07f;
    Frame();
    size_t hullInstances = 0;
    for (const RecordedDraw& d : device->Draws()) {
        if (d.pipeline != Pipeline::OutlineHull) continue;
        // For a hull the first instance parameter carries the outline's width, and the instance
        // colour is the outline's colour.
        for (const InstanceData& i : d.instances) {
            EXPECT_EQ(i.color.g, 0.5f);
            EXPECT_EQ(i.params[0], 0.07f);
        }
        // Adds instances and not draws, since parts that share a mesh arrive in one draw.
        hullInstances += d.count;
    }
    EXPECT_EQ(hullInstances, kHumanoidPartCount);
    outline.SetEnabled(false);
    Frame();
    EXPECT_EQ(CountDraws(RecordedDraw::Kind::Meshes, Pipeline::OutlineHull), 0u);
    outline.SetEnabled(true);
    Frame();
    // One hull draw per part mesh, box, capsule and sphere, just as for the body itself.
    EXPECT_EQ(CountDraws(RecordedDraw::Kind::Meshes, Pipeline::OutlineHull), 3u);
}

// Each unit carries a dark narrow outline and a brighter, wider one, added in that order. The
// order of the components on the object decides the layer: dark is 0, bright is 1.
TEST_F(RendererTest, ABodysOutlinesDrawInLayersLaterOnesFirstEachLayerBatched) {
    std::vector<Outline*> darks, highlights;
    for (int i = 0; i < 40; ++i) {
        Object& unit = AddMesh(MeshKind::Humanoid, {(i % 8) * 0.8f - 3, 0, (i / 8) * 0.8f - 2}).GetObject();
        Outline& dark = unit.AddComponent<Outline>();
        dark.color = {0.1f, 0.1f, 0.1f};
        dark.width = 0.03f;
        Outline& bright = unit.AddComponent<Outline>();
        bright.color = {1, 1, 0.4f};
        bright.width = 0.06f;
        bright.SetEnabled(i % 2 == 0);  // the highlight is on for every other unit
        darks.push_back(&dark);
        highlights.push_back(&bright);
    }
    // A run of neighbouring hull draws on the same layer, with their instances added up.
    struct Pass {
        int layer;
        size_t instances;
    };
    auto hullPasses = [&] {
        std::vector<Pass> passes;
        for (const RecordedDraw& d : device->Draws()) {
            if (d.pipeline != Pipeline::OutlineHull) continue;
            // The width tells the two outlines apart, which proves that the layer number belongs
            // to the right one.
            for (const InstanceData& i : d.instances) EXPECT_EQ(i.params[0], d.outlineLayer == 1 ? 0.06f : 0.03f);
            // A new entry starts when the layer changes. If units were drawn one after another,
            // the layers would alternate and give far more than two runs.
            if (passes.empty() || passes.back().layer != d.outlineLayer) passes.push_back({d.outlineLayer, 0});
            passes.back().instances += d.count;
        }
        return passes;
    };

    Frame();
    std::vector<Pass> passes = hullPasses();
    ASSERT_EQ(passes.size(), 2u) << "one run of draws per layer";
    EXPECT_EQ(passes[0].layer, 1) << "the later-listed outline goes first, so the device keeps it on top";
    // The highlight is on for even units, 20 of the 40, while the dark outline below is on for all
    // of them.
    EXPECT_EQ(passes[0].instances, 20 * kHumanoidPartCount);
    EXPECT_EQ(passes[1].layer, 0);
    EXPECT_EQ(passes[1].instances, 40 * kHumanoidPartCount);
    EXPECT_EQ(CountDraws(RecordedDraw::Kind::Meshes, Pipeline::OutlineHull), 6u) << "a layer costs a draw per part mesh";

    // Switching off differs from destroying: the disabled outline still holds layer 0, so the
    // highlight does not move down.
    for (Outline* o : darks) o->SetEnabled(false);
    Frame();
    passes = hullPasses();
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].layer, 1) << "a switched-off outline keeps its place below the highlight";
    EXPECT_EQ(passes[0].instances, 20 * kHumanoidPartCount);
}

// The outline passes keep what they found on a body between frames; every change of its
// components — a renderer or an outline added, switched, destroyed — shows in the next frame.
TEST_F(RendererTest, OutlinePassesFollowTheirBodysComponentsAsTheyChange) {
    Object& body = AddMesh(MeshKind::Box, {0, 0, 0}).GetObject();
    Outline& dark = body.AddComponent<Outline>();
    dark.width = 0.03f;
    // (layer, hull instances) of each hull draw, in order.
    auto rims = [&] {
        // Keeps the order of submission, so the expected lists below also fix which layer is drawn
        // first.
        std::vector<std::pair<int, size_t>> out;
        for (const RecordedDraw& d : device->Draws())
            if (d.pipeline == Pipeline::OutlineHull) out.push_back({d.outlineLayer, d.count});
        return out;
    };
    using Rims = std::vector<std::pair<int, size_t>>;
    Frame();
    EXPECT_EQ(rims(), (Rims{{0, 1}}));

    MeshRenderer& ball = body.AddComponent<MeshRenderer>();
    ball.mesh = MeshKind::Sphere;
    Frame();
    // Box and sphere are different meshes and can not share a batch, hence two draws of one
    // instance on the same layer.
    EXPECT_EQ(rims(), (Rims{{0, 1}, {0, 1}})) << "a renderer added later gets its rim";

    // Tests switching apart from destroying, as both have to reach what the outline passes
    // remember. The renderer is switched on again for the next step.
    ball.SetEnabled(false);
    Frame();
    EXPECT_EQ(rims(), (Rims{{0, 1}})) << "a switched-off renderer has none";
    ball.SetEnabled(true);

    Outline& bright = body.AddComponent<Outline>();
    bright.width = 0.08f;
    Frame();
    // Two renderers times two outlines make four draws, with the whole upper layer before the
    // lower one.
    EXPECT_EQ(rims(), (Rims{{1, 1}, {1, 1}, {0, 1}, {0, 1}})) << "a second outline goes on the layer above";

    app.Destroy(dark);
    Frame();  // the destruction happens at this frame's end
    Frame();
    // Unlike a disabled outline, a destroyed one gives up its place, and the remaining outline
    // drops from layer 1 to 0.
    EXPECT_EQ(rims(), (Rims{{0, 1}, {0, 1}})) << "with the first outline gone the highlight is the bottom layer";

    app.Destroy(ball);
    // The first frame carries out the destruction at its end, and the second is the first one
    // drawn without the renderer.
    Frame();
    Frame();
    EXPECT_EQ(rims(), (Rims{{0, 1}})) << "a destroyed renderer leaves the hull";
}

// Both boxes begin with the same shared material, so changing the colour inside that material,
// instead of replacing it on one renderer, would show up on the other box too.
TEST_F(RendererTest, SetMaterialChangesOnlyThatRenderer) {
    auto alive = MakeMaterial({0.3f, 0.8f, 0.3f});
    auto dead = MakeMaterial({0.4f, 0.4f, 0.45f}, Shading::Unlit);
    MeshRenderer& a = AddMesh(MeshKind::Box, {-1, 0, 0}, alive);
    AddMesh(MeshKind::Box, {1, 0, 0}, alive);
    a.SetMaterial(dead);
    a.tint = {1, 0.5f, 1};
    Frame();
    // The two boxes now differ in pipeline, so they need a draw each although the mesh is the
    // same.
    ASSERT_EQ(device->Draws().size(), 2u);
    for (const RecordedDraw& d : device->Draws()) {
        ASSERT_EQ(d.count, 1u);
        const Rgba& c = d.instances[0].color;
        if (d.pipeline == Pipeline::Unlit) {
            // The material's green 0.4 times the tint's 0.5 gives 0.2. The other box keeps its
            // full 0.8, as the tint belongs to the renderer and not to the material.
            EXPECT_FLOAT_EQ(c.g, 0.2f) << "dead colour times the tint";
        } else {
            EXPECT_EQ(d.pipeline, Pipeline::Lit);
            EXPECT_FLOAT_EQ(c.g, 0.8f);
        }
    }
}

// Of the four objects just the box at the origin should remain. Two are dropped for lying outside
// the view, and the last is inside it but inactive.
TEST_F(RendererTest, ObjectsOutsideTheViewAreNotSubmitted) {
    AddMesh(MeshKind::Box, {0, 0, 0});
    AddMesh(MeshKind::Box, {0, 12, -30});    // behind the camera
    AddMesh(MeshKind::Sphere, {400, 0, 0});  // far to the side
    MeshRenderer& hidden = AddMesh(MeshKind::Box, {1, 0, 0});
    hidden.GetObject().SetActive(false);
    Frame();
    EXPECT_EQ(renderer.LastFrameStats().instances, 1u);
}

TEST_F(RendererTest, FogAmbientAndLightReachTheFrameUniforms) {
    auto& settings = app.GetService<RenderSettings>();
    settings.fogEnabled = true;
    settings.fogStart = 5;
    settings.fogEnd = 25;
    settings.fogColor = {0.7f, 0.8f, 0.9f};
    Frame();
    const FrameUniforms& u = device->Uniforms();
    EXPECT_TRUE(u.fogEnabled);
    EXPECT_EQ(u.fogStart, 5);
    EXPECT_EQ(u.fogEnd, 25);
    EXPECT_EQ(u.fogColor, settings.fogColor);
    EXPECT_EQ(u.ambientColor, settings.ambientColor);
    // Rebuilds the direction from the same angles that the fixture gives its sun, so the two
    // places have to be changed together.
    Vec3 sun = Quat::Euler(50, -30, 0) * Vec3::Forward();
    EXPECT_NEAR(Dot(u.lightDirection, sun), 1, 1e-5f) << "the light shines along its forward";
    // The view matrix is applied first and the projection second. The comparison is exact, which
    // requires the renderer to multiply the camera's two matrices in this same order.
    EXPECT_EQ(u.viewProjection, camera->ProjectionMatrix() * camera->ViewMatrix());
}

TEST_F(RendererTest, WithoutAMainCameraOnlyTheUiIsDrawn) {
    AddMesh(MeshKind::Box, {0, 0, 0});
    camera->main = false;
    Frame();
    // The box is in place but there is no main camera to draw it from. No UI source is set in this
    // test either, so the count is zero.
    EXPECT_EQ(renderer.LastFrameStats().drawCalls, 0u);
}

TEST_F(RendererTest, LowestQualityTrimsResolutionOutlineSmoothingAndParticles) {
    auto& quality = app.GetService<QualitySettings>();
    // Loading picks the highest level, so the first frame gives the untrimmed figures to compare
    // with.
    quality.Load(std::string(ORVEKIN_SOURCE_DIR) + "/resources/Settings/Quality.json");
    auto& ps = app.CreateObject("Sparks").AddComponent<ParticleSystem>();
    ps.burstCount = 200;
    ps.maxParticles = 1000;
    ps.Play();
    Frame();
    EXPECT_EQ(device->Targets().sceneWidth, kWidth);
    EXPECT_TRUE(device->Uniforms().smoothOutlines);
    EXPECT_EQ(renderer.LastFrameStats().particles, 200u);

    quality.SetQualityLevel(0);
    const QualityLevel& low = quality.Current();
    // Works on a copy of the lowest level with a budget of 30, small enough to be exceeded by the
    // burst. The changed list is then handed back, and index 0 is selected again.
    QualityLevel lowBudget = low;
    lowBudget.particleBudget = 30;
    quality.SetLevels({lowBudget, quality.Levels().back()});
    quality.SetQualityLevel(0);
    ps.Play();
    Frame();
    // Rounded to the nearest pixel in the same way as the expected particle count below, since a
    // scaled width need not be whole.
    EXPECT_EQ(device->Targets().sceneWidth, static_cast<int>(std::lround(kWidth * lowBudget.resolutionScale)));
    EXPECT_EQ(device->Targets().screenWidth, kWidth) << "the UI keeps the full resolution";
    EXPECT_FALSE(device->Uniforms().smoothOutlines);
    // Two separate limits are at work: the scale lowers how many particles are emitted, and the
    // budget lowers how many of those are drawn. The system itself therefore holds more than the
    // 30 submitted.
    EXPECT_EQ(ps.Particles().size(), static_cast<size_t>(std::lround(200 * lowBudget.particleScale)));
    EXPECT_EQ(renderer.LastFrameStats().particles, 30u) << "the budget caps what is drawn";
}

TEST_F(RendererTest, ParticlesGoInOneDrawPerBlendWithAlphaOnesBackToFront) {
    auto& smoke = app.CreateObject("Smoke").AddComponent<ParticleSystem>();
    smoke.burstCount = 50;
    // Spreads the smoke in depth, so the order checked below is not met just because all particles
    // start at one point.
    smoke.radius = 3;
    auto& sparks = app.CreateObject("Sparks").AddComponent<ParticleSystem>();
    sparks.blend = ParticleBlend::Additive;
    sparks.burstCount = 25;
    Frame();
    ASSERT_EQ(CountDraws(RecordedDraw::Kind::Particles), 2u);
    Vec3 eye = camera->GetTransform().Position(), forward = camera->GetTransform().Forward();
    for (const RecordedDraw& d : device->Draws()) {
        if (d.kind != RecordedDraw::Kind::Particles) continue;
        EXPECT_EQ(d.count, d.blend == ParticleBlend::Alpha ? 50u : 25u);
        // The order is checked for alpha blending, where the result depends on what was drawn
        // before. Additive particles sum to the same colour in any order.
        if (d.blend != ParticleBlend::Alpha) continue;
        // The offset from the eye along the forward direction is the depth. It may stay equal or
        // shrink from one particle to the next, so the farthest comes first.
        for (size_t i = 1; i < d.particles.size(); ++i)
            EXPECT_GE(Dot(d.particles[i - 1].position - eye, forward), Dot(d.particles[i].position - eye, forward));
    }
}

TEST_F(RendererTest, HumanoidFollowsItsAnimatorsPose) {
    MeshRenderer& unit = AddMesh(MeshKind::Humanoid, {0, 0, 0});
    auto& animator = unit.GetObject().AddComponent<Animator>();
    // A controller with a single state and no transitions keeps the unit in the Run motion from
    // the first frame.
    animator.controller = AnimatorController::FromJson(
        nlohmann::json::parse(R"({"parameters": [], "states": [{"name": "Run", "motion": "Run"}], "transitions": []})"), "test/Run");
    // Finds the capsule batch by its four instances, as the two arms and two legs are the parts
    // sharing that mesh. This holds while there is one humanoid in the scene. An empty list means
    // no such batch was drawn.
    auto capsules = [&] {
        for (const RecordedDraw& d : device->Draws())
            if (d.count == 4) return d.instances;  // arms and legs
        return std::vector<InstanceData>{};
    };
    Frame();
    auto first = capsules();
    // Nine more frames advance the motion by 0.15 s, enough to change the pose between the two
    // samples.
    for (int i = 0; i < 9; ++i) Frame();
    auto later = capsules();
    // Both sizes are confirmed before the last instance is read by index.
    ASSERT_EQ(first.size(), 4u);
    ASSERT_EQ(later.size(), 4u);
    EXPECT_FALSE(first[3].model == later[3].model) << "a running leg moves between frames";
}

TEST_F(RendererTest, UiCommandsDrawInOrderAndTexturesUploadOnlyWhenChanged) {
    Image atlas;
    atlas.name = "font";
    atlas.width = atlas.height = 2;
    atlas.pixels.assign(16, 255);
    UiDrawList list;
    // Four corners and two triangles form a square. The first command draws indices 0 to 2 without
    // a picture, the second indices 3 to 5 with the atlas.
    list.vertices = {{{0, 0}, {0, 0}, {}}, {{100, 0}, {1, 0}, {}}, {{100, 100}, {1, 1}, {}}, {{0, 100}, {0, 1}, {}}};
    list.indices = {0, 1, 2, 0, 2, 3};
    list.commands = {{nullptr, false, 0, 3}, {&atlas, true, 3, 3, true, {10, 10}, {50, 50}}};
    // The source returns a pointer to the local list, so later edits of the list and the atlas are
    // seen by the next frame without setting it again.
    renderer.SetUiSource([&] { return &list; });
    Frame();
    ASSERT_EQ(CountDraws(RecordedDraw::Kind::Ui), 2u);
    uint64_t uploads = device->Counters().textureUploads;
    // One upload for two commands, because the command without an image adds none.
    EXPECT_EQ(uploads, 1u);
    Frame();
    EXPECT_EQ(device->Counters().textureUploads, uploads) << "an unchanged image stays on the device";
    atlas.pixels[0] = 0;
    // Raising the version is what announces new pixels. The image keeps its address and size, so a
    // device copy from before would otherwise pass as current.
    atlas.version++;
    Frame();
    EXPECT_EQ(device->Counters().textureUploads, uploads + 1);
    atlas.width = 1;
    // A 1 × 2 picture takes 8 bytes. The version is left alone here, so the changed size by itself
    // has to cause the replacement, and the old texture must be released for the count to stay at
    // 1.
    atlas.pixels.resize(8);
    Frame();
    EXPECT_EQ(device->LiveTextures(), 1u) << "a resized image replaces its texture";
    // The command starts at index 3, so six indices would reach up to 9 in a list of 6. Such a
    // command must be refused with an error.
    list.commands[1].indexCount = 6;  // runs past the end of the index list
    EXPECT_THROW(renderer.RenderFrame(kWidth, kHeight), Error);
}

TEST_F(RendererTest, RenderFrameSetsTheScreenAndScreenshotNeedsGl) {
    // Uses a size other than the fixture's, so the camera's values must come from this call: 720 /
    // 1280 is 0.5625.
    renderer.RenderFrame(720, 1280);
    EXPECT_NEAR(camera->Aspect(), 720.0f / 1280.0f, 1e-6f);
    EXPECT_EQ(camera->PixelWidth(), 720);
    // The recording device keeps lists of draws and has no picture to save, so asking for one is
    // an error.
    EXPECT_THROW(renderer.Screenshot("/tmp/never.png"), Error);
}

}  // namespace
