// PolyGraph: a compact copy of the Detour mesh's polygon adjacency (neighbour and portal midpoint
// per link, dense polygon indices, islands of linked polygons) and an A* over it that gives the
// corridor Detour's findPath would, plus the portal (shared edge) of every corridor step for
// string-pulling. Ground polygons only (the mesh has no off-mesh links); rebuilt whenever tiles
// change. PortalSearch runs the path queries' own searches over the same copy.
#pragma once

#include <cstdint>
#include <vector>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "engine/nav/internal/OpenList.h"

namespace Engine::NavInternal {

/// What a search found: the corridor from the start polygon, and whether it stops short.
struct PolySearchResult {
    bool found = false;    ///< false: an end polygon is not (any longer) part of the mesh
    bool partial = false;  ///< the goal polygon is not reachable; the corridor ends nearest it
    float cost = 0;        ///< the search's cost of the corridor: to the goal point, or to where a partial one ends
};

class PolyGraph {
public:
    /// Copies the adjacency of every polygon of `mesh` that passes `filter`.
    void Build(const dtNavMesh& mesh, const dtQueryFilter& filter);
    /// A* from `startRef` at `startPos` to `endRef` at `endPos`: costs are distances between
    /// portal midpoints times the area cost of the polygon crossed, the heuristic the straight
    /// distance to `endPos`. Writes at most `maxPath` polygons into `path` (from the start) and,
    /// when asked, the portal between each polygon and the next into `portals` (left xyz, right
    /// xyz seen from the earlier polygon, as Detour's getPortalPoints gives them).
    PolySearchResult FindCorridor(dtPolyRef startRef, const float* startPos, dtPolyRef endRef, const float* endPos,
                                  std::vector<dtPolyRef>& path, size_t maxPath, std::vector<float>* portals = nullptr);
    /// The portal from `from` into its neighbour `to` (left xyz, right xyz, as getPortalPoints
    /// gives it), or null when either is no longer in the mesh or they are not linked. Valid
    /// until the next Build.
    const float* PortalBetween(dtPolyRef from, dtPolyRef to) const;
    /// The island of a polygon: two polygons share one exactly when a chain of links joins them,
    /// so no search from one island reaches another. kNoIsland for a polygon not in the mesh.
    uint32_t IslandOf(dtPolyRef ref) const;
    static constexpr uint32_t kNoIsland = 0xffffffffu;

private:
    friend class PortalSearch;
    struct Link {
        uint32_t to;     ///< dense index of the neighbour
        uint32_t state;  ///< which of the neighbour's nodes the link reaches (tile side pair, 0 inside)
        float mid[3];    ///< midpoint of the shared edge (the part both polygons touch)
        uint32_t stepRow;  ///< first of the neighbour's step lengths in steps_
    };
    struct Node {
        float pos[3];
        float cost;
        float total;
        float toGoal;    ///< straight distance from pos to the goal (fixed once pos is)
        uint32_t parent;
        uint32_t via;    ///< the link from the parent's polygon that reached this node
        uint32_t posLink;  ///< the link whose midpoint pos is (kNone: the start point)
        uint32_t visit;  ///< search stamp: the node is fresh when it differs from the current one
        uint8_t open;
        uint8_t closed;
    };
    static constexpr uint32_t kNone = 0xffffffffu;

    uint32_t DenseOf(dtPolyRef ref) const;
    void BuildIslands();

    const dtNavMesh* mesh_ = nullptr;
    std::vector<uint32_t> tileFirst_;  ///< first dense index of each mesh tile slot (size maxTiles + 1)
    std::vector<dtPolyRef> refs_;      ///< dense index → polygon reference (0 when filtered out)
    std::vector<float> areaCost_;      ///< dense index → cost factor of walking across it
    std::vector<uint32_t> firstLink_;  ///< dense index → first entry in links_ (size polygons + 1)
    std::vector<Link> links_;
    std::vector<float> portals_;  ///< per link: left and right end of the shared edge (6 floats)
    std::vector<float> steps_;    ///< per link, per link of its neighbour: midpoint to midpoint length
    std::vector<uint32_t> linkFrom_;  ///< per link: dense index of the polygon it leaves
    std::vector<uint32_t> island_;    ///< dense index → island label (kNoIsland when filtered out)

    std::vector<Node> nodes_;
    std::vector<HeapEntry> heap_;  ///< the open list's storage (one entry per node at most, plus an end marker)
    uint32_t visit_ = 0;
};

}  // namespace Engine::NavInternal
