// PolyLocator: nearest-polygon look-ups over copied polygon bounds. Candidates are visited in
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
constexpr float kBoundsSlack = 1e-3f;

/// A distance (squared, Detour's measure) no point of polygon box `b` can come under from `p`.
float LowerBound(const float* p, const float* min, const float* max, float climb) {
    float gap[3];
    for (int k = 0; k < 3; ++k)
        gap[k] = std::max({0.0f, min[k] - kBoundsSlack - p[k], p[k] - max[k] - kBoundsSlack});
    if (gap[0] == 0 && gap[2] == 0) {
        // Possibly right above or below: only the height beyond the climb counts.
        const float h = std::max(0.0f, gap[1] - climb);
        return h * h;
    }
    return gap[0] * gap[0] + gap[1] * gap[1] + gap[2] * gap[2];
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
    mesh_ = &mesh;
}

dtPolyRef PolyLocator::Nearest(const dtNavMeshQuery& query, const float* center, const float* halfExtents,
                               float* nearest) const {
    float qmin[3], qmax[3];
    dtVsub(qmin, center, halfExtents);
    dtVadd(qmax, center, halfExtents);
    int minX, minY, maxX, maxY;
    mesh_->calcTileLoc(qmin, &minX, &minY);
    mesh_->calcTileLoc(qmax, &maxX, &maxY);

    dtPolyRef bestRef = 0;
    float bestDistance = FLT_MAX;
    constexpr int kMaxLayers = 32;
    const dtMeshTile* layers[kMaxLayers];
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x) {
            const int layerCount = mesh_->getTilesAt(x, y, layers, kMaxLayers);
            for (int l = 0; l < layerCount; ++l) {
                const dtMeshTile* tile = layers[l];
                const dtPolyRef base = mesh_->getPolyRefBase(tile);
                const uint32_t first = tileFirst_[mesh_->decodePolyIdTile(base)];
                const float climb = tile->header->walkableClimb;
                for (int i = 0; i < tile->header->polyCount; ++i) {
                    const uint32_t k = first + static_cast<uint32_t>(i);
                    const Bounds& b = bounds_[k];
                    if (!usable_[k] || !dtOverlapBounds(qmin, qmax, b.min, b.max)) continue;
                    // Only a strictly smaller distance replaces the best, so after a 0 nothing can.
                    if (bestDistance == 0) return bestRef;
                    if (LowerBound(center, b.min, b.max, climb) > bestDistance * 1.001f + 1e-5f) continue;
                    const dtPolyRef ref = base | static_cast<dtPolyRef>(i);
                    float closest[3], diff[3];
                    bool over = false;
                    query.closestPointOnPoly(ref, center, closest, &over);
                    dtVsub(diff, center, closest);
                    float d;
                    if (over) {
                        d = dtAbs(diff[1]) - climb;
                        d = d > 0 ? d * d : 0;
                    } else {
                        d = dtVlenSqr(diff);
                    }
                    if (d < bestDistance) {
                        dtVcopy(nearest, closest);
                        bestDistance = d;
                        bestRef = ref;
                    }
                }
            }
        }
    return bestRef;
}

}  // namespace Engine::NavInternal
