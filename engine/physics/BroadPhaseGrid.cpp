// BroadPhaseGrid: cell ranges, bucket edits and the block scans of overlap and ray queries.
// The scans test all eight places of a block in one loop the compiler turns into vector steps,
// then keep the ids that passed without a branch, since which entries pass is unpredictable.
#include "engine/physics/internal/BroadPhaseGrid.h"

#include <utility>

namespace Engine::internal {
namespace {

using Block = BroadPhaseGrid::Block;

// Where the entry `id` sits in `bucket`, as block * kSize + place, or -1.
int64_t Find(const BroadPhaseGrid::Bucket& bucket, uint32_t id) {
    for (size_t b = 0; b < bucket.blocks.size(); ++b) {
        const Block& block = bucket.blocks[b];
        for (int k = 0, used = bucket.UsedIn(b); k < used; ++k)
            if (block.id[k] == id) return int64_t(b * Block::kSize) + k;
    }
    return -1;
}

void WriteBounds(Block& block, int k, const Bounds& bounds) {
    block.minX[k] = bounds.min.x;
    block.minZ[k] = bounds.min.z;
    block.maxX[k] = bounds.max.x;
    block.maxZ[k] = bounds.max.z;
}

void Clear(Block& block, int k) {
    block.minX[k] = block.minZ[k] = block.maxX[k] = block.maxZ[k] = 0;
    block.x0[k] = block.z0[k] = 0;
    block.id[k] = 0;
}

// Writes at `slot` the ids of the first `used` places whose flag is set.
uint32_t* KeepPassed(const Block& block, const uint32_t (&passed)[Block::kSize], int used, uint32_t* slot) {
    for (int k = 0; k < used; ++k) {
        *slot = block.id[k];
        slot += passed[k];
    }
    return slot;
}

// An overlap query's ground-plane bounds and the low 16 bits of its first cell, as plain
// values for the block scan.
struct QueryBox {
    float minX, minZ, maxX, maxZ;
    int16_t x0, z0;
};

// Writes at `slot` the ids of the block's first `used` entries that meet `box` and whose first
// cell shared with it lies `dx`, `dz` cells past the query's first cell: no duplicates, and
// entries of far cells folded onto this bucket fail the bounds test. Cells are compared as
// 16-bit offsets from the query's first cell, eight at a time.
uint32_t* KeepOverlapping(const Block& block, int used, QueryBox box, int16_t dx, int16_t dz, uint32_t* slot) {
    uint32_t passed[Block::kSize];  // 32-bit flags: bools would keep the loop from vectorising
#pragma GCC unroll 1  // unrolled first, the loop would no longer be vectorised
    for (int k = 0; k < Block::kSize; ++k) {
        int16_t ex = int16_t(uint16_t(block.x0[k]) - uint16_t(box.x0)), ez = int16_t(uint16_t(block.z0[k]) - uint16_t(box.z0));
        uint32_t first = uint32_t(std::max<int16_t>(ex, 0) == dx) & uint32_t(std::max<int16_t>(ez, 0) == dz);
        passed[k] = first & uint32_t(block.minX[k] <= box.maxX) & uint32_t(block.maxX[k] >= box.minX) &
                    uint32_t(block.minZ[k] <= box.maxZ) & uint32_t(block.maxZ[k] >= box.minZ);
    }
    return KeepPassed(block, passed, used, slot);
}

}  // namespace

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
    ForEachCell(range, [&](int32_t x, int32_t z) {
        Bucket& bucket = buckets_[BucketIndex(x, z)];
        if (bucket.count == bucket.blocks.size() * Block::kSize) bucket.blocks.emplace_back();
        Block& block = bucket.blocks[bucket.count / Block::kSize];
        int k = int(bucket.count % Block::kSize);
        WriteBounds(block, k, bounds);
        block.x0[k] = int16_t(range.x0);
        block.z0[k] = int16_t(range.z0);
        block.id[k] = id;
        ++bucket.count;
    });
}

void BroadPhaseGrid::Remove(uint32_t id, const CellRange& range) {
    ForEachCell(range, [&](int32_t x, int32_t z) {
        Bucket& bucket = buckets_[BucketIndex(x, z)];
        int64_t at = Find(bucket, id);
        if (at < 0) return;
        // The last entry fills the hole, as a vector's swap-and-pop would.
        uint32_t last = bucket.count - 1;
        Block& to = bucket.blocks[size_t(at) / Block::kSize];
        Block& from = bucket.blocks[last / Block::kSize];
        int k = int(at % Block::kSize), l = int(last % Block::kSize);
        to.minX[k] = from.minX[l];
        to.minZ[k] = from.minZ[l];
        to.maxX[k] = from.maxX[l];
        to.maxZ[k] = from.maxZ[l];
        to.x0[k] = from.x0[l];
        to.z0[k] = from.z0[l];
        to.id[k] = from.id[l];
        bucket.count = last;
        if (l == 0)
            bucket.blocks.pop_back();
        else
            Clear(from, l);
    });
}

void BroadPhaseGrid::UpdateBounds(uint32_t id, const CellRange& range, const Bounds& bounds) {
    ForEachCell(range, [&](int32_t x, int32_t z) {
        Bucket& bucket = buckets_[BucketIndex(x, z)];
        int64_t at = Find(bucket, id);
        if (at >= 0) WriteBounds(bucket.blocks[size_t(at) / Block::kSize], int(at % Block::kSize), bounds);
    });
}

bool BroadPhaseGrid::GatherOverlapping(const Bounds& query, std::vector<uint32_t>& out) const {
    CellRange q = RangeOf(query);
    if (!q.FitsTable()) return false;
    size_t room = 0;
    ForEachCell(q, [&](int32_t x, int32_t z) { room += buckets_[BucketIndex(x, z)].count; });
    size_t start = out.size();
    out.resize(start + room);
    uint32_t* slot = out.data() + start;
    const QueryBox box{query.min.x, query.min.z, query.max.x, query.max.z, int16_t(q.x0), int16_t(q.z0)};
    ForEachCell(q, [&](int32_t x, int32_t z) {
        const Bucket& bucket = buckets_[BucketIndex(x, z)];
        const auto dx = int16_t(x - q.x0), dz = int16_t(z - q.z0);  // below the table size
        for (size_t b = 0; b < bucket.blocks.size(); ++b)
            slot = KeepOverlapping(bucket.blocks[b], bucket.UsedIn(b), box, dx, dz, slot);
    });
    out.resize(size_t(slot - out.data()));
    return true;
}

void BroadPhaseGrid::GatherRayCandidates(const Bucket& bucket, const RaySlab& ray, float maxDistance,
                                         std::vector<uint32_t>& out) {
    out.resize(bucket.count);
    uint32_t* slot = out.data();
    for (size_t b = 0; b < bucket.blocks.size(); ++b) {
        const Block& block = bucket.blocks[b];
        uint32_t passed[Block::kSize];
#pragma GCC unroll 1
        for (int k = 0; k < Block::kSize; ++k) {
            // The slab test of Bounds::IntersectRay over x and z, with its early exits folded
            // into one comparison at the end (the interval only ever narrows).
            float tMin = 0.0f, tMax = maxDistance;
            float x0 = (block.minX[k] - ray.originX) * ray.inverseX, x1 = (block.maxX[k] - ray.originX) * ray.inverseX;
            if (x0 > x1) std::swap(x0, x1);
            tMin = std::max(tMin, x0);
            tMax = std::min(tMax, x1);
            float z0 = (block.minZ[k] - ray.originZ) * ray.inverseZ, z1 = (block.maxZ[k] - ray.originZ) * ray.inverseZ;
            if (z0 > z1) std::swap(z0, z1);
            tMin = std::max(tMin, z0);
            tMax = std::min(tMax, z1);
            passed[k] = uint32_t(tMin <= tMax);
        }
        slot = KeepPassed(block, passed, bucket.UsedIn(b), slot);
    }
    out.resize(size_t(slot - out.data()));
}

}  // namespace Engine::internal
