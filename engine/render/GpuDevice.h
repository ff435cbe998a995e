// GpuDevice: the one door from the renderer to the graphics driver. The renderer submits every
// frame through it; the GL device draws, the recording device only counts (benchmarks, headless).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/math/Mat4.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/UiDrawList.h"

namespace Engine {

struct Image;

/// A mesh or texture living on the device; 0 is none.
using GpuMeshId = uint32_t;
using GpuTextureId = uint32_t;

/// How a mesh batch is shaded.
enum class Pipeline : uint8_t {
    Lit,          ///< lambert: one directional light plus ambient, fogged
    Unlit,        ///< flat colour, fogged
    OutlineHull,  ///< the mesh pushed out along its normals, back faces only, flat colour
    Count
};

/// How particles mix with what is behind them.
enum class ParticleBlend : uint8_t { Alpha, Additive };

/// Rim layers of outline hulls: a body's later outlines draw over its earlier ones, up to this many.
inline constexpr int kOutlineLayers = 4;

/// Everything about a mesh draw besides its instances: shading, blending and texture.
struct MeshDrawState {
    Pipeline pipeline = Pipeline::Lit;
    BlendMode blend = BlendMode::Opaque;
    GpuTextureId texture = 0;  ///< 0: none (the colour alone); a mipmapped texture otherwise
    TextureWrap wrap = TextureWrap::Repeat;

    MeshDrawState() = default;
    /// An opaque, untextured draw of one pipeline.
    MeshDrawState(Pipeline p) : pipeline(p) {}  // NOLINT(google-explicit-constructor): reads as the pipeline
    bool operator==(const MeshDrawState&) const = default;
};

/// Per-instance data of a mesh draw: model matrix, colour (alpha counts in see-through draws),
/// and parameters (x: hull width, z and w: texture repeats per world unit).
struct InstanceData {
    Mat4 model;
    Rgba color;
    float params[4] = {0, 0, 0, 0};
};

/// Per-instance data of a particle: world centre, side length, colour.
struct ParticleInstance {
    Vec3 position;
    float size = 0;
    Rgba color;
};

/// What a sprite draw shows inside each quad.
enum class SpriteShape : uint8_t {
    Quad,      ///< the texture region (white without a texture), cut by the fill
    SoftDisc,  ///< a round spot whose alpha falls off smoothly to nothing at the edge (blob shadows)
};

/// Per-instance data of a world sprite: a quad around `centre` spanned by two world vectors, the
/// part of the texture it shows and how much of it is filled.
struct SpriteInstance {
    Vec3 centre;
    Vec3 right;                      ///< across the quad, its whole width
    Vec3 up;                         ///< up the quad, its whole height
    Rgba color;
    float uvRect[4] = {0, 0, 1, 1};  ///< texture coordinates of the left-top and right-bottom corners
    float fill[4] = {0, 1, 0, 1};    ///< FillMethod, amount (0..1), origin, 1 when radial fills turn clockwise
};

/// Values shared by every draw of a frame.
struct FrameUniforms {
    Mat4 viewProjection;
    Mat4 view;
    Vec3 cameraPosition;
    Vec3 cameraRight{1, 0, 0};
    Vec3 cameraUp{0, 1, 0};
    Vec3 lightDirection{0, -1, 0};  ///< the way the light travels
    Rgba lightColor{0, 0, 0, 1};    ///< colour × intensity; black without a light
    Rgba ambientColor;
    Rgba fogColor;
    float fogStart = 0, fogEnd = 0;
    bool fogEnabled = false;
    bool smoothOutlines = true;  ///< hulls extruded along averaged normals
};

/// Where a frame goes: the window's size and the (possibly scaled down) size of the 3D pass.
struct FrameTargets {
    int screenWidth = 0, screenHeight = 0;
    int sceneWidth = 0, sceneHeight = 0;
};

/// What the device was asked to do, counted by every device the same way.
struct DeviceCounters {
    uint64_t calls = 0;          ///< every submission call
    uint64_t drawCalls = 0;      ///< mesh, sprite, particle and UI draws
    uint64_t triangles = 0;      ///< triangles of every draw, instances included
    uint64_t instances = 0;      ///< mesh, sprite and particle instances
    uint64_t bufferUploads = 0;  ///< vertex, index and instance buffer writes
    uint64_t uploadedBytes = 0;
    uint64_t textureUploads = 0;
};

/// The submission interface. Counting happens here so every device reports the same figures.
class GpuDevice {
public:
    virtual ~GpuDevice() = default;

    /// "gl" or "recording".
    virtual const char* Name() const = 0;
    /// True when frames can be read back (Screenshot).
    virtual bool CanReadBack() const = 0;

    /// Uploads a static mesh.
    GpuMeshId CreateMesh(const MeshData& mesh);
    /// Uploads an image as a texture (first use) or replaces its pixels. Mipmapped textures
    /// (meshes, world sprites) keep their smaller levels up to date on every update.
    GpuTextureId CreateTexture(const Image& image, bool mipmapped = false);
    void UpdateTexture(GpuTextureId id, const Image& image);
    void DestroyTexture(GpuTextureId id);

    /// Starts a frame: sizes the targets and clears the 3D pass to `clear`.
    void BeginFrame(const FrameTargets& targets, Rgba clear);
    void SetFrameUniforms(const FrameUniforms& uniforms);
    /// Hull draws from here on (this frame) are rims of `layer` (0 .. kOutlineLayers − 1). The
    /// renderer draws the top layer first; a rim never covers a rim of a higher layer, so where a
    /// body's outlines overlap the later-listed one shows. BeginFrame starts at layer 0.
    void SetOutlineLayer(int layer);
    /// Draws `count` instances of a mesh with one call, in the order given (see-through draws
    /// come sorted back to front).
    void DrawMeshes(const MeshDrawState& state, GpuMeshId mesh, const InstanceData* instances, size_t count);
    /// Draws `count` alpha-blended sprites of one texture (0: plain white) with one call.
    void DrawSprites(GpuTextureId texture, const SpriteInstance* sprites, size_t count, SpriteShape shape = SpriteShape::Quad);
    /// Draws camera-facing particle squares with one call.
    void DrawParticles(ParticleBlend blend, const ParticleInstance* particles, size_t count);
    /// Ends the 3D pass (scaling it up to the screen) and uploads the UI geometry.
    void BeginUi(const UiDrawList& list);
    /// Draws one UI command of the list given to BeginUi.
    void DrawUi(const UiDrawCommand& command, GpuTextureId texture);
    /// Finishes the frame and shows it in the window when there is one.
    void EndFrame();
    /// Copies the last finished frame (rows from the top); false when the device cannot.
    virtual bool ReadFrame(Image& out) = 0;
    /// Keeps a copy of every finished frame for ReadFrame, where a frame would otherwise be gone
    /// once shown (drawn straight into a window). Devices that keep their frames anyway ignore it.
    virtual void KeepFrames(bool) {}

    /// Totals since the device was made.
    const DeviceCounters& Counters() const { return counters_; }

protected:
    virtual GpuMeshId DoCreateMesh(const MeshData& mesh) = 0;
    virtual GpuTextureId DoCreateTexture(const Image& image, bool mipmapped) = 0;
    virtual void DoUpdateTexture(GpuTextureId id, const Image& image) = 0;
    virtual void DoDestroyTexture(GpuTextureId id) = 0;
    virtual void DoBeginFrame(const FrameTargets& targets, Rgba clear) = 0;
    virtual void DoSetFrameUniforms(const FrameUniforms& uniforms) = 0;
    virtual void DoSetOutlineLayer(int layer) = 0;
    virtual void DoDrawMeshes(const MeshDrawState& state, GpuMeshId mesh, const InstanceData* instances, size_t count) = 0;
    virtual void DoDrawSprites(GpuTextureId texture, const SpriteInstance* sprites, size_t count, SpriteShape shape) = 0;
    virtual void DoDrawParticles(ParticleBlend blend, const ParticleInstance* particles, size_t count) = 0;
    virtual void DoBeginUi(const UiDrawList& list) = 0;
    virtual void DoDrawUi(const UiDrawCommand& command, GpuTextureId texture) = 0;
    virtual void DoEndFrame() = 0;

private:
    DeviceCounters counters_;
    std::vector<uint32_t> meshTriangles_{0};  ///< by mesh id
};

}  // namespace Engine
