// RecordingDevice: the draw log (content copies only while logging, so benchmarks stay lean).
#include "engine/render/RecordingDevice.h"

namespace Engine {

// Turns each submission into a RecordedDraw and appends it to draws_ in the order of submission.
// Instance data is copied because the pointers belong to the caller, which may clear and refill
// its buffers before the log is read. Without keepLog_ each draw method returns before it copies
// anything. Mesh draws also store outlineLayer_, which holds whatever DoSetOutlineLayer set last;
// DoBeginFrame resets it and empties the log.
void RecordingDevice::DoDrawMeshes(const MeshDrawState& state, GpuMeshId mesh, const InstanceData* instances, size_t count) {
    if (!keepLog_) return;
    RecordedDraw d;
    d.kind = RecordedDraw::Kind::Meshes;
    d.pipeline = state.pipeline;
    d.state = state;
    d.texture = state.texture;
    d.mesh = mesh;
    d.outlineLayer = outlineLayer_;
    d.count = count;
    d.instances.assign(instances, instances + count);
    draws_.push_back(std::move(d));
}

void RecordingDevice::DoDrawParticles(ParticleBlend blend, const ParticleInstance* particles, size_t count) {
    if (!keepLog_) return;
    RecordedDraw d;
    d.kind = RecordedDraw::Kind::Particles;
    d.blend = blend;
    d.count = count;
    d.particles.assign(particles, particles + count);
    draws_.push_back(std::move(d));
}

void RecordingDevice::DoDrawSprites(GpuTextureId texture, const SpriteInstance* sprites, size_t count, SpriteShape shape) {
    if (!keepLog_) return;
    RecordedDraw d;
    d.kind = RecordedDraw::Kind::Sprites;
    d.shape = shape;
    d.texture = texture;
    d.count = count;
    d.sprites.assign(sprites, sprites + count);
    draws_.push_back(std::move(d));
}

void RecordingDevice::DoDrawUi(const UiDrawCommand& command, GpuTextureId texture) {
    if (!keepLog_) return;
    RecordedDraw d;
    d.kind = RecordedDraw::Kind::Ui;
    d.texture = texture;
    // For UI draws the count is in indices, and no vertices are kept.
    d.count = command.indexCount;
    draws_.push_back(std::move(d));
}

}  // namespace Engine
