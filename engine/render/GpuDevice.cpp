// GpuDevice: the counting half of every submission; the device-specific half is Do*().
#include "engine/render/GpuDevice.h"

#include "engine/render/Image.h"

namespace Engine {

GpuMeshId GpuDevice::CreateMesh(const MeshData& mesh) {
    ++counters_.calls;
    // One write for the vertices and one for the indices.
    counters_.bufferUploads += 2;
    counters_.uploadedBytes += mesh.vertices.size() * sizeof(MeshVertex) + mesh.indices.size() * sizeof(uint32_t);
    GpuMeshId id = DoCreateMesh(mesh);
    // The table is indexed by id and starts with a zero for id 0. If the first id is 3, it grows
    // from 1 entry to 4 and the skipped ones count no triangles.
    if (meshTriangles_.size() <= id) meshTriangles_.resize(id + 1, 0);
    meshTriangles_[id] = mesh.TriangleCount();
    return id;
}

GpuTextureId GpuDevice::CreateTexture(const Image& image, bool mipmapped) {
    ++counters_.calls;
    ++counters_.textureUploads;
    // Counts the given pixels alone; smaller mipmap levels add nothing.
    counters_.uploadedBytes += image.pixels.size();
    return DoCreateTexture(image, mipmapped);
}

void GpuDevice::UpdateTexture(GpuTextureId id, const Image& image) {
    ++counters_.calls;
    ++counters_.textureUploads;
    counters_.uploadedBytes += image.pixels.size();
    DoUpdateTexture(id, image);
}

void GpuDevice::DestroyTexture(GpuTextureId id) {
    ++counters_.calls;
    DoDestroyTexture(id);
}

void GpuDevice::BeginFrame(const FrameTargets& targets, Rgba clear) {
    ++counters_.calls;
    DoBeginFrame(targets, clear);
}

void GpuDevice::SetFrameUniforms(const FrameUniforms& uniforms) {
    ++counters_.calls;
    DoSetFrameUniforms(uniforms);
}

void GpuDevice::SetOutlineLayer(int layer) {
    ++counters_.calls;
    // Clamps instead of rejecting: with 4 layers, -1 becomes 0 and 7 becomes 3.
    DoSetOutlineLayer(layer < 0 ? 0 : layer >= kOutlineLayers ? kOutlineLayers - 1 : layer);
}

void GpuDevice::DrawMeshes(const MeshDrawState& state, GpuMeshId mesh, const InstanceData* instances, size_t count) {
    // An empty batch leaves the counters untouched and never reaches the device, so DoDrawMeshes
    // gets at least one instance.
    if (count == 0) return;
    ++counters_.calls;
    ++counters_.drawCalls;
    ++counters_.bufferUploads;
    counters_.uploadedBytes += count * sizeof(InstanceData);
    counters_.instances += count;
    // An id beyond the table counts as zero triangles, though the draw is still passed on. 500
    // instances of a 12-triangle mesh add 6000.
    counters_.triangles += static_cast<uint64_t>(mesh < meshTriangles_.size() ? meshTriangles_[mesh] : 0) * count;
    DoDrawMeshes(state, mesh, instances, count);
}

void GpuDevice::DrawSprites(GpuTextureId texture, const SpriteInstance* sprites, size_t count, SpriteShape shape) {
    if (count == 0) return;
    ++counters_.calls;
    ++counters_.drawCalls;
    ++counters_.bufferUploads;
    counters_.uploadedBytes += count * sizeof(SpriteInstance);
    counters_.instances += count;
    // A sprite is a quad of two triangles.
    counters_.triangles += 2 * count;
    DoDrawSprites(texture, sprites, count, shape);
}

void GpuDevice::DrawParticles(ParticleBlend blend, const ParticleInstance* particles, size_t count) {
    if (count == 0) return;
    ++counters_.calls;
    ++counters_.drawCalls;
    ++counters_.bufferUploads;
    counters_.uploadedBytes += count * sizeof(ParticleInstance);
    counters_.instances += count;
    counters_.triangles += 2 * count;
    DoDrawParticles(blend, particles, count);
}

void GpuDevice::BeginUi(const UiDrawList& list) {
    ++counters_.calls;
    // An empty list counts no uploads, yet DoBeginUi still runs, because the 3D pass ends there
    // whether or not there is UI.
    if (!list.indices.empty()) {
        counters_.bufferUploads += 2;
        // The whole list is counted here, so DrawUi adds draws and triangles but no uploads.
        counters_.uploadedBytes += list.vertices.size() * sizeof(UiVertex) + list.indices.size() * sizeof(uint32_t);
    }
    DoBeginUi(list);
}

void GpuDevice::DrawUi(const UiDrawCommand& command, GpuTextureId texture) {
    if (command.indexCount == 0) return;
    ++counters_.calls;
    ++counters_.drawCalls;
    // Three indices make one triangle, so a quad of 6 adds 2.
    counters_.triangles += command.indexCount / 3;
    DoDrawUi(command, texture);
}

void GpuDevice::EndFrame() {
    // Nothing resets the counters between frames; the cost of one frame is the difference between
    // two readings of Counters().
    ++counters_.calls;
    DoEndFrame();
}

}  // namespace Engine
