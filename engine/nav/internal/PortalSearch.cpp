// PortalSearch: the A* to one goal and the shared cheapest-first expansion to many, over portal
// nodes. Both relax the same steps in the same float arithmetic (PolyGraph's precomputed
// midpoint-to-midpoint lengths), so one corridor costs the same to the last bit in either.
#include "engine/nav/internal/PortalSearch.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine::NavInternal {

namespace {
/// Detour's heuristic scale: a hair under 1 keeps the A* admissible with float error.
constexpr float kHeuristicScale = 0.999f;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

float Dist(const float* a, const float* b) {
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
}  // namespace

void PortalSearch::Reset(const PolyGraph& graph) {
    graph_ = &graph;
    startNode_ = static_cast<uint32_t>(graph.links_.size());
    nodes_.assign(graph.links_.size() + 2, Node{});  // the links, the start and the A*'s goal
    heap_.assign(nodes_.size() + 1, HeapEntry{});
    visit_ = 0;
    goalStamp_.assign(graph.refs_.size(), 0);
    goalFirst_.assign(graph.refs_.size(), 0);
    goals_.clear();
    start_ = kNone;
    gridBuilt_ = false;  // built when a partial path first needs it (not on every carve)
}

void PortalSearch::BuildPortalGrid() {
    gridBuilt_ = true;
    const auto& links = graph_->links_;
    cellFirst_.assign(1, 0);
    cellLinks_.clear();
    gridSize_[0] = gridSize_[1] = 0;
    if (links.empty()) return;
    float lo[2] = {links[0].mid[0], links[0].mid[2]}, hi[2] = {lo[0], lo[1]};
    for (const auto& l : links)
        for (int k = 0; k < 2; ++k) lo[k] = std::min(lo[k], l.mid[k * 2]), hi[k] = std::max(hi[k], l.mid[k * 2]);
    // About two portals per cell.
    const float area = std::max((hi[0] - lo[0]) * (hi[1] - lo[1]), 1e-6f);
    cellSize_ = std::max(std::sqrt(area * 2 / static_cast<float>(links.size())), 0.01f);
    for (int k = 0; k < 2; ++k) {
        gridMin_[k] = lo[k];
        gridSize_[k] = std::min(4096, static_cast<int>((hi[k] - lo[k]) / cellSize_) + 1);
    }
    std::vector<uint32_t> cellOf(links.size());
    cellFirst_.assign(static_cast<size_t>(gridSize_[0]) * gridSize_[1] + 1, 0);
    for (size_t i = 0; i < links.size(); ++i) {
        cellOf[i] = static_cast<uint32_t>(CellIndex(CellAt(links[i].mid[0], 0), CellAt(links[i].mid[2], 1)));
        ++cellFirst_[cellOf[i] + 1];
    }
    for (size_t c = 1; c < cellFirst_.size(); ++c) cellFirst_[c] += cellFirst_[c - 1];
    cellLinks_.resize(links.size());
    std::vector<uint32_t> fill(cellFirst_.begin(), cellFirst_.end() - 1);
    for (size_t i = 0; i < links.size(); ++i) cellLinks_[fill[cellOf[i]]++] = static_cast<uint32_t>(i);
}

uint32_t PortalSearch::BeginSearch() {
    if (++visit_ == 0) {  // the stamp wrapped: forget every earlier search
        for (Node& n : nodes_) n.visit = 0;
        std::fill(goalStamp_.begin(), goalStamp_.end(), 0u);
        visit_ = 1;
    }
    return visit_;
}

void PortalSearch::Improve(OpenList& open, uint32_t id, uint32_t parent, float cost, float total) {
    Node& n = nodes_[id];
    n.parent = parent;
    n.closed = 0;  // a closed node reached more cheaply is opened again
    n.cost = cost;
    n.total = total;
    if (n.open) {
        open.Update(id, total);
    } else {
        n.open = 1;
        open.Push(id, total);
    }
}

template <class Relax>
void PortalSearch::Expand(uint32_t cur, uint32_t poly, const float* pos, Relax&& relax) const {
    const PolyGraph& g = *graph_;
    const uint32_t begin = g.firstLink_[poly], end = g.firstLink_[poly + 1];
    const float cross = g.areaCost_[poly];
    const float curCost = nodes_[cur].cost;
    if (cur == startNode_) {
        for (uint32_t li = begin; li < end; ++li) relax(li, curCost + Dist(pos, g.links_[li].mid) * cross);
        return;
    }
    // Never straight back into the polygon this portal came from (Detour skips the parent too).
    const uint32_t from = g.linkFrom_[cur];
    const float* steps = &g.steps_[g.links_[cur].stepRow];
    for (uint32_t li = begin; li < end; ++li)
        if (g.links_[li].to != from) relax(li, curCost + steps[li - begin] * cross);
}

void PortalSearch::WriteCorridor(uint32_t last, std::vector<dtPolyRef>& path, size_t maxPath,
                                 std::vector<float>* portals) const {
    const PolyGraph& g = *graph_;
    size_t length = 1;
    for (uint32_t n = last; n != startNode_; n = nodes_[n].parent) ++length;
    // Too long a corridor keeps its first polygons, as Detour's buffer does.
    path.resize(std::min(length, maxPath));
    if (portals) portals->resize((path.size() - 1) * 6);
    size_t i = length;
    for (uint32_t n = last; n != startNode_; n = nodes_[n].parent)
        if (--i < path.size()) {
            path[i] = g.refs_[g.links_[n].to];
            if (portals) std::copy_n(&g.portals_[static_cast<size_t>(n) * 6], 6, portals->data() + (i - 1) * 6);
        }
    path[0] = g.refs_[start_];
}

PolySearchResult PortalSearch::FindCorridor(dtPolyRef startRef, const float* startPos, dtPolyRef endRef,
                                            const float* endPos, std::vector<dtPolyRef>& path, size_t maxPath,
                                            std::vector<float>* portals) {
    path.clear();
    if (portals) portals->clear();
    PolySearchResult result;
    const PolyGraph& g = *graph_;
    start_ = g.DenseOf(startRef);
    const uint32_t end = g.DenseOf(endRef);
    if (start_ == kNone || end == kNone || maxPath == 0) return result;
    result.found = true;
    if (start_ == end) {
        path.push_back(startRef);
        result.cost = Dist(startPos, endPos) * g.areaCost_[end];
        return result;
    }
    const uint32_t visit = BeginSearch();
    std::copy_n(startPos, 3, startPos_);
    Node* const nodes = nodes_.data();
    const uint32_t goalNode = startNode_ + 1;
    OpenList open(heap_.data());
    const float startToGoal = Dist(startPos, endPos) * kHeuristicScale;
    nodes[startNode_] = Node{0, startToGoal, startToGoal, kNone, visit, 1, 0};
    nodes[goalNode] = Node{kInfinity, kInfinity, 0, kNone, visit, 0, 0};
    open.Push(startNode_, startToGoal);

    bool reached = false;
    while (!open.Empty()) {
        const uint32_t current = open.Pop();
        Node& cur = nodes[current];
        cur.open = 0;
        cur.closed = 1;
        if (current == goalNode) {
            reached = true;
            break;
        }
        const uint32_t poly = current == startNode_ ? start_ : g.links_[current].to;
        const float* pos = current == startNode_ ? startPos : g.links_[current].mid;
        if (poly == end) {
            // From a portal of the goal's polygon straight on to the goal point.
            Node& goal = nodes[goalNode];
            const float cost = cur.cost + Dist(pos, endPos) * g.areaCost_[end];
            if (cost < goal.cost) Improve(open, goalNode, current, cost, cost);
        }
        Expand(current, poly, pos, [&](uint32_t li, float cost) {
            Node& next = nodes[li];
            if (next.visit != visit)
                next = Node{0, 0, Dist(g.links_[li].mid, endPos) * kHeuristicScale, kNone, visit, 0, 0};
            // By cost, not total: a way cheaper by a rounding step must win even when both
            // totals round alike, or the A* could end a hair above the expansion's cost.
            if ((next.open || next.closed) && cost >= next.cost) return;
            Improve(open, li, current, cost, cost + next.toGoal);
        });
    }
    // Out of reach: the open list ran dry, so every node the start reaches has its least cost.
    result.partial = !reached;
    if (!reached && !gridBuilt_) BuildPortalGrid();
    const uint32_t last = reached ? nodes[goalNode].parent : NearestReached(endPos);
    result.cost = reached ? nodes[goalNode].cost : nodes[last].cost;
    WriteCorridor(last, path, maxPath, portals);
    return result;
}

void PortalSearch::SearchGoals(dtPolyRef startRef, const float* startPos, const SearchGoal* goals, size_t goalCount) {
    const PolyGraph& g = *graph_;
    goals_.clear();
    goalOrder_.clear();
    start_ = g.DenseOf(startRef);
    if (start_ == kNone) return;
    std::copy_n(startPos, 3, startPos_);
    const uint32_t visit = BeginSearch();
    const uint32_t island = g.island_[start_];
    size_t unreached = 0;  // goals on the start's island without an end yet
    bool offIsland = false;
    for (size_t i = 0; i < goalCount; ++i) {
        const uint32_t poly = g.DenseOf(goals[i].ref);
        goals_.push_back({poly, kNone, kInfinity, false, {goals[i].pos[0], goals[i].pos[1], goals[i].pos[2]}});
        if (poly == kNone || poly == start_) continue;  // not in the mesh, or no search needed
        if (g.island_[poly] != island) {
            offIsland = true;
            continue;
        }
        goalOrder_.push_back(static_cast<uint32_t>(i));
        ++unreached;
    }
    std::stable_sort(goalOrder_.begin(), goalOrder_.end(),
                     [&](uint32_t a, uint32_t b) { return goals_[a].poly < goals_[b].poly; });
    for (size_t k = goalOrder_.size(); k-- > 0;) {
        goalStamp_[goals_[goalOrder_[k]].poly] = visit;
        goalFirst_[goals_[goalOrder_[k]].poly] = static_cast<uint32_t>(k);
    }

    if (unreached > 0 || offIsland) {
        Node* const nodes = nodes_.data();
        OpenList open(heap_.data());
        nodes[startNode_] = Node{0, 0, 0, kNone, visit, 1, 0};
        open.Push(startNode_, 0);
        // Once every goal has an end and the cheapest open node costs no less than the dearest
        // end, no later end can be cheaper: stop, unless a goal off the island needs it all.
        float bound = 0;
        bool boundStale = true;
        while (!open.Empty()) {
            const uint32_t current = open.Pop();
            Node& cur = nodes[current];
            cur.open = 0;
            cur.closed = 1;
            if (unreached == 0 && !offIsland) {
                if (boundStale) {
                    bound = 0;
                    for (uint32_t k : goalOrder_) bound = std::max(bound, goals_[k].cost);
                    boundStale = false;
                }
                if (cur.cost >= bound) break;
            }
            const uint32_t poly = current == startNode_ ? start_ : g.links_[current].to;
            const float* pos = current == startNode_ ? startPos : g.links_[current].mid;
            if (goalStamp_[poly] == visit) {
                // From this portal straight on to each goal of the polygon, as the A* ends.
                for (size_t k = goalFirst_[poly]; k < goalOrder_.size() && goals_[goalOrder_[k]].poly == poly; ++k) {
                    Goal& goal = goals_[goalOrder_[k]];
                    const float cost = cur.cost + Dist(pos, goal.pos) * g.areaCost_[poly];
                    if (goal.best == kNone) --unreached;
                    if (cost < goal.cost) goal.best = current, goal.cost = cost, boundStale = true;
                }
            }
            Expand(current, poly, pos, [&](uint32_t li, float cost) {
                Node& next = nodes[li];
                if (next.visit != visit) next = Node{0, 0, 0, kNone, visit, 0, 0};
                if ((next.open || next.closed) && cost >= next.cost) return;
                Improve(open, li, current, cost, cost);
            });
        }
    }
    // A goal the expansion never reached ends at the reached node nearest it, as the A* does
    // when its open list runs dry.
    for (Goal& goal : goals_)
        if (goal.poly != kNone && goal.poly != start_ && goal.best == kNone) {
            if (!gridBuilt_) BuildPortalGrid();
            goal.best = NearestReached(goal.pos);
            goal.partial = true;
            goal.cost = nodes_[goal.best].cost;
        }
}

uint32_t PortalSearch::NearestReached(const float* pos) const {
    // Rings of cells round the goal's (nearest) cell, until a ring lies farther than the best.
    const auto& links = graph_->links_;
    uint32_t best = startNode_;
    float bestHeuristic = Dist(startPos_, pos) * kHeuristicScale;
    if (gridSize_[0] == 0) return best;
    const int cx = CellAt(pos[0], 0), cz = CellAt(pos[2], 1);
    const int rings = std::max(gridSize_[0], gridSize_[1]);
    for (int r = 0; r < rings; ++r) {
        // Every cell of ring r lies at least r − 1 cells from the goal (flat, so also in 3D).
        if (static_cast<float>(r - 1) * cellSize_ * kHeuristicScale > bestHeuristic) break;
        auto visitCell = [&](int x, int z) {
            const int cell = CellIndex(x, z);
            for (uint32_t e = cellFirst_[cell]; e < cellFirst_[cell + 1]; ++e) {
                const uint32_t li = cellLinks_[e];
                if (nodes_[li].visit != visit_) continue;  // not reached from this start
                const float h = Dist(links[li].mid, pos) * kHeuristicScale;
                if (h < bestHeuristic || (h == bestHeuristic && Before(li, best))) bestHeuristic = h, best = li;
            }
        };
        for (int z = std::max(cz - r, 0); z <= std::min(cz + r, gridSize_[1] - 1); ++z) {
            if (z == cz - r || z == cz + r) {
                for (int x = std::max(cx - r, 0); x <= std::min(cx + r, gridSize_[0] - 1); ++x) visitCell(x, z);
            } else {
                if (cx - r >= 0) visitCell(cx - r, z);
                if (cx + r < gridSize_[0]) visitCell(cx + r, z);
            }
        }
    }
    return best;
}

PolySearchResult PortalSearch::GoalCorridor(size_t i, std::vector<dtPolyRef>& path, size_t maxPath,
                                            std::vector<float>* portals) const {
    path.clear();
    if (portals) portals->clear();
    PolySearchResult result;
    if (i >= goals_.size() || start_ == kNone || goals_[i].poly == kNone || maxPath == 0) return result;
    const Goal& goal = goals_[i];
    result.found = true;
    if (goal.poly == start_) {
        path.push_back(graph_->refs_[start_]);
        result.cost = Dist(startPos_, goal.pos) * graph_->areaCost_[start_];
        return result;
    }
    result.partial = goal.partial;
    result.cost = goal.cost;
    WriteCorridor(goal.best, path, maxPath, portals);
    return result;
}

}  // namespace Engine::NavInternal
