// PolyLocator: nearest-polygon look-ups over copied polygon bounds. Candidates are gathered in
// Detour's order (tiles row by row, then polygons in tile order) and measured by Detour's own
// closestPointOnPoly, so the answer is Detour's; what it skips is only what cannot win.
#include "engine/nav/internal/PolyLocator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <DetourCommon.h>

namespace Engine::NavInternal {

namespace {
/// Bounds are widened by this much before a candidate is ruled out, so float rounding in the
/// distance Detour computes can never make a skipped polygon the winner.
constexpr float kSlack = 1e-3f;

/// How far `p` lies outside the widened box on each axis (0 inside).
void Gaps(const float* p, const float* min, const float* max, float* gap) {
    for (int k = 0; k < 3; ++k) gap[k] = std::max({0.0f, min[k] - kSlack - p[k], p[k] - max[k] - kSlack});
}

/// Squared flat distance from `p` to the segment a-b (only a bound is drawn from it).
float SegmentDistanceSqr2D(const float* p, const float* a, const float* b) {
    const float abx = b[0] - a[0], abz = b[2] - a[2], apx = p[0] - a[0], apz = p[2] - a[2];
    const float length = abx * abx + abz * abz;
    const float t = length > 0 ? std::clamp((abx * apx + abz * apz) / length, 0.0f, 1.0f) : 0.0f;
    const float dx = apx - t * abx, dz = apz - t * abz;
    return dx * dx + dz * dz;
}

/// The polygon's corners as Detour copies them for its inside test.
int Corners(const dtMeshTile& tile, const dtPoly& poly, float* verts) {
    for (int i = 0; i < poly.vertCount; ++i) dtVcopy(&verts[i * 3], &tile.verts[poly.verts[i] * 3]);
    return poly.vertCount;
}
}  // namespace

void PolyLocator::Build(const dtNavMesh& mesh, const dtQueryFilter& filter) {
    mesh_ = nullptr;
    tileFirst_.assign(1, 0);
    bounds_.clear();
    usable_.clear();
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        const int count = tile && tile->header ? tile->header->polyCount : 0;
        if (count && tile->bvTree) return;  // Detour would walk the tree in its own order
        for (int i = 0; i < count; ++i) {
            const dtPoly& p = tile->polys[i];
            Bounds b;
            const float* v = &tile->verts[p.verts[0] * 3];
            dtVcopy(b.min, v);
            dtVcopy(b.max, v);
            for (int j = 1; j < p.vertCount; ++j) {
                v = &tile->verts[p.verts[j] * 3];
                dtVmin(b.min, v);
                dtVmax(b.max, v);
            }
            bounds_.push_back(b);
            usable_.push_back(p.getType() == DT_POLYTYPE_GROUND && (p.flags & filter.getIncludeFlags()) &&
                              !(p.flags & filter.getExcludeFlags()));
        }
        tileFirst_.push_back(static_cast<uint32_t>(bounds_.size()));
    }
    BuildGrid(mesh);
    mesh_ = &mesh;
}

void PolyLocator::BuildGrid(const dtNavMesh& mesh) {
    // The tiles of every grid cell in the order Detour's own look-up lists them.
    const dtNavMeshParams& params = *mesh.getParams();
    std::copy(params.orig, params.orig + 3, origin_);
    tileWidth_ = params.tileWidth;
    tileHeight_ = params.tileHeight;
    gridMin_[0] = gridMin_[1] = 0;
    gridSize_[0] = gridSize_[1] = 0;
    bool any = false;
    int lo[2] = {0, 0}, hi[2] = {-1, -1};
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        if (!tile || !tile->header) continue;
        const int at[2] = {tile->header->x, tile->header->y};
        for (int k = 0; k < 2; ++k) {
            lo[k] = any ? std::min(lo[k], at[k]) : at[k];
            hi[k] = any ? std::max(hi[k], at[k]) : at[k];
        }
        any = true;
    }
    cellFirst_.assign(1, 0);
    cellTiles_.clear();
    if (!any) return;
    for (int k = 0; k < 2; ++k) gridMin_[k] = lo[k], gridSize_[k] = hi[k] - lo[k] + 1;
    constexpr int kMaxLayers = 32;
    const dtMeshTile* layers[kMaxLayers];
    for (int y = lo[1]; y <= hi[1]; ++y)
        for (int x = lo[0]; x <= hi[0]; ++x) {
            const int count = mesh.getTilesAt(x, y, layers, kMaxLayers);
            for (int l = 0; l < count; ++l) {
                const dtMeshTile* tile = layers[l];
                const dtPolyRef base = mesh.getPolyRefBase(tile);
                cellTiles_.push_back({tile, base, tileFirst_[mesh.decodePolyIdTile(base)]});
            }
            cellFirst_.push_back(static_cast<uint32_t>(cellTiles_.size()));
        }
}

dtPolyRef PolyLocator::Nearest(const dtNavMeshQuery& query, const float* center, const float* halfExtents,
                               float* nearest, bool* over) const {
    // Detour keeps the first candidate with the smallest distance, where a polygon right below
    // or above within the climb counts 0. The polygons the point is over are measured first;
    // their best distance then rules out, by bounds alone, the others that cannot beat it.
    Collect(center, halfExtents);
    float bound = FLT_MAX;
    for (Candidate& c : candidates_) {
        float gap[3], verts[DT_VERTS_PER_POLYGON * 3];
        Gaps(center, bounds_[c.index].min, bounds_[c.index].max, gap);
        if (gap[0] > 0 || gap[2] > 0) continue;
        const int n = Corners(*c.tile, *c.poly, verts);
        if (!dtPointInPolygon(center, verts, n)) continue;
        Measure(query, center, c);
        bound = std::min(bound, c.distance);
    }
    const float limit = bound * 1.001f + 1e-5f;
    dtPolyRef bestRef = 0;
    float bestDistance = FLT_MAX;
    for (Candidate& c : candidates_) {
        if (!c.measured) {
            if (LowerBound(center, c) > limit) continue;
            Measure(query, center, c);
        }
        if (c.distance < bestDistance) {
            dtVcopy(nearest, c.closest);
            if (over) *over = c.over;
            bestDistance = c.distance;
            bestRef = c.ref;
        }
    }
    return bestRef;
}

void PolyLocator::Collect(const float* center, const float* halfExtents) const {
    candidates_.clear();
    float qmin[3], qmax[3];
    dtVsub(qmin, center, halfExtents);
    dtVadd(qmax, center, halfExtents);
    // Detour's tile coordinates of the box corners, then the cells of the grid between them.
    auto cellX = [&](const float* p) { return static_cast<int>(std::floor((p[0] - origin_[0]) / tileWidth_)); };
    auto cellY = [&](const float* p) { return static_cast<int>(std::floor((p[2] - origin_[2]) / tileHeight_)); };
    const int minX = std::max(cellX(qmin), gridMin_[0]), maxX = std::min(cellX(qmax), gridMin_[0] + gridSize_[0] - 1);
    const int minY = std::max(cellY(qmin), gridMin_[1]), maxY = std::min(cellY(qmax), gridMin_[1] + gridSize_[1] - 1);
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x) {
            const int cell = (y - gridMin_[1]) * gridSize_[0] + (x - gridMin_[0]);
            for (uint32_t c = cellFirst_[cell]; c < cellFirst_[cell + 1]; ++c) {
                const CellTile& t = cellTiles_[c];
                for (int i = 0; i < t.tile->header->polyCount; ++i) {
                    const uint32_t k = t.first + static_cast<uint32_t>(i);
                    if (!usable_[k] || !dtOverlapBounds(qmin, qmax, bounds_[k].min, bounds_[k].max)) continue;
                    candidates_.push_back({t.base | static_cast<dtPolyRef>(i), t.tile, &t.tile->polys[i], k, false, false, 0, {}});
                }
            }
        }
}

void PolyLocator::Measure(const dtNavMeshQuery& query, const float* center, Candidate& c) {
    // Detour's own measure: the height gap beyond the climb when over the polygon, else the
    // straight distance to its nearest edge point.
    float diff[3];
    query.closestPointOnPoly(c.ref, center, c.closest, &c.over);
    dtVsub(diff, center, c.closest);
    if (c.over) {
        const float d = dtAbs(diff[1]) - c.tile->header->walkableClimb;
        c.distance = d > 0 ? d * d : 0;
    } else {
        c.distance = dtVlenSqr(diff);
    }
    c.measured = true;
}

float PolyLocator::LowerBound(const float* center, const Candidate& c) const {
    // The point is not over this polygon: its distance is at least the height gap and the
    // flat distance to the polygon (to an edge when the point lies inside the bounds).
    float gap[3];
    Gaps(center, bounds_[c.index].min, bounds_[c.index].max, gap);
    float flat = std::sqrt(gap[0] * gap[0] + gap[2] * gap[2]);
    if (flat == 0) {
        float verts[DT_VERTS_PER_POLYGON * 3];
        const int n = Corners(*c.tile, *c.poly, verts);
        float edge = FLT_MAX;
        for (int i = 0, j = n - 1; i < n; j = i++)
            edge = std::min(edge, SegmentDistanceSqr2D(center, &verts[j * 3], &verts[i * 3]));
        flat = std::max(0.0f, std::sqrt(edge) - kSlack);
    }
    return flat * flat + gap[1] * gap[1];
}

}  // namespace Engine::NavInternal
