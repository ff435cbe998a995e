// Renderer: the forward renderer service. Each frame it draws the main camera's view — opaque
// mesh batches (instanced per mesh and shading), outline hulls, particles — then the UI draw list,
// all through one GpuDevice. The platform attaches GL and calls RenderFrame in Phase::Render;
// without GL it submits to a recording device, so headless runs cost and count the same.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/App.h"
#include "engine/render/GpuDevice.h"
#include "engine/render/HumanoidParts.h"
#include "engine/render/internal/TransparentQueue.h"

namespace Engine {

class Camera;
class MeshRenderer;
class Outline;
class ParticleSystem;
class DirectionalLight;
class WorldSprite;
class BlobShadow;
struct Image;

/// What the last frame cost.
struct FrameStats {
    uint64_t drawCalls = 0;
    uint64_t triangles = 0;
    uint64_t instances = 0;
    uint64_t particles = 0;
    uint64_t bufferUploads = 0;
};

/// The forward renderer.
class Renderer : public Service {
public:
    explicit Renderer(App& app);
    ~Renderer() override;

    /// Draws through GL on the context current on this thread (libepoxy resolves the functions).
    /// Throws when the context is older than GL 3.3 core / GLES 3.0.
    void AttachGl();
    /// Draws through `device` from now on (tests, benchmarks).
    void UseDevice(std::unique_ptr<GpuDevice> device);
    GpuDevice& Device() { return *device_; }

    /// Builds and submits one frame for a screen of this many pixels (also the Screen's size).
    void RenderFrame(int pixelWidth, int pixelHeight);
    /// Writes the last rendered frame as a PNG; throws when the device cannot read frames back.
    void Screenshot(const std::string& path);
    /// Reads the last rendered frame; false when the device cannot, or when the frame went into a
    /// window without being kept.
    bool ReadLastFrame(Image& out);
    /// Keeps a copy of every finished frame, so ReadLastFrame and Screenshot still have it after a
    /// window showed it (frames drawn into a window are not ours to read once shown). Costs a
    /// read-back per frame; offscreen frames are kept anyway. Off by default.
    void KeepFrames(bool keep);
    /// Cost of the last frame.
    const FrameStats& LastFrameStats() const { return stats_; }

    /// Where the UI pass gets its draw list each frame (nullptr result: no UI this frame).
    using UiSource = std::function<const UiDrawList*()>;
    void SetUiSource(UiSource source) { uiSource_ = std::move(source); }

    /// Instancing on (default): one draw per mesh, shading, blend and texture; off: one draw per instance.
    void SetInstancing(bool on) { instancing_ = on; }

    // ---- registration (the components do this when enabled and disabled) ----
    void Register(Camera* c) { cameras_.push_back(c); }
    void Unregister(Camera* c) { std::erase(cameras_, c); }
    void Register(MeshRenderer* r) { meshRenderers_.push_back(r); }
    void Unregister(MeshRenderer* r) { std::erase(meshRenderers_, r); }
    void Register(Outline* o) { outlines_.push_back(o); }
    void Unregister(Outline* o) { std::erase(outlines_, o); }
    void Register(ParticleSystem* p) { particleSystems_.push_back(p); }
    void Unregister(ParticleSystem* p) { std::erase(particleSystems_, p); }
    void Register(DirectionalLight* l) { lights_.push_back(l); }
    void Unregister(DirectionalLight* l) { std::erase(lights_, l); }
    void Register(WorldSprite* s) { worldSprites_.push_back(s); }
    void Unregister(WorldSprite* s) { std::erase(worldSprites_, s); }
    void Register(BlobShadow* b) { blobShadows_.push_back(b); }
    void Unregister(BlobShadow* b) { std::erase(blobShadows_, b); }
    /// Enabled cameras in the order they were enabled.
    const std::vector<Camera*>& Cameras() const { return cameras_; }

private:
    static constexpr int kPrimitiveCount = static_cast<int>(MeshKind::Humanoid);  // drawable meshes
    // GPU meshes: the primitives by kind, then the unit's own head and limb at near and far detail.
    static constexpr size_t kUnitPartSlots = kPrimitiveCount;  // head near, limb near, head far, limb far
    static constexpr size_t kMeshSlotCount = kPrimitiveCount + 4;
    struct TextureEntry {
        GpuTextureId id = 0;
        uint64_t version = 0;
        const uint8_t* pixels = nullptr;
        int width = 0, height = 0;
        uint64_t lastUsedFrame = 0;
    };
    /// One GPU copy per image and use: mesh and sprite textures mipmapped, canvas textures plain
    /// unless the image already has a mipmapped copy (see UiTextureFor).
    struct TextureKey {
        const Image* image;
        bool mipmapped;
        bool operator==(const TextureKey&) const = default;
    };
    struct TextureKeyHash {
        size_t operator()(const TextureKey& k) const { return std::hash<const void*>()(k.image) ^ (k.mipmapped ? 1 : 0); }
    };
    struct Frustum {
        std::array<float, 24> planes{};  // six planes (a, b, c, d), inward
        bool Sees(Vec3 centre, float radius) const;
        Mat4 viewProjection;
        Vec3 cameraPosition, cameraForward, cameraRight, cameraUp;
        float halfHeightPixels = 0;  // of the 3D pass
        /// Height in pixels of an upright `size` standing at `centre`.
        float PixelHeight(Vec3 centre, float size) const;
        /// Distance of `p` along the camera's forward (see-through surfaces sort by it).
        float Depth(Vec3 p) const { return Dot(p - cameraPosition, cameraForward); }
    };
    /// Where a renderer is drawn this frame: worked out once, reused by its outline passes.
    struct Placement {
        Mat4 model;
        Vec3 centre;
        bool visible = false;
        HumanoidDetail detail = HumanoidDetail::Near;
        uint32_t firstPart = 0;  // humanoids: its part matrices in placedParts_
    };
    /// An opaque batch that the fixed slots do not hold: textured, or a ring with its own hole.
    struct KeyedBatch {
        MeshDrawState state;
        GpuMeshId mesh = 0;
        std::vector<InstanceData> instances;
    };

    void EnsureMeshes();
    static size_t HumanoidPartSlot(MeshKind primitive, HumanoidDetail detail);
    FrameUniforms BuildUniforms(const Camera& camera) const;
    void CollectMeshes(const Frustum& frustum);
    /// Brings an outline's layer (how many outlines come before it on its object, capped) and hull
    /// renderers up to date with its object's components.
    static void FindOutlineParts(Outline& outline);
    void SubmitOutlines(const Frustum& frustum);
    const Placement& Place(MeshRenderer& r, const Frustum& frustum);
    void AddRendererInstances(MeshRenderer& r, const Frustum& frustum, bool hull, const Rgba& hullColor, float hullWidth);
    void SubmitMeshBatches();
    void ClearMeshBatches();
    std::vector<InstanceData>& KeyedBatchFor(const MeshDrawState& state, GpuMeshId mesh);
    /// The ring mesh with this hole (made on first use, one per hundredth of the radius).
    GpuMeshId RingMesh(float innerFraction);
    void CollectSprites(const Frustum& frustum);
    void SubmitBlobShadows(const Frustum& frustum);
    void SubmitParticles(const Camera& camera, int budget);
    void SubmitUi();
    GpuTextureId TextureFor(const Image* image, bool mipmapped = false);
    /// A canvas texture: the image's mipmapped copy when it has one, else a plain one.
    GpuTextureId UiTextureFor(const Image* image);
    void EvictUnusedTextures();
    std::vector<InstanceData>& Batch(Pipeline p, size_t slot) {
        return batches_[static_cast<size_t>(p) * kMeshSlotCount + slot];
    }

    App& app_;
    std::unique_ptr<GpuDevice> device_;
    std::array<GpuMeshId, kMeshSlotCount> meshes_{};
    std::array<float, kMeshKindCount> meshRadius_{};
    bool meshesReady_ = false;
    bool instancing_ = true;
    bool hasFrame_ = false;
    bool keepFrames_ = false;
    uint64_t frame_ = 0;
    FrameStats stats_;
    UiSource uiSource_;

    std::vector<Camera*> cameras_;
    std::vector<MeshRenderer*> meshRenderers_;
    std::vector<Outline*> outlines_;
    std::vector<ParticleSystem*> particleSystems_;
    std::vector<DirectionalLight*> lights_;
    std::vector<WorldSprite*> worldSprites_;
    std::vector<BlobShadow*> blobShadows_;

    std::array<std::vector<InstanceData>, static_cast<size_t>(Pipeline::Count) * kMeshSlotCount> batches_;
    std::vector<ParticleInstance> alphaParticles_, additiveParticles_, sortedParticles_;
    std::vector<std::pair<float, uint32_t>> particleOrder_;
    std::vector<std::pair<Outline*, int>> layeredOutlines_;
    std::unordered_map<TextureKey, TextureEntry, TextureKeyHash> textures_;

    // Textured opaque batches and rings with their own hole (few: looked up in order).
    std::vector<KeyedBatch> keyedBatches_;
    size_t keyedBatchesUsed_ = 0;
    std::vector<std::pair<int, GpuMeshId>> ringMeshes_;  // hole in hundredths → mesh
    std::vector<Placement> placements_;
    std::vector<Mat4> placedParts_;
    TransparentQueue transparent_;
    std::vector<SpriteInstance> blobs_;
};

}  // namespace Engine
