// BroadPhaseGrid: a uniform grid over the ground plane (x, z). Cells fold onto a fixed table of
// buckets (cell index modulo the table size), so the world needs no declared bounds; far-apart
// cells that share a bucket only cost an extra bounds test. Heights are left to the bounds tests.
// Every bucket entry carries its bounds, so rejecting a candidate reads the bucket and nothing else;
// entries are stored in blocks of eight, field by field, so a bucket scan is a few vector steps.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/math/Geometry.h"

namespace Engine::internal {

/// Buckets of entries keyed by grid cell.
class BroadPhaseGrid {
public:
    /// Buckets per axis of the folded table (a power of two).
    static constexpr int kBucketsPerAxis = 64;

    /// The cells an axis-aligned box covers, inclusive.
    struct CellRange {
        int32_t x0 = 0, z0 = 0, x1 = -1, z1 = -1;
        constexpr bool operator==(const CellRange&) const = default;
        /// Number of cells covered.
        int64_t Count() const { return int64_t(x1 - x0 + 1) * int64_t(z1 - z0 + 1); }
        /// Whether the range fits the table without two cells sharing a bucket.
        bool FitsTable() const { return x1 - x0 < kBucketsPerAxis && z1 - z0 < kBucketsPerAxis; }
    };
    /// A ray made ready for testing many entries: its reciprocal direction is worked out once.
    /// Entries have no height limits, so only x and z take part.
    struct RaySlab {
        float originX, originZ, inverseX, inverseZ;
        RaySlab(Vec3 origin, Vec3 direction)
            : originX(origin.x), originZ(origin.z), inverseX(InverseOf(direction.x)), inverseZ(InverseOf(direction.z)) {}

    private:
        // A direction (almost) parallel to an axis' faces gets an infinite reciprocal: the slab
        // distances then come out as ±infinity (or NaN exactly on a face, which the min/max
        // steps skip), which is the same as testing whether the origin lies between the faces.
        static float InverseOf(float d) { return std::fabs(d) < 1e-12f ? kInfinity : 1.0f / d; }
    };
    /// Eight entries of a bucket stored field by field, so a scan tests eight entries with the
    /// same instructions and without a branch per entry; three cache lines. Each entry is the
    /// ground-plane bounds of an id and the first cell of its range (low 16 bits: ranges and
    /// queries are narrower than the table, so that is enough to place the cell relative to a query).
    struct alignas(64) Block {
        static constexpr int kSize = 8;
        float minX[kSize] = {}, minZ[kSize] = {}, maxX[kSize] = {}, maxZ[kSize] = {};
        int16_t x0[kSize] = {}, z0[kSize] = {};
        uint32_t id[kSize] = {};
    };
    static_assert(sizeof(Block) == 192, "a block must stay three cache lines");
    /// The entries of one bucket: the first `count` places of its blocks (the rest is unused).
    struct Bucket {
        std::vector<Block> blocks;
        uint32_t count = 0;
        /// How many places of block `b` hold entries.
        int UsedIn(size_t b) const { return int(std::min<size_t>(Block::kSize, count - b * Block::kSize)); }
    };

    explicit BroadPhaseGrid(float cellSize);

    /// The cells `b` covers.
    CellRange RangeOf(const Bounds& b) const;
    /// Adds `id` to every cell of `range` (which must fit the table).
    void Insert(uint32_t id, const CellRange& range, const Bounds& bounds);
    void Remove(uint32_t id, const CellRange& range);
    /// New bounds for an entry whose cell range stays `range`.
    void UpdateBounds(uint32_t id, const CellRange& range, const Bounds& bounds);

    /// Appends to `out` the id of every entry whose bounds meet `query`, once each; false (and
    /// nothing appended) when the query is too wide for the table and the caller must scan instead.
    bool GatherOverlapping(const Bounds& query, std::vector<uint32_t>& out) const;
    /// Walks the cells crossed by `origin + direction × t`, t in [t0, t1] (finite), nearest
    /// first, calling `visit(bucket, tEnter)`; `visit` returns false to stop the walk. An entry
    /// that spans several cells is met once per cell.
    template <class Visit>
    void WalkRay(Vec3 origin, Vec3 direction, float t0, float t1, Visit&& visit) const;
    /// Writes to `out` (replacing its contents) the ids of the bucket's entries whose ground-plane
    /// bounds the ray meets within [0, maxDistance].
    static void GatherRayCandidates(const Bucket& bucket, const RaySlab& ray, float maxDistance, std::vector<uint32_t>& out);

private:
    int32_t CellOf(float v) const;
    size_t BucketIndex(int32_t x, int32_t z) const {
        return size_t(x & (kBucketsPerAxis - 1)) + size_t(z & (kBucketsPerAxis - 1)) * kBucketsPerAxis;
    }
    template <class F>
    static void ForEachCell(const CellRange& r, F&& f) {
        for (int32_t z = r.z0; z <= r.z1; ++z)
            for (int32_t x = r.x0; x <= r.x1; ++x) f(x, z);
    }

    float cellSize_;
    float inverseCellSize_;
    std::vector<Bucket> buckets_;
};

template <class Visit>
void BroadPhaseGrid::WalkRay(Vec3 origin, Vec3 direction, float t0, float t1, Visit&& visit) const {
    Vec3 p = origin + direction * t0;
    int32_t x = CellOf(p.x), z = CellOf(p.z);
    auto axisSetup = [&](float pos, float dir, int32_t cell, int32_t& step, float& tNext, float& tDelta) {
        if (std::fabs(dir) < 1e-12f) {
            step = 0;
            tNext = tDelta = kInfinity;
            return;
        }
        step = dir > 0 ? 1 : -1;
        float boundary = float(cell + (dir > 0 ? 1 : 0)) * cellSize_;
        tNext = t0 + std::max(0.0f, (boundary - pos) / dir);
        tDelta = cellSize_ / std::fabs(dir);
    };
    int32_t stepX, stepZ;
    float tNextX, tNextZ, tDeltaX, tDeltaZ;
    axisSetup(p.x, direction.x, x, stepX, tNextX, tDeltaX);
    axisSetup(p.z, direction.z, z, stepZ, tNextZ, tDeltaZ);
    // Cells crossed: at most the segment's length in cells per axis, plus the first; the cap
    // guards against float round-off ever stalling the walk.
    float span = (t1 - t0) * inverseCellSize_;
    int64_t budget = int64_t(span * (std::fabs(direction.x) + std::fabs(direction.z))) + 4;
    float tEnter = t0;
    while (budget-- > 0) {
        if (!visit(buckets_[BucketIndex(x, z)], tEnter)) return;
        if (tNextX < tNextZ) {
            if (tNextX > t1) return;
            x += stepX;
            tEnter = tNextX;
            tNextX += tDeltaX;
        } else {
            if (tNextZ > t1) return;
            z += stepZ;
            tEnter = tNextZ;
            tNextZ += tDeltaZ;
        }
    }
}

}  // namespace Engine::internal
