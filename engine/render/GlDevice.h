// GlDevice: the GpuDevice that draws with OpenGL 3.3 core (or GLES 3.0) through libepoxy on the
// context current when it is made. In a window whose framebuffer has depth and stencil the 3D pass
// and the UI draw straight into it (the 3D pass through a target of its own only when the quality
// level scales it down); otherwise (hidden windows, offscreen contexts) they draw into targets of
// ours, kept for read-back and copied to the window's framebuffer when there is one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/GpuDevice.h"

namespace Engine {

/// OpenGL implementation of GpuDevice.
class GlDevice : public GpuDevice {
public:
    /// Needs a current GL 3.3 core or GLES 3.0 context; throws an Error naming what is missing.
    GlDevice();
    ~GlDevice() override;

    const char* Name() const override { return "gl"; }
    bool CanReadBack() const override { return true; }
    bool ReadFrame(Image& out) override;
    void KeepFrames(bool keep) override;

protected:
    GpuMeshId DoCreateMesh(const MeshData& mesh) override;
    GpuTextureId DoCreateTexture(const Image& image, bool mipmapped) override;
    void DoUpdateTexture(GpuTextureId id, const Image& image) override;
    void DoDestroyTexture(GpuTextureId id) override;
    void DoBeginFrame(const FrameTargets& targets, Rgba clear) override;
    void DoSetFrameUniforms(const FrameUniforms& uniforms) override;
    void DoSetOutlineLayer(int layer) override { outlineLayer_ = layer; }
    void DoDrawMeshes(const MeshDrawState& state, GpuMeshId mesh, const InstanceData* instances, size_t count) override;
    void DoDrawSprites(GpuTextureId texture, const SpriteInstance* sprites, size_t count, SpriteShape shape) override;
    void DoDrawParticles(ParticleBlend blend, const ParticleInstance* particles, size_t count) override;
    void DoBeginUi(const UiDrawList& list) override;
    void DoDrawUi(const UiDrawCommand& command, GpuTextureId texture) override;
    void DoEndFrame() override;

private:
    struct Program {
        uint32_t id = 0;
        int viewProjection = -1, cameraPosition = -1, cameraRight = -1, cameraUp = -1, smoothOutlines = -1;
        int lightDirection = -1, lightColor = -1, ambient = -1, fog = -1, fogColor = -1, fogRange = -1;
        int additive = -1, screenSize = -1, texture = -1, alphaOnly = -1, softDisc = -1;
    };
    struct Mesh {
        uint32_t vao = 0, vertexBuffer = 0, indexBuffer = 0;
        int indexCount = 0;
    };
    struct Texture {
        uint32_t id = 0;  // 0 when freed
        bool mipmapped = false;
    };
    struct Target {
        uint32_t framebuffer = 0, color = 0, depth = 0;  // depth: depth and stencil
        int width = 0, height = 0;
    };

    /// `defines` go in front of both stages, `fragmentLibrary` (shared functions) in front of the fragment one.
    Program MakeProgram(const char* vertex, const char* fragment, const char* defines, const char* fragmentLibrary = "");
    void ApplyFrameUniforms(const Program& p);
    void ResizeTarget(Target& t, int width, int height, bool withDepth);
    void FreeTarget(Target& t);
    void FinishScenePass();
    /// Where the UI goes and the finished frame is: the window's framebuffer (0) or a target of ours.
    uint32_t OutputFramebuffer() const;
    /// Reads the output framebuffer's pixels into `out`, rows from the top.
    void ReadOutput(Image& out) const;
    /// Blending for `blend` (off for Opaque).
    static void SetBlend(BlendMode blend);
    /// Mesh programs: lit, unlit and hull, each plain and textured (the textured hull is unused).
    static constexpr size_t kMeshPrograms = static_cast<size_t>(Pipeline::Count) * 2;
    /// The program of a mesh draw, made at its first draw.
    const Program& MeshProgram(const MeshDrawState& state);
    /// `p`, compiled now if it was not yet (with the fog library and this frame's uniforms).
    Program& Ready(Program& p, const char* vertex, const char* fragment, const char* defines);
    /// Every program of the 3D pass, made or not.
    std::array<Program*, kMeshPrograms + 3> ScenePrograms();
    /// Binds a texture of ours (white when `id` is 0 or freed) to unit 0, with the sampler for
    /// `wrap` when it is mipmapped.
    void BindTexture(GpuTextureId id, TextureWrap wrap);
    /// The sprite buffers, made at the first sprite draw (scenes without sprites never pay for them).
    void EnsureSpriteBuffers();
    /// Our target holding the finished picture when it is not in the window: the scene's own at
    /// full resolution.
    const Target& Shown() const { return final_.framebuffer ? final_ : scene_; }

    std::array<Program, kMeshPrograms> meshPrograms_{};  // by pipeline × 2 + textured
    Program particles_, ui_;
    std::array<Program, 2> spritePrograms_{};  // plain, textured
    std::vector<Mesh> meshes_;              // by id − 1
    std::vector<Texture> textures_;         // by id − 1
    uint32_t whiteTexture_ = 0;
    uint32_t repeatSampler_ = 0, clampSampler_ = 0;  // trilinear, for mipmapped textures
    uint32_t uiSampler_ = 0;                         // bilinear from the base level, clamped: the canvas
    uint32_t spriteVao_ = 0, spriteBuffer_ = 0;
    uint32_t instanceBuffer_ = 0;
    uint32_t particleVao_ = 0, particleCorners_ = 0, particleIndices_ = 0, particleBuffer_ = 0;
    uint32_t uiVao_ = 0, uiVertices_ = 0, uiIndices_ = 0;
    Target scene_;  // the 3D pass, unless it draws straight into the window
    Target final_;  // without a window to draw into, the scaled-up 3D pass under the UI
    bool drawsInWindow_ = false;  // the window's framebuffer has depth and stencil: frames go there
    bool sceneInWindow_ = false;  // this frame's 3D pass is drawn straight into the window
    int outputWidth_ = 0, outputHeight_ = 0;
    bool keepFrames_ = false;
    std::unique_ptr<Image> kept_;  // the last finished frame drawn into the window, while frames are kept
    FrameUniforms uniforms_;
    int outlineLayer_ = 0;
    bool scenePassOpen_ = false;
    bool hasFrame_ = false;
};

}  // namespace Engine
