// PolyLocator: the nearest walkable polygon to a point, as Detour's findNearestPoly finds it (the
// same candidates in the same order, the same distance rule), over polygon bounds copied once per
// mesh change instead of recomputed per query. Limits: tiles without bounding-volume trees only
// (the tile cache builds none); otherwise it says it cannot serve and the caller asks Detour.
#pragma once

#include <cstdint>
#include <vector>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

namespace Engine::NavInternal {

class PolyLocator {
public:
    /// Copies the bounds of every polygon of `mesh` and whether it passes `filter`.
    void Build(const dtNavMesh& mesh, const dtQueryFilter& filter);
    /// False when the mesh has tiles this copy cannot serve (then ask Detour).
    bool Usable() const { return mesh_ != nullptr; }
    /// The polygon nearest `center` among those whose bounds touch the box `center` ±
    /// `halfExtents` (0 when none) and the nearest point on it: a polygon right below or above
    /// within the tile's climb counts as distance 0, else the straight distance decides, the
    /// first of equals winning; `over` says whether it lies right above or below the polygon.
    /// `query` must be on the same mesh; both inputs must be finite.
    dtPolyRef Nearest(const dtNavMeshQuery& query, const float* center, const float* halfExtents, float* nearest,
                      bool* over = nullptr) const;

private:
    struct Bounds {
        float min[3], max[3];
    };
    /// A polygon whose bounds touch the query box, and its distance once measured.
    struct Candidate {
        dtPolyRef ref;
        const dtMeshTile* tile;
        const dtPoly* poly;
        uint32_t index;  ///< entry in bounds_
        bool measured;
        bool over;       ///< right above or below the polygon
        float distance;  ///< Detour's squared measure (0 right above or below within the climb)
        float closest[3];
    };
    /// A tile of a grid cell: where its polygons start in bounds_.
    struct CellTile {
        const dtMeshTile* tile;
        dtPolyRef base;
        uint32_t first;
    };
    void BuildGrid(const dtNavMesh& mesh);
    void Collect(const float* center, const float* halfExtents) const;
    static void Measure(const dtNavMeshQuery& query, const float* center, Candidate& c);
    /// What the measure of a polygon the point is not over cannot come under.
    float LowerBound(const float* center, const Candidate& c) const;

    const dtNavMesh* mesh_ = nullptr;
    std::vector<uint32_t> tileFirst_;  ///< first polygon entry of each mesh tile slot
    std::vector<Bounds> bounds_;       ///< per polygon of each tile, in tile order
    std::vector<uint8_t> usable_;      ///< per polygon: ground and passing the filter
    float origin_[3] = {};
    float tileWidth_ = 1, tileHeight_ = 1;
    int gridMin_[2] = {}, gridSize_[2] = {};  ///< tile coordinates covered by tiles
    std::vector<uint32_t> cellFirst_;         ///< per grid cell (row by row): first entry in cellTiles_
    std::vector<CellTile> cellTiles_;
    mutable std::vector<Candidate> candidates_;  ///< scratch of one look-up
};

}  // namespace Engine::NavInternal
