// BroadPhaseGrid: cell ranges and bucket edits.
#include "engine/physics/internal/BroadPhaseGrid.h"

namespace Engine::internal {

BroadPhaseGrid::BroadPhaseGrid(float cellSize)
    : cellSize_(cellSize), inverseCellSize_(1.0f / cellSize), buckets_(size_t(kBucketsPerAxis) * kBucketsPerAxis) {}

int32_t BroadPhaseGrid::CellOf(float v) const {
    // Clamped so that far-off or infinite coordinates still give a valid cell.
    float c = std::floor(v * inverseCellSize_);
    if (std::isnan(c)) c = 0;
    return int32_t(std::clamp(c, -1.0e8f, 1.0e8f));
}

BroadPhaseGrid::CellRange BroadPhaseGrid::RangeOf(const Bounds& b) const {
    return {CellOf(b.min.x), CellOf(b.min.z), CellOf(b.max.x), CellOf(b.max.z)};
}

void BroadPhaseGrid::Insert(uint32_t id, const CellRange& range, const Bounds& bounds) {
    Entry e{bounds.min.x, bounds.min.z, bounds.max.x, bounds.max.z, id, int16_t(range.x0), int16_t(range.z0)};
    ForEachCell(range, [&](int32_t x, int32_t z) { buckets_[BucketIndex(x, z)].push_back(e); });
}

void BroadPhaseGrid::Remove(uint32_t id, const CellRange& range) {
    ForEachCell(range, [&](int32_t x, int32_t z) {
        auto& bucket = buckets_[BucketIndex(x, z)];
        auto it = std::find_if(bucket.begin(), bucket.end(), [&](const Entry& e) { return e.id == id; });
        if (it != bucket.end()) {
            *it = bucket.back();
            bucket.pop_back();
        }
    });
}

void BroadPhaseGrid::UpdateBounds(uint32_t id, const CellRange& range, const Bounds& bounds) {
    ForEachCell(range, [&](int32_t x, int32_t z) {
        for (Entry& e : buckets_[BucketIndex(x, z)])
            if (e.id == id) {
                e.minX = bounds.min.x;
                e.minZ = bounds.min.z;
                e.maxX = bounds.max.x;
                e.maxZ = bounds.max.z;
            }
    });
}

bool BroadPhaseGrid::GatherOverlapping(const Bounds& query, std::vector<uint32_t>& out) const {
    CellRange q = RangeOf(query);
    if (!q.FitsTable()) return false;
    ForEachCell(q, [&](int32_t x, int32_t z) {
        const auto& bucket = buckets_[BucketIndex(x, z)];
        size_t n = out.size();
        out.resize(n + bucket.size());
        uint32_t* slot = out.data() + n;
        for (const Entry& e : bucket) {
            // Report an entry only from the first cell it shares with the query: no duplicates,
            // and entries of far cells folded onto this bucket fail the bounds test. Written
            // without branches, since which entries pass is unpredictable.
            int32_t x0 = q.x0 + int16_t(uint16_t(e.x0) - uint16_t(q.x0));
            int32_t z0 = q.z0 + int16_t(uint16_t(e.z0) - uint16_t(q.z0));
            bool take = (std::max(x0, q.x0) == x) & (std::max(z0, q.z0) == z) & e.Meets(query);
            *slot = e.id;
            slot += take;
        }
        out.resize(size_t(slot - out.data()));
    });
    return true;
}

}  // namespace Engine::internal
