// Renderer: frame assembly — uniforms, culling, instance batches, particles and the UI pass.
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <stb_image_write.h>

#include "engine/core/Error.h"
#include "engine/core/Format.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/GlDevice.h"
#include "engine/render/HumanoidParts.h"
#include "engine/render/Image.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Quality.h"
#include "engine/render/RecordingDevice.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Screen.h"

namespace Engine {

namespace {

// Textures not drawn for this many frames are freed (their Image may be gone).
constexpr uint64_t kTextureIdleFrames = 300;
// Bounding sphere of the humanoid in its local space.
constexpr Vec3 kHumanoidCentre{0, 0.93f, 0};
constexpr float kHumanoidRadius = 1.05f;

// The longest of the three basis columns is the largest stretch the matrix gives along a local
// axis: scales 1, 2 and 3 give squares 1, 4 and 9, so 3. Comparing squares leaves a single square
// root. Place uses the result to grow bounding radii.
float MaxAxisScale(const Mat4& m) {
    float best = 0;
    for (int c = 0; c < 3; ++c) {
        float x = m.At(0, c), y = m.At(1, c), z = m.At(2, c);
        best = std::max(best, x * x + y * y + z * z);
    }
    return std::sqrt(best);
}

// Multiplies the first three columns, the same as m times a scale matrix, so the size acts in
// local space before rotation. The translation column stays as it is.
Mat4 Scaled(const Mat4& m, Vec3 s) {
    Mat4 out = m;
    for (int r = 0; r < 4; ++r) {
        out.Set(r, 0, m.At(r, 0) * s.x);
        out.Set(r, 1, m.At(r, 1) * s.y);
        out.Set(r, 2, m.At(r, 2) * s.z);
    }
    return out;
}

}  // namespace

// Spheres and capsules of the humanoid have their own meshes per detail, in four slots from
// kUnitPartSlots: near sphere +0, near capsule +1, far sphere +2, far capsule +3. Other primitives
// share the ordinary slot at both details. EnsureMeshes fills these slots and AddRendererInstances
// looks them up, so both must go through this function.
size_t Renderer::HumanoidPartSlot(MeshKind primitive, HumanoidDetail detail) {
    if (primitive != MeshKind::Sphere && primitive != MeshKind::Capsule) return static_cast<size_t>(primitive);
    return kUnitPartSlots + (primitive == MeshKind::Capsule ? 1 : 0) + (detail == HumanoidDetail::Far ? 2 : 0);
}

// Starting with a RecordingDevice means device_ is never null and frames can run before AttachGl
// or UseDevice is called.
Renderer::Renderer(App& app) : app_(app), device_(std::make_unique<RecordingDevice>()) {}

Renderer::~Renderer() = default;

void Renderer::AttachGl() { UseDevice(std::make_unique<GlDevice>()); }

void Renderer::UseDevice(std::unique_ptr<GpuDevice> device) {
    if (!device) throw Error(ErrorKind::Argument, "Renderer::UseDevice needs a device");
    device_ = std::move(device);
    device_->KeepFrames(keepFrames_);
    // Mesh and texture ids belong to the device that made them, so everything cached from the old
    // one is forgotten here. Meshes are rebuilt by EnsureMeshes in the next frame, and textures
    // and rings when they are next drawn.
    meshesReady_ = false;
    hasFrame_ = false;
    textures_.clear();
    ringMeshes_.clear();
}

void Renderer::EnsureMeshes() {
    if (meshesReady_) return;
    for (int k = 0; k < kPrimitiveCount; ++k) {
        MeshData data = BuildMesh(static_cast<MeshKind>(k));
        meshes_[static_cast<size_t>(k)] = device_->CreateMesh(data);
        // The radius is measured from the local origin, because Place centres the sphere of every
        // mesh but the humanoid there.
        meshRadius_[static_cast<size_t>(k)] = std::max(data.bounds.max.Length(), data.bounds.min.Length());
    }
    // The humanoid is culled around kHumanoidCentre, so its radius is the matching constant and
    // not one measured from a mesh.
    meshRadius_[static_cast<size_t>(MeshKind::Humanoid)] = kHumanoidRadius;
    for (HumanoidDetail detail : {HumanoidDetail::Near, HumanoidDetail::Far})
        for (MeshKind part : {MeshKind::Sphere, MeshKind::Capsule})
            meshes_[HumanoidPartSlot(part, detail)] = device_->CreateMesh(BuildHumanoidPartMesh(part, detail));
    meshesReady_ = true;
}

// ---------------------------------------------------------------- frame

void Renderer::RenderFrame(int pixelWidth, int pixelHeight) {
    Screen& screen = app_.GetService<Screen>();
    if (screen.Width() != pixelWidth || screen.Height() != pixelHeight) screen.SetSize(pixelWidth, pixelHeight);
    const QualityLevel& quality = app_.GetService<QualitySettings>().Current();
    const RenderSettings& settings = app_.GetService<RenderSettings>();
    EnsureMeshes();
    // Advances before anything is collected: Place compares this number to tell whether a cached
    // placement is current, and TextureFor stamps textures with it.
    ++frame_;
    // A copy, because the device's counters keep running; the statistics at the end are the
    // difference between the two readings.
    DeviceCounters before = device_->Counters();
    // Emptied outside the camera branch so that a frame without a camera reports zero particles
    // and not those of an earlier frame.
    alphaParticles_.clear();
    additiveParticles_.clear();

    // The 3D pass size is rounded and kept at one pixel or more: 1080 at scale 0.25 gives 270,
    // while 1 at 0.25 would round to 0 and becomes 1.
    FrameTargets targets{pixelWidth, pixelHeight,
                         std::max(1, static_cast<int>(std::lround(pixelWidth * quality.resolutionScale))),
                         std::max(1, static_cast<int>(std::lround(pixelHeight * quality.resolutionScale)))};
    device_->BeginFrame(targets, settings.skyColor);
    // Without a main camera the frame is still cleared and the UI is still drawn.
    if (Camera* camera = Camera::FindMain()) {
        FrameUniforms uniforms = BuildUniforms(*camera);
        uniforms.smoothOutlines = quality.outlineSmoothing;
        device_->SetFrameUniforms(uniforms);
        Frustum frustum;
        Mat4 vp = uniforms.viewProjection;
        for (int p = 0; p < 6; ++p) {
            int row = p / 2;
            float sign = (p % 2 == 0) ? 1.0f : -1.0f;
            float plane[4];
            // Each plane is the fourth row of the view-projection matrix plus or minus one of the
            // first three. Even p gives w + x, w + y and w + z, odd p gives w - x and so on; a
            // point is inside where the value is not negative.
            for (int c = 0; c < 4; ++c) plane[c] = vp.At(3, c) + sign * vp.At(row, c);
            float len = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
            // Normalised so that the plane value is a distance in world units, which Sees can
            // compare with a radius. A degenerate plane becomes all zeros and then culls nothing.
            for (int c = 0; c < 4; ++c) frustum.planes[static_cast<size_t>(p * 4 + c)] = len > 0 ? plane[c] / len : 0;
        }
        frustum.viewProjection = vp;
        frustum.cameraPosition = uniforms.cameraPosition;
        frustum.cameraForward = camera->GetTransform().Forward();
        frustum.cameraRight = uniforms.cameraRight;
        frustum.cameraUp = uniforms.cameraUp;
        frustum.halfHeightPixels = 0.5f * static_cast<float>(targets.sceneHeight);
        transparent_.Clear();
        // Renderers hold indices into placements_, and placements hold indices into placedParts_,
        // so the two lists are emptied together.
        placements_.clear();
        placedParts_.clear();
        ClearMeshBatches();
        CollectMeshes(frustum);
        // The opaque batches must be submitted before SubmitOutlines, which clears and refills the
        // same batch storage for its hulls.
        SubmitMeshBatches();
        SubmitOutlines(frustum);
        // See-through surfaces after every opaque one: floor shadows first, then meshes and sprites.
        SubmitBlobShadows(frustum);
        CollectSprites(frustum);
        transparent_.Submit(*device_, instancing_);
        SubmitParticles(*camera, quality.particleBudget);
    }
    SubmitUi();
    device_->EndFrame();
    hasFrame_ = true;
    EvictUnusedTextures();

    const DeviceCounters& after = device_->Counters();
    stats_.drawCalls = after.drawCalls - before.drawCalls;
    stats_.triangles = after.triangles - before.triangles;
    stats_.instances = after.instances - before.instances;
    stats_.bufferUploads = after.bufferUploads - before.bufferUploads;
    stats_.particles = alphaParticles_.size() + additiveParticles_.size();
}

// Fills everything except smoothOutlines, which RenderFrame sets from the quality level.
FrameUniforms Renderer::BuildUniforms(const Camera& camera) const {
    const RenderSettings& settings = app_.GetService<RenderSettings>();
    FrameUniforms u;
    u.view = camera.ViewMatrix();
    u.viewProjection = camera.ProjectionMatrix() * u.view;
    const Transform& t = camera.GetTransform();
    u.cameraPosition = t.Position();
    u.cameraRight = t.Right();
    u.cameraUp = t.Up();
    u.ambientColor = settings.ambientColor;
    u.fogEnabled = settings.fogEnabled;
    u.fogColor = settings.fogColor;
    u.fogStart = settings.fogStart;
    u.fogEnd = settings.fogEnd;
    // Only the first enabled light in the list counts; the loop stops there. If none is enabled,
    // the light fields keep the defaults of FrameUniforms.
    for (const DirectionalLight* light : lights_) {
        if (!light->IsActiveAndEnabled()) continue;
        u.lightDirection = light->Direction().Normalized();
        u.lightColor = {light->color.r * light->intensity, light->color.g * light->intensity,
                        light->color.b * light->intensity, 1};
        break;
    }
    return u;
}

// Rejects a sphere only when it lies wholly behind one plane: with radius 1, a centre at distance
// -2 is culled and one at -0.5 is kept. A sphere near a corner can pass while being outside, which
// costs a draw but never hides anything visible.
bool Renderer::Frustum::Sees(Vec3 c, float r) const {
    for (size_t p = 0; p < 6; ++p) {
        const float* pl = &planes[p * 4];
        if (pl[0] * c.x + pl[1] * c.y + pl[2] * c.z + pl[3] < -r) return false;
    }
    return true;
}

// Projects two points half the size above and below the centre along the camera's up axis and
// measures the gap. Projected y runs from -1 to 1 over the screen, so a gap of 0.5 in a scene 1080
// high is 0.5 * 540 = 270 pixels.
float Renderer::Frustum::PixelHeight(Vec3 c, float size) const {
    const Mat4& m = viewProjection;
    auto clipW = [&m](Vec3 p) { return m.At(3, 0) * p.x + m.At(3, 1) * p.y + m.At(3, 2) * p.z + m.At(3, 3); };
    Vec3 top = c + cameraUp * (0.5f * size), bottom = c - cameraUp * (0.5f * size);
    // A point at or behind the eye has no usable projection. Infinity makes the caller's
    // comparison pick the near detail.
    if (clipW(top) <= 1e-4f || clipW(bottom) <= 1e-4f) return std::numeric_limits<float>::infinity();  // at the eye
    return std::fabs(m.MultiplyPoint(top).y - m.MultiplyPoint(bottom).y) * halfHeightPixels;
}

// Computes matrix, visibility and detail once per renderer and frame. Later calls, such as those
// for outline hulls, get the stored entry, so a hull uses the same matrices and detail as its
// body. Use the returned reference before placing another renderer, as that may grow the list.
const Renderer::Placement& Renderer::Place(MeshRenderer& r, const Frustum& frustum) {
    if (r.placedFrame_ == frame_ && r.placedSlot_ < placements_.size()) return placements_[r.placedSlot_];
    r.placedFrame_ = frame_;
    r.placedSlot_ = static_cast<uint32_t>(placements_.size());
    Placement& p = placements_.emplace_back();
    p.model = Scaled(r.GetTransform().LocalToWorld(), r.size);
    const bool humanoid = r.mesh == MeshKind::Humanoid;
    p.centre = p.model.MultiplyPoint3x4(humanoid ? kHumanoidCentre : Vec3{});
    const float scale = MaxAxisScale(p.model);
    p.visible = frustum.Sees(p.centre, scale * meshRadius_[static_cast<size_t>(r.mesh)]);
    // Renderers out of view are cached too, but the pose and part matrices are worked out only for
    // visible humanoids. firstPart is meaningful only for those.
    if (!p.visible || !humanoid) return p;
    p.detail = frustum.PixelHeight(p.centre, 2 * kHumanoidRadius * scale) < kHumanoidFarPixels ? HumanoidDetail::Far
                                                                                               : HumanoidDetail::Near;
    p.firstPart = static_cast<uint32_t>(placedParts_.size());
    const HumanoidPose& pose = r.CurrentPose();
    for (size_t i = 0; i < kHumanoidPartCount; ++i)
        placedParts_.push_back(p.model * HumanoidPartMatrix(static_cast<HumanoidPart>(i), pose));
    return p;
}

// Turns one renderer into instances, either as its surface (from CollectMeshes) or as an outline
// hull (from SubmitOutlines). A hull ignores the material, so it has no texture and is never
// see-through. Opaque instances wait in batches for SubmitMeshBatches; see-through ones go to
// transparent_, which is submitted later in the frame.
void Renderer::AddRendererInstances(MeshRenderer& r, const Frustum& frustum, bool hull, const Rgba& hullColor,
                                    float hullWidth) {
    // The mesh value indexes meshRadius_ and meshes_, so values outside the enum's range must stop
    // here.
    if (r.mesh >= MeshKind::Count) return;
    const Placement& place = Place(r, frustum);
    if (!place.visible) return;
    const Vec3 centre = place.centre;

    const Material* material = hull ? nullptr : r.material.get();
    const bool seeThrough = material && material->Transparent();
    Rgba base = material ? material->color * r.tint : r.tint;
    // Opaque surfaces get alpha 1 whatever their tint says. For see-through ones the alphas
    // multiply: colour and tint giving 0.5 with opacity 0.5 end at 0.25.
    base.a = seeThrough ? base.a * std::clamp(material->opacity, 0.0f, 1.0f) : 1;
    if (seeThrough && base.a <= 0) return;
    MeshDrawState state = hull ? Pipeline::OutlineHull
                               : (material && material->shading == Shading::Unlit ? Pipeline::Unlit : Pipeline::Lit);
    InstanceData inst;
    inst.params[0] = hull ? hullWidth : 0;
    if (material) {
        state.blend = material->blend;
        if (material->texture) {
            // Asking for the texture while collecting uploads it if needed and marks it as used in
            // this frame, which keeps EvictUnusedTextures from freeing it.
            state.texture = TextureFor(material->texture.get(), true);
            state.wrap = material->wrap;
            inst.params[2] = material->tiling.x;
            inst.params[3] = material->tiling.y;
        }
    }
    const float depth = seeThrough ? frustum.Depth(centre) : 0;
    // Opaque plain meshes go to the fixed slots; textured ones, rings with their own hole and
    // see-through ones to batches keyed by how they are drawn.
    auto emit = [&](size_t slot, GpuMeshId mesh, const InstanceData& i) {
        // A fixed slot remembers only pipeline and mesh, so an instance with a texture would lose
        // it there; the keyed batches store the whole draw state.
        if (seeThrough)
            transparent_.AddMesh(state, mesh, depth, i);
        else if (state.texture == 0 && mesh == meshes_[slot])
            Batch(state.pipeline, slot).push_back(i);
        else
            KeyedBatchFor(state, mesh).push_back(i);
    };
    if (r.mesh != MeshKind::Humanoid) {
        inst.model = place.model;
        inst.color = hull ? hullColor : base;
        const auto slot = static_cast<size_t>(r.mesh);
        emit(slot, r.mesh == MeshKind::Ring ? RingMesh(r.innerRadius) : meshes_[slot], inst);
        return;
    }
    for (size_t i = 0; i < kHumanoidPartCount; ++i) {
        inst.model = placedParts_[place.firstPart + i];
        inst.color = hull ? hullColor : base * r.partTints[i];
        // Part tints change colour only. Their alpha is replaced, so all parts of a body share one
        // opacity.
        inst.color.a = base.a;
        const size_t slot = HumanoidPartSlot(HumanoidPartMesh(static_cast<HumanoidPart>(i)), place.detail);
        emit(slot, meshes_[slot], inst);
    }
}

// Finds the batch with the same mesh and state by a linear search, or opens one. Only the first
// keyedBatchesUsed_ entries are in use; those after it are empty leftovers whose storage is taken
// again. Append to the returned list at once, because opening another batch may move it.
std::vector<InstanceData>& Renderer::KeyedBatchFor(const MeshDrawState& state, GpuMeshId mesh) {
    for (size_t i = 0; i < keyedBatchesUsed_; ++i)
        if (keyedBatches_[i].mesh == mesh && keyedBatches_[i].state == state) return keyedBatches_[i].instances;
    if (keyedBatchesUsed_ == keyedBatches_.size()) keyedBatches_.emplace_back();
    KeyedBatch& b = keyedBatches_[keyedBatchesUsed_++];
    b.state = state;
    b.mesh = mesh;
    return b.instances;
}

GpuMeshId Renderer::RingMesh(float innerFraction) {
    // Rounding to hundredths lets nearly equal rings share a mesh and limits how many are ever
    // built: 0.296 and 0.304 both become 30. Negative fractions count as 0, and large ones stop at
    // kMaxRingInner.
    const int hundredths = static_cast<int>(std::lround(std::clamp(innerFraction, 0.0f, kMaxRingInner) * 100));
    // The default hole returns the built-in mesh, so emit can put such rings in the fixed slot.
    if (hundredths == static_cast<int>(std::lround(kDefaultRingInner * 100))) return meshes_[static_cast<size_t>(MeshKind::Ring)];
    for (const auto& [h, mesh] : ringMeshes_)
        if (h == hundredths) return mesh;
    GpuMeshId mesh = device_->CreateMesh(BuildRing(static_cast<float>(hundredths) / 100));
    ringMeshes_.push_back({hundredths, mesh});
    return mesh;
}

void Renderer::CollectMeshes(const Frustum& frustum) {
    for (MeshRenderer* r : meshRenderers_)
        if (r->IsActiveAndEnabled()) AddRendererInstances(*r, frustum, false, {}, 0);
}

// Caches the object's mesh renderers and the outline's layer, which is the number of Outline
// components before it: the first gets 0, the second 1. Outlines beyond the last layer share the
// top one. The cache is keyed by ComponentsVersion, so the raw renderer pointers stay usable only
// as long as that version changes with the component list.
void Renderer::FindOutlineParts(Outline& outline) {
    const Object& object = outline.GetObject();
    if (outline.foundVersion_ == object.ComponentsVersion()) return;
    outline.foundVersion_ = object.ComponentsVersion();
    outline.hullRenderers_.clear();
    int earlier = 0;
    bool before = true;
    for (const auto& c : object.Components()) {
        // Cleared before the counting test, so the outline does not count itself. The loop goes on
        // afterwards because renderers may come later in the list.
        if (c.get() == &outline) before = false;
        if (c->destroying_) continue;
        if (before && dynamic_cast<const Outline*>(c.get())) ++earlier;
        if (auto* r = dynamic_cast<MeshRenderer*>(c.get())) outline.hullRenderers_.push_back(r);
    }
    outline.layer_ = std::min(earlier, kOutlineLayers - 1);
}

void Renderer::SubmitOutlines(const Frustum& frustum) {
    // An object's outlines are layered in component order, each later one over the earlier ones
    // where their rims overlap: a layer's hulls go in one pass per mesh, top layer first (the device
    // keeps lower rims off higher ones). Disabled outlines keep their place, so switching a
    // highlight on never reorders the others. What each outline needs from its object is looked up
    // once and again only after the object's components change.
    layeredOutlines_.clear();
    // With no outline to draw, top stays at -1 and the layer loop below does not run.
    int top = -1;
    for (Outline* o : outlines_) {
        if (!o->IsActiveAndEnabled() || o->width <= 0) continue;
        FindOutlineParts(*o);
        layeredOutlines_.push_back({o, o->layer_});
        top = std::max(top, o->layer_);
    }
    for (int layer = top; layer >= 0; --layer) {
        // The batches still hold the opaque meshes or the layer above, which would otherwise be
        // drawn again with this layer.
        ClearMeshBatches();
        bool any = false;
        for (const auto& [o, l] : layeredOutlines_) {
            if (l != layer) continue;
            any = true;
            for (MeshRenderer* r : o->hullRenderers_)
                if (r->IsActiveAndEnabled()) AddRendererInstances(*r, frustum, true, o->color, o->width);
        }
        // Layers can have gaps: with outlines on 0 and 2 only, layer 1 makes no device calls.
        if (!any) continue;
        device_->SetOutlineLayer(layer);
        SubmitMeshBatches();
    }
}

// Draws the fixed slots by pipeline and then by mesh, followed by the keyed batches in the order
// they were opened. With instancing off, each instance becomes its own draw call with the same
// state.
void Renderer::SubmitMeshBatches() {
    auto submit = [this](const MeshDrawState& state, GpuMeshId mesh, const std::vector<InstanceData>& batch) {
        if (instancing_) {
            device_->DrawMeshes(state, mesh, batch.data(), batch.size());
        } else {
            for (const InstanceData& inst : batch) device_->DrawMeshes(state, mesh, &inst, 1);
        }
    };
    for (size_t p = 0; p < static_cast<size_t>(Pipeline::Count); ++p) {
        for (size_t m = 0; m < kMeshSlotCount; ++m) {
            const auto& batch = batches_[p * kMeshSlotCount + m];
            if (!batch.empty()) submit(static_cast<Pipeline>(p), meshes_[m], batch);
        }
    }
    for (size_t i = 0; i < keyedBatchesUsed_; ++i) submit(keyedBatches_[i].state, keyedBatches_[i].mesh, keyedBatches_[i].instances);
}

void Renderer::ClearMeshBatches() {
    for (auto& b : batches_) b.clear();
    // Only the batches in use can hold instances, so they must be emptied before the count is
    // reset; KeyedBatchFor hands them out again without clearing them.
    for (size_t i = 0; i < keyedBatchesUsed_; ++i) keyedBatches_[i].instances.clear();
    keyedBatchesUsed_ = 0;
}

// Systems share one budget in list order. With a budget of 100, a first system that adds 70 leaves
// 30 for the second, and once nothing is left the remaining systems are skipped and not started
// either. A negative budget counts as 0.
void Renderer::SubmitParticles(const Camera& camera, int budget) {
    size_t left = static_cast<size_t>(std::max(0, budget));
    for (ParticleSystem* ps : particleSystems_) {
        if (!ps->IsActiveAndEnabled() || left == 0) continue;
        ps->StartIfPending();
        auto& out = ps->blend == ParticleBlend::Additive ? additiveParticles_ : alphaParticles_;
        // Several systems append to the same list, so what this one used is the growth of the list
        // and not its size.
        size_t had = out.size();
        ps->AppendInstances(out, left);
        left -= out.size() - had;
    }
    // Alpha-blended particles are drawn back to front so nearer ones cover farther ones.
    Vec3 eye = camera.GetTransform().Position(), forward = camera.GetTransform().Forward();
    particleOrder_.clear();
    // Depth is measured along the view direction and negated so that an ascending sort puts the
    // farthest first: depths 5 and 12 become -5 and -12, and -12 leads.
    for (uint32_t i = 0; i < alphaParticles_.size(); ++i)
        particleOrder_.push_back({-Dot(alphaParticles_[i].position - eye, forward), i});
    std::sort(particleOrder_.begin(), particleOrder_.end());
    sortedParticles_.clear();
    for (const auto& [depth, i] : particleOrder_) sortedParticles_.push_back(alphaParticles_[i]);
    if (instancing_) {
        device_->DrawParticles(ParticleBlend::Alpha, sortedParticles_.data(), sortedParticles_.size());
        // Additive particles need no sorting, since a sum does not depend on order.
        device_->DrawParticles(ParticleBlend::Additive, additiveParticles_.data(), additiveParticles_.size());
        return;
    }
    for (const auto& p : sortedParticles_) device_->DrawParticles(ParticleBlend::Alpha, &p, 1);
    for (const auto& p : additiveParticles_) device_->DrawParticles(ParticleBlend::Additive, &p, 1);
}

// ---------------------------------------------------------------- UI

void Renderer::SubmitUi() {
    static const UiDrawList kEmpty;
    // A missing source and a source that returns null both lead to the empty list, so BeginUi
    // still runs.
    const UiDrawList* list = uiSource_ ? uiSource_() : nullptr;
    if (!list) list = &kEmpty;
    device_->BeginUi(*list);
    for (const UiDrawCommand& cmd : list->commands) {
        if (cmd.indexCount == 0) continue;
        // Widened to size_t before the addition, so that a large firstIndex can not wrap round in
        // a narrower type and pass the check.
        if (static_cast<size_t>(cmd.firstIndex) + cmd.indexCount > list->indices.size())
            throw Error(ErrorKind::Index, Format("UI draw command reads indices {0} to {1} of {2}: the canvas built a bad list",
                                                 cmd.firstIndex, cmd.firstIndex + cmd.indexCount, list->indices.size()));
        device_->DrawUi(cmd, UiTextureFor(cmd.texture));
    }
}

// Returns the device texture for an image, creating, replacing or updating it as needed. Null
// gives 0, which the mesh path treats as untextured. The size check comes first because the device
// would otherwise be handed fewer pixels than the dimensions promise.
GpuTextureId Renderer::TextureFor(const Image* image, bool mipmapped) {
    if (!image) return 0;
    if (image->width <= 0 || image->height <= 0 ||
        image->pixels.size() != static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4)
        throw Error(ErrorKind::Argument, Format("Image '{0}' is {1}x{2} with {3} bytes: it needs width × height × 4 bytes",
                                                image->name, image->width, image->height, image->pixels.size()));
    TextureEntry& e = textures_[TextureKey{image, mipmapped}];
    // The key is an address, which another image may occupy later, so the pixel pointer and
    // dimensions must match too. A mismatch builds a new texture; the same storage with a higher
    // version is only updated in place. An id of 0 marks an entry that was just inserted.
    bool sameImage = e.id != 0 && e.pixels == image->pixels.data() && e.width == image->width && e.height == image->height;
    if (!sameImage) {
        if (e.id != 0) device_->DestroyTexture(e.id);
        e.id = device_->CreateTexture(*image, mipmapped);
        // From now on the canvas draws this image from the mipmapped copy (UiTextureFor), so a
        // plain one it made earlier goes at once rather than after its idle frames.
        if (auto plain = textures_.find(TextureKey{image, false}); mipmapped && plain != textures_.end()) {
            device_->DestroyTexture(plain->second.id);
            textures_.erase(plain);
        }
    } else if (image->version > e.version) {
        device_->UpdateTexture(e.id, *image);
    }
    e.version = image->version;
    e.pixels = image->pixels.data();
    e.width = image->width;
    e.height = image->height;
    e.lastUsedFrame = frame_;
    return e.id;
}

GpuTextureId Renderer::UiTextureFor(const Image* image) {
    // The canvas samples only the base level, so an image already uploaded mipmapped (a sheet whose
    // icons are also world sprites) is drawn from that copy instead of a second one.
    bool mipmappedCopy = image && textures_.count(TextureKey{image, true}) != 0;
    return TextureFor(image, mipmappedCopy);
}

void Renderer::EvictUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A texture last used in frame 10 survives frame 310 and is freed in frame 311. The image
        // pointer in the key is never followed here, so the image may already be destroyed. If it
        // is drawn again, TextureFor uploads it afresh.
        if (frame_ - it->second.lastUsedFrame > kTextureIdleFrames) {
            device_->DestroyTexture(it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// ---------------------------------------------------------------- read-back

bool Renderer::ReadLastFrame(Image& out) { return hasFrame_ && device_->ReadFrame(out); }

void Renderer::KeepFrames(bool keep) {
    // Remembered as well as passed on, so that UseDevice can apply the setting to a later device.
    keepFrames_ = keep;
    device_->KeepFrames(keep);
}

// Tells a device that can never read back apart from a frame that is merely not available, so each
// error names its own remedy.
void Renderer::Screenshot(const std::string& path) {
    if (!device_->CanReadBack())
        throw Error(ErrorKind::Argument, Format("Screenshot '{0}' needs a GL context: run with a window or under Xvfb", path));
    Image frame;
    if (!ReadLastFrame(frame))
        throw Error(ErrorKind::Argument,
                    Format("Screenshot '{0}': no frame has been kept: render one first (into a window, with KeepFrames on)", path));
    // The last argument is the length of a row in bytes: four per pixel, with no padding between
    // rows.
    if (!stbi_write_png(path.c_str(), frame.width, frame.height, 4, frame.pixels.data(), frame.width * 4))
        throw Error(ErrorKind::Argument, Format("Screenshot '{0}' could not be written: check that the folder exists", path));
}

}  // namespace Engine
