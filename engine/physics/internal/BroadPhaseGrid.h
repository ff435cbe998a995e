// BroadPhaseGrid: a uniform grid over the ground plane (x, z). Cells fold onto a fixed table of
// buckets (cell index modulo the table size), so the world needs no declared bounds; far-apart
// cells that share a bucket only cost an extra bounds test. Heights are left to the bounds tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/math/Geometry.h"

namespace Engine::internal {

/// Buckets of entry ids keyed by grid cell.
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
    };

    explicit BroadPhaseGrid(float cellSize);

    float CellSize() const { return cellSize_; }
    /// The cells `b` covers.
    CellRange RangeOf(const Bounds& b) const;
    void Insert(uint32_t id, const CellRange& range);
    void Remove(uint32_t id, const CellRange& range);
    /// Appends the ids of every bucket that covers `range`; an id may appear more than once.
    void Gather(const CellRange& range, std::vector<uint32_t>& out) const;

    /// Walks the cells crossed by `origin + direction × t`, t in [t0, t1] (finite), nearest
    /// first, calling `visit(bucket, tEnter)`; `visit` returns false to stop the walk.
    template <class Visit>
    void WalkRay(Vec3 origin, Vec3 direction, float t0, float t1, Visit&& visit) const;

private:
    int32_t CellOf(float v) const;
    const std::vector<uint32_t>& Bucket(int32_t x, int32_t z) const {
        return buckets_[size_t(x & (kBucketsPerAxis - 1)) + size_t(z & (kBucketsPerAxis - 1)) * kBucketsPerAxis];
    }
    std::vector<uint32_t>& Bucket(int32_t x, int32_t z) {
        return buckets_[size_t(x & (kBucketsPerAxis - 1)) + size_t(z & (kBucketsPerAxis - 1)) * kBucketsPerAxis];
    }
    template <class F>
    static void ForEachCell(const CellRange& r, F&& f);

    float cellSize_;
    float inverseCellSize_;
    std::vector<std::vector<uint32_t>> buckets_;
};

template <class F>
void BroadPhaseGrid::ForEachCell(const CellRange& r, F&& f) {
    // A range wider than the table would visit buckets twice: walk each bucket once instead.
    int32_t x1 = std::min(r.x1, r.x0 + kBucketsPerAxis - 1), z1 = std::min(r.z1, r.z0 + kBucketsPerAxis - 1);
    for (int32_t z = r.z0; z <= z1; ++z)
        for (int32_t x = r.x0; x <= x1; ++x) f(x, z);
}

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
        if (!visit(Bucket(x, z), tEnter)) return;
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
