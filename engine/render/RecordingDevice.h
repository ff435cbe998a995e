// RecordingDevice: a GpuDevice without a driver. It counts like the GL device and, when asked,
// keeps the content of every draw of the last frame so tests can read what was submitted.
#pragma once

#include <vector>

#include "engine/render/GpuDevice.h"

namespace Engine {

/// One draw call as submitted.
struct RecordedDraw {
    enum class Kind { Meshes, Sprites, Particles, Ui } kind = Kind::Meshes;
    Pipeline pipeline = Pipeline::Lit;         ///< of mesh draws (also in `state`)
    MeshDrawState state;                       ///< of mesh draws
    SpriteShape shape = SpriteShape::Quad;     ///< of sprite draws
    ParticleBlend blend = ParticleBlend::Alpha;
    GpuMeshId mesh = 0;
    GpuTextureId texture = 0;
    int outlineLayer = 0;                      ///< hull draws: the rim layer in force
    size_t count = 0;                          ///< instances, particles or indices
    std::vector<InstanceData> instances;       ///< kept only while logging
    std::vector<ParticleInstance> particles;   ///< kept only while logging
    std::vector<SpriteInstance> sprites;       ///< kept only while logging
};

/// Counts submissions; keeps the last frame's draws when `keepLog` is set.
class RecordingDevice : public GpuDevice {
public:
    explicit RecordingDevice(bool keepLog = false) : keepLog_(keepLog) {}

    const char* Name() const override { return "recording"; }
    bool CanReadBack() const override { return false; }
    bool ReadFrame(Image&) override { return false; }

    /// Draws of the frame in progress or the last one finished.
    const std::vector<RecordedDraw>& Draws() const { return draws_; }
    /// Frame uniforms last set.
    const FrameUniforms& Uniforms() const { return uniforms_; }
    /// Targets of the last frame.
    const FrameTargets& Targets() const { return targets_; }
    /// Number of live textures.
    size_t LiveTextures() const { return liveTextures_; }
    /// Number of textures made with mipmaps (live or not).
    size_t MipmappedTexturesMade() const { return mipmappedTextures_; }
    void SetKeepLog(bool keep) { keepLog_ = keep; }

protected:
    GpuMeshId DoCreateMesh(const MeshData&) override { return ++lastMesh_; }
    GpuTextureId DoCreateTexture(const Image&, bool mipmapped) override {
        ++liveTextures_;
        if (mipmapped) ++mipmappedTextures_;
        return ++lastTexture_;
    }
    void DoUpdateTexture(GpuTextureId, const Image&) override {}
    void DoDestroyTexture(GpuTextureId) override { --liveTextures_; }
    void DoBeginFrame(const FrameTargets& targets, Rgba) override {
        targets_ = targets;
        draws_.clear();
        outlineLayer_ = 0;
    }
    void DoSetFrameUniforms(const FrameUniforms& u) override { uniforms_ = u; }
    void DoSetOutlineLayer(int layer) override { outlineLayer_ = layer; }
    void DoDrawMeshes(const MeshDrawState& state, GpuMeshId mesh, const InstanceData* instances, size_t count) override;
    void DoDrawSprites(GpuTextureId texture, const SpriteInstance* sprites, size_t count, SpriteShape shape) override;
    void DoDrawParticles(ParticleBlend blend, const ParticleInstance* particles, size_t count) override;
    void DoBeginUi(const UiDrawList&) override {}
    void DoDrawUi(const UiDrawCommand& command, GpuTextureId texture) override;
    void DoEndFrame() override {}

private:
    bool keepLog_;
    GpuMeshId lastMesh_ = 0;
    GpuTextureId lastTexture_ = 0;
    size_t liveTextures_ = 0;
    int outlineLayer_ = 0;
    size_t mipmappedTextures_ = 0;
    FrameTargets targets_;
    FrameUniforms uniforms_;
    std::vector<RecordedDraw> draws_;
};

}  // namespace Engine
