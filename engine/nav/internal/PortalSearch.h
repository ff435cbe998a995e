// PortalSearch: the corridor searches of the path queries, over PolyGraph's copy of the mesh.
// Every node is a portal (the midpoint of one link), so a corridor's cost (straight steps from
// the start through the midpoints of the portals it crosses to the goal, each times the area
// cost of the polygon it crosses) belongs to the corridor alone, whatever order a search meets
// it in. An A* finds the cheapest corridor to one goal; one cheapest-first expansion finds it to
// many goals at once; the two differ only between corridors of exactly equal cost.
// Limits: PolyGraph's (ground polygons only); valid until the graph is built again.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/nav/internal/OpenList.h"
#include "engine/nav/internal/PolyGraph.h"

namespace Engine::NavInternal {

/// One goal of a many-goal search: its polygon and the point on it.
struct SearchGoal {
    dtPolyRef ref = 0;
    float pos[3] = {};
};

class PortalSearch {
public:
    /// Sizes the search for `graph`; call after every PolyGraph::Build. `graph` must outlive it.
    void Reset(const PolyGraph& graph);

    /// The cheapest corridor from `startRef` at `startPos` to `endRef` at `endPos` (A*); when the
    /// goal cannot be reached, the corridor to the portal nearest `endPos` (partial). Writes at
    /// most `maxPath` polygons and, when asked, the portals between them, as FindCorridor does.
    PolySearchResult FindCorridor(dtPolyRef startRef, const float* startPos, dtPolyRef endRef, const float* endPos,
                                  std::vector<dtPolyRef>& path, size_t maxPath, std::vector<float>* portals = nullptr);

    /// One expansion from `startRef` at `startPos` that gives every goal the corridor
    /// FindCorridor would: it runs until each goal on the start's island is reached at its least
    /// cost, or over the whole island when some goal lies off it. Then GoalCorridor reads them.
    void SearchGoals(dtPolyRef startRef, const float* startPos, const SearchGoal* goals, size_t goalCount);
    /// Goal `i` of the last SearchGoals: its corridor, written as FindCorridor writes it. Read
    /// them all before the next search of either kind, which reuses the nodes.
    PolySearchResult GoalCorridor(size_t i, std::vector<dtPolyRef>& path, size_t maxPath,
                                  std::vector<float>* portals = nullptr) const;

private:
    struct Node {
        float cost;      ///< cheapest way from the start found so far
        float total;     ///< what orders the open list: cost, plus the heuristic in the A*
        float toGoal;    ///< the A*'s heuristic (straight distance to the goal, scaled)
        uint32_t parent;  ///< the node it was reached from (kNone at the start)
        uint32_t visit;   ///< search stamp: the node is fresh when it differs from the current one
        uint8_t open;
        uint8_t closed;
    };
    /// A goal of the last SearchGoals.
    struct Goal {
        uint32_t poly;  ///< dense index of its polygon (kNone: not in the mesh)
        uint32_t best;  ///< the node its cheapest corridor ends at (kNone: not reached)
        float cost;
        bool partial;
        float pos[3];
    };
    static constexpr uint32_t kNone = 0xffffffffu;

    uint32_t BeginSearch();
    /// Node `id` is reached more cheaply, from `parent` at `cost`; `total` orders it.
    void Improve(OpenList& open, uint32_t id, uint32_t parent, float cost, float total);
    /// Relaxes every portal out of node `cur` (in polygon `poly` at `pos`): `relax(link, cost)`.
    template <class Relax>
    void Expand(uint32_t cur, uint32_t poly, const float* pos, Relax&& relax) const;
    /// Writes the corridor from the start to node `last` (a portal node, or the start).
    void WriteCorridor(uint32_t last, std::vector<dtPolyRef>& path, size_t maxPath, std::vector<float>* portals) const;
    /// Where a corridor toward an unreachable `pos` ends, once the search has reached all it
    /// can: the reached node nearest `pos` (by the A*'s scaled heuristic). Of equally near ones
    /// the cheapest (a portal's two sides lie at one point: the cheaper is the side crossed
    /// toward the goal), then the lowest id, so both searches choose alike.
    uint32_t NearestReached(const float* pos) const;
    bool Before(uint32_t a, uint32_t b) const {
        return nodes_[a].cost < nodes_[b].cost || (nodes_[a].cost == nodes_[b].cost && a < b);
    }
    void BuildPortalGrid();
    /// The grid column (axis 0, x) or row (axis 1, z) of a coordinate, clamped to the grid.
    int CellAt(float v, int axis) const {
        const int c = static_cast<int>(std::floor((v - gridMin_[axis]) / cellSize_));
        return std::clamp(c, 0, gridSize_[axis] - 1);
    }
    int CellIndex(int x, int z) const { return z * gridSize_[0] + x; }

    const PolyGraph* graph_ = nullptr;
    uint32_t startNode_ = 0;  ///< node ids: links 0 … n − 1, then the start, then the A*'s goal
    uint32_t start_ = kNone;  ///< dense index of the current search's start polygon
    float startPos_[3] = {};
    std::vector<Node> nodes_;
    std::vector<HeapEntry> heap_;
    uint32_t visit_ = 0;

    std::vector<Goal> goals_;
    std::vector<uint32_t> goalOrder_;  ///< goals to reach, sorted by polygon
    std::vector<uint32_t> goalStamp_;  ///< dense index → the search stamp when it holds goals
    std::vector<uint32_t> goalFirst_;  ///< dense index → its first entry in goalOrder_

    // Portal midpoints bucketed by flat cell, for NearestReached.
    bool gridBuilt_ = false;
    float cellSize_ = 1, gridMin_[2] = {};
    int gridSize_[2] = {};
    std::vector<uint32_t> cellFirst_;  ///< per cell (row by row): first entry in cellLinks_
    std::vector<uint32_t> cellLinks_;
};

}  // namespace Engine::NavInternal
