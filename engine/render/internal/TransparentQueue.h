// TransparentQueue: the see-through part of a frame — meshes of Alpha and Additive materials and
// world sprites. Instances that are drawn the same way (mesh, shading, blend and texture; sprites
// by texture) share one batch, so they stay one draw; each batch is drawn back to front by depth
// (ties keep the order they came in), and batches go back to front by their farthest instance.
// Exact order between two batches that interleave in depth is the price of drawing each in one call.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/render/GpuDevice.h"

namespace Engine {

/// See-through instances of one frame, batched and sorted.
class TransparentQueue {
public:
    /// Empties the queue; storage is kept for the next frame.
    void Clear();
    /// Queues a mesh instance at `depth` along the camera's forward.
    void AddMesh(const MeshDrawState& state, GpuMeshId mesh, float depth, const InstanceData& instance);
    /// Queues a sprite of `texture` (0: plain white) at `depth`.
    void AddSprite(GpuTextureId texture, float depth, const SpriteInstance& sprite);
    /// Draws everything queued; with `instancing` off, one call per instance in the same order.
    void Submit(GpuDevice& device, bool instancing);
    /// Number of batches queued (each is one draw with instancing).
    size_t BatchCount() const { return used_; }

private:
    struct Batch {
        bool sprites = false;
        MeshDrawState state;
        GpuMeshId mesh = 0;
        GpuTextureId texture = 0;
        float farthest = 0;
        std::vector<std::pair<float, uint32_t>> order;  // (−depth, arrival): ascending is back to front
        std::vector<InstanceData> meshes;
        std::vector<SpriteInstance> spriteList;
    };
    Batch& Find(bool sprites, const MeshDrawState& state, GpuMeshId mesh, GpuTextureId texture, float depth);
    void SubmitBatch(GpuDevice& device, Batch& b, bool instancing);

    std::vector<Batch> batches_;  // the first used_ are this frame's
    size_t used_ = 0;
    size_t last_ = 0;             // batch of the previous add: runs of one kind skip the search
    std::vector<uint32_t> batchOrder_;
    std::vector<InstanceData> sortedMeshes_;
    std::vector<SpriteInstance> sortedSprites_;
};

}  // namespace Engine
