// BroadPhaseGrid: cell ranges and bucket edits.
#include "engine/physics/internal/BroadPhaseGrid.h"

namespace Engine::internal {

BroadPhaseGrid::BroadPhaseGrid(float cellSize)
    : cellSize_(cellSize), inverseCellSize_(1.0f / cellSize), buckets_(size_t(kBucketsPerAxis) * kBucketsPerAxis) {}

int32_t BroadPhaseGrid::CellOf(float v) const {
    // Clamped so that far-off or infinite coordinates still give a valid cell.
    float c = std::floor(v * inverseCellSize_);
    return int32_t(std::clamp(c, -1.0e8f, 1.0e8f));
}

BroadPhaseGrid::CellRange BroadPhaseGrid::RangeOf(const Bounds& b) const {
    return {CellOf(b.min.x), CellOf(b.min.z), CellOf(b.max.x), CellOf(b.max.z)};
}

void BroadPhaseGrid::Insert(uint32_t id, const CellRange& range) {
    ForEachCell(range, [&](int32_t x, int32_t z) { Bucket(x, z).push_back(id); });
}

void BroadPhaseGrid::Remove(uint32_t id, const CellRange& range) {
    ForEachCell(range, [&](int32_t x, int32_t z) {
        auto& bucket = Bucket(x, z);
        auto it = std::find(bucket.begin(), bucket.end(), id);
        if (it != bucket.end()) {
            *it = bucket.back();
            bucket.pop_back();
        }
    });
}

void BroadPhaseGrid::Gather(const CellRange& range, std::vector<uint32_t>& out) const {
    ForEachCell(range, [&](int32_t x, int32_t z) {
        const auto& bucket = Bucket(x, z);
        out.insert(out.end(), bucket.begin(), bucket.end());
    });
}

}  // namespace Engine::internal
