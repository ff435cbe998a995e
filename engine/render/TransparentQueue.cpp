// TransparentQueue: batching by draw state, sorting back to front inside and between batches.
#include "engine/render/internal/TransparentQueue.h"

#include <algorithm>

namespace Engine {

// Adds go through Find, which picks or opens a batch and logs the depth; the caller then appends
// the instance to that batch's own list. Submit ranks the batches, and SubmitBatch copies each
// one's instances in sorted order into a shared scratch vector for the device. Submit leaves the
// queue filled, so Clear has to run before the next frame's adds. Batch objects outlive Clear, and
// used_ tells which of them are live.
void TransparentQueue::Clear() {
    for (size_t i = 0; i < used_; ++i) {
        batches_[i].order.clear();
        batches_[i].meshes.clear();
        batches_[i].spriteList.clear();
    }
    used_ = 0;
    last_ = 0;
}

TransparentQueue::Batch& TransparentQueue::Find(bool sprites, const MeshDrawState& state, GpuMeshId mesh,
                                                GpuTextureId texture, float depth) {
    auto same = [&](const Batch& b) {
        return b.sprites == sprites && (sprites ? b.texture == texture : (b.mesh == mesh && b.state == state));
    };
    size_t found = used_;
    // After Clear both counters are 0, so this bound keeps a leftover batch from matching.
    if (last_ < used_ && same(batches_[last_])) {
        found = last_;
    } else {
        for (size_t i = 0; i < used_; ++i)
            if (same(batches_[i])) {
                found = i;
                break;
            }
    }
    if (found == used_) {
        if (used_ == batches_.size()) batches_.emplace_back();
        Batch& b = batches_[used_++];
        b.sprites = sprites;
        b.state = state;
        b.mesh = mesh;
        b.texture = texture;
        // A reused slot still holds its old value, which the max below would otherwise keep.
        b.farthest = depth;
    }
    last_ = found;
    Batch& b = batches_[found];
    b.farthest = std::max(b.farthest, depth);
    // The index is the slot the caller's push_back fills next, so each Find needs exactly one
    // append to the matching list. Depths 5, 9, 5 give (-5,0), (-9,1), (-5,2), which sort to
    // arrivals 1, 0, 2.
    b.order.push_back({-depth, static_cast<uint32_t>(b.order.size())});
    // The reference holds only until a later Find grows batches_.
    return b;
}

void TransparentQueue::AddMesh(const MeshDrawState& state, GpuMeshId mesh, float depth, const InstanceData& instance) {
    Find(false, state, mesh, 0, depth).meshes.push_back(instance);
}

void TransparentQueue::AddSprite(GpuTextureId texture, float depth, const SpriteInstance& sprite) {
    Find(true, {}, 0, texture, depth).spriteList.push_back(sprite);
}

void TransparentQueue::SubmitBatch(GpuDevice& device, Batch& b, bool instancing) {
    std::sort(b.order.begin(), b.order.end());
    if (b.sprites) {
        sortedSprites_.clear();
        for (const auto& entry : b.order) sortedSprites_.push_back(b.spriteList[entry.second]);
        if (instancing) {
            device.DrawSprites(b.texture, sortedSprites_.data(), sortedSprites_.size());
        } else {
            for (const SpriteInstance& s : sortedSprites_) device.DrawSprites(b.texture, &s, 1);
        }
        return;
    }
    sortedMeshes_.clear();
    for (const auto& entry : b.order) sortedMeshes_.push_back(b.meshes[entry.second]);
    if (instancing) {
        device.DrawMeshes(b.state, b.mesh, sortedMeshes_.data(), sortedMeshes_.size());
    } else {
        for (const InstanceData& i : sortedMeshes_) device.DrawMeshes(b.state, b.mesh, &i, 1);
    }
}

void TransparentQueue::Submit(GpuDevice& device, bool instancing) {
    batchOrder_.clear();
    for (uint32_t i = 0; i < used_; ++i) batchOrder_.push_back(i);
    // Farthest first; batches as far as each other keep the order they were first queued in.
    std::stable_sort(batchOrder_.begin(), batchOrder_.end(),
                     [this](uint32_t a, uint32_t b) { return batches_[a].farthest > batches_[b].farthest; });
    for (uint32_t i : batchOrder_) SubmitBatch(device, batches_[i], instancing);
}

}  // namespace Engine
