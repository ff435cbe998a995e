// PolyGraph: dense adjacency of the mesh's polygons and the A* corridor search over it. The search
// follows Detour's findPath rule for rule (nodes per polygon and tile side, node positions at the
// first portal midpoint seen, the same heap order and partial-path choice), on flat arrays.
#include "engine/nav/internal/PolyGraph.h"

#include <algorithm>
#include <cmath>

#include "engine/nav/internal/OpenList.h"

namespace Engine::NavInternal {

namespace {
/// Detour's heuristic scale: a hair under 1 keeps the search admissible with float error.
constexpr float kHeuristicScale = 0.999f;
/// A polygon has one node for links inside its tile and one per pair of tile sides.
constexpr uint32_t kStates = 4;

float Dist(const float* a, const float* b) {
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

/// Ends of the part of `from`'s edge that link `l` shares with its neighbour (`portal`: left
/// xyz, right xyz) and their midpoint.
void Portal(const dtMeshTile& tile, const dtPoly& from, const dtLink& l, float* portal, float* mid) {
    const float* v0 = &tile.verts[from.verts[l.edge] * 3];
    const float* v1 = &tile.verts[from.verts[(l.edge + 1) % from.vertCount] * 3];
    float left[3], right[3];
    std::copy(v0, v0 + 3, left);
    std::copy(v1, v1 + 3, right);
    if (l.side != 0xff && (l.bmin != 0 || l.bmax != 255)) {
        const float s = 1.0f / 255.0f, tmin = l.bmin * s, tmax = l.bmax * s;
        for (int k = 0; k < 3; ++k) left[k] = v0[k] + (v1[k] - v0[k]) * tmin, right[k] = v0[k] + (v1[k] - v0[k]) * tmax;
    }
    for (int k = 0; k < 3; ++k) mid[k] = (left[k] + right[k]) * 0.5f;
    std::copy(left, left + 3, portal);
    std::copy(right, right + 3, portal + 3);
}
}  // namespace

uint32_t PolyGraph::DenseOf(dtPolyRef ref) const {
    if (!mesh_ || !ref) return kNone;
    unsigned int salt = 0, it = 0, ip = 0;
    mesh_->decodePolyId(ref, salt, it, ip);
    if (it + 1 >= tileFirst_.size() || ip >= tileFirst_[it + 1] - tileFirst_[it]) return kNone;
    const uint32_t dense = tileFirst_[it] + ip;
    return refs_[dense] == ref ? dense : kNone;
}

const float* PolyGraph::PortalBetween(dtPolyRef from, dtPolyRef to) const {
    const uint32_t a = DenseOf(from), b = DenseOf(to);
    if (a == kNone || b == kNone) return nullptr;
    for (uint32_t li = firstLink_[a]; li < firstLink_[a + 1]; ++li)
        if (links_[li].to == b) return &portals_[li * 6];
    return nullptr;
}

void PolyGraph::Build(const dtNavMesh& mesh, const dtQueryFilter& filter) {
    mesh_ = &mesh;
    tileFirst_.assign(1, 0);
    refs_.clear();
    areaCost_.clear();
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        const int count = tile && tile->header ? tile->header->polyCount : 0;
        const dtPolyRef base = count ? mesh.getPolyRefBase(tile) : 0;
        for (int i = 0; i < count; ++i) {
            const dtPoly& p = tile->polys[i];
            const bool ground = p.getType() == DT_POLYTYPE_GROUND;
            refs_.push_back(ground ? (base | static_cast<dtPolyRef>(i)) : 0);
            areaCost_.push_back(filter.getAreaCost(p.getArea()));
        }
        tileFirst_.push_back(static_cast<uint32_t>(refs_.size()));
    }
    firstLink_.assign(1, 0);
    links_.clear();
    portals_.clear();
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        const int count = tile && tile->header ? tile->header->polyCount : 0;
        for (int i = 0; i < count; ++i) {
            const dtPoly& p = tile->polys[i];
            if (p.getType() == DT_POLYTYPE_GROUND)
                for (unsigned int li = p.firstLink; li != DT_NULL_LINK; li = tile->links[li].next) {
                    const dtLink& l = tile->links[li];
                    const uint32_t to = DenseOf(l.ref);
                    if (to == kNone) continue;
                    const dtMeshTile* toTile = nullptr;
                    const dtPoly* toPoly = nullptr;
                    mesh.getTileAndPolyByRefUnsafe(l.ref, &toTile, &toPoly);
                    // The filter's flag test (its own passFilter is inline in the library).
                    if (!(toPoly->flags & filter.getIncludeFlags()) || (toPoly->flags & filter.getExcludeFlags())) continue;
                    // The portal is the one of the first link to this neighbour, as Detour reads it.
                    unsigned int first = p.firstLink;
                    while (tile->links[first].ref != l.ref) first = tile->links[first].next;
                    Link link{to, l.side != 0xff ? static_cast<uint32_t>(l.side >> 1) : 0u, {}, 0};
                    float portal[6];
                    Portal(*tile, p, tile->links[first], portal, link.mid);
                    links_.push_back(link);
                    portals_.insert(portals_.end(), portal, portal + 6);
                }
            firstLink_.push_back(static_cast<uint32_t>(links_.size()));
        }
    }
    // A node placed at the midpoint of the link that reached it steps on to each neighbour's
    // midpoint at a length worked out here once (the very sum the search would compute).
    steps_.clear();
    for (Link& link : links_) {
        link.stepRow = static_cast<uint32_t>(steps_.size());
        for (uint32_t out = firstLink_[link.to]; out < firstLink_[link.to + 1]; ++out)
            steps_.push_back(Dist(link.mid, links_[out].mid));
    }
    linkFrom_.resize(links_.size());
    for (uint32_t p = 0; p + 1 < firstLink_.size(); ++p)
        std::fill(linkFrom_.begin() + firstLink_[p], linkFrom_.begin() + firstLink_[p + 1], p);
    nodes_.assign(refs_.size() * kStates, Node{});
    heap_.assign(nodes_.size() + 1, HeapEntry{});  // room for the end marker
    visit_ = 0;
    BuildIslands();
}

void PolyGraph::BuildIslands() {
    // Union-find over the links taken both ways (a link that ran one way only would still join).
    std::vector<uint32_t> root(refs_.size());
    for (uint32_t i = 0; i < root.size(); ++i) root[i] = i;
    auto find = [&](uint32_t i) {
        while (root[i] != i) i = root[i] = root[root[i]];
        return i;
    };
    for (uint32_t li = 0; li < links_.size(); ++li) {
        const uint32_t a = find(linkFrom_[li]), b = find(links_[li].to);
        if (a != b) root[std::max(a, b)] = std::min(a, b);
    }
    // Labels 0, 1, … in the order of each island's first polygon (its root).
    island_.assign(refs_.size(), kNoIsland);
    uint32_t next = 0;
    for (uint32_t p = 0; p < refs_.size(); ++p) {
        if (!refs_[p]) continue;
        const uint32_t r = find(p);
        if (island_[r] == kNoIsland) island_[r] = next++;
        island_[p] = island_[r];
    }
}

uint32_t PolyGraph::IslandOf(dtPolyRef ref) const {
    const uint32_t dense = DenseOf(ref);
    return dense == kNone ? kNoIsland : island_[dense];
}

PolySearchResult PolyGraph::FindCorridor(dtPolyRef startRef, const float* startPos, dtPolyRef endRef,
                                         const float* endPos, std::vector<dtPolyRef>& path, size_t maxPath,
                                         std::vector<float>* portals) {
    path.clear();
    if (portals) portals->clear();
    PolySearchResult result;
    const uint32_t start = DenseOf(startRef), end = DenseOf(endRef);
    if (start == kNone || end == kNone || maxPath == 0) return result;
    result.found = true;
    if (start == end) {
        path.push_back(startRef);
        return result;
    }
    if (++visit_ == 0) {  // the stamp wrapped: forget every earlier search
        for (Node& n : nodes_) n.visit = 0;
        visit_ = 1;
    }
    Node* const nodes = nodes_.data();
    const Link* const links = links_.data();
    const uint32_t* const firstLink = firstLink_.data();
    const float* const areaCost = areaCost_.data();
    const float* const steps = steps_.data();
    const uint32_t visit = visit_;
    OpenList open(heap_.data());
    // A node first reached in this search starts with its position at `pos`.
    // A node first reached in this search is placed at `pos`, the midpoint of link `posLink`.
    auto reach = [&](uint32_t n, const float* pos, uint32_t posLink) {
        Node& node = nodes[n];
        if (node.visit != visit)
            node = Node{{pos[0], pos[1], pos[2]}, 0, 0, Dist(pos, endPos), kNone, kNone, posLink, visit, 0, 0};
        return &node;
    };

    const uint32_t startNode = start * kStates;
    Node& s = *reach(startNode, startPos, kNone);
    s.total = s.toGoal * kHeuristicScale;
    s.open = 1;
    open.Push(startNode, s.total);
    uint32_t best = startNode;
    float bestHeuristic = s.total;

    while (!open.Empty()) {
        const uint32_t current = open.Pop();
        Node& cur = nodes[current];
        cur.open = 0;
        cur.closed = 1;
        const uint32_t poly = current / kStates;
        if (poly == end) {
            best = current;
            break;
        }
        const uint32_t parentPoly = cur.parent == kNone ? kNone : cur.parent / kStates;
        const float curCost = cur.cost, crossCost = areaCost[poly];
        const uint32_t liBegin = firstLink[poly], liEnd = firstLink[poly + 1];
        // Row of step lengths from cur's position (unsigned wrap-around cancels with li below).
        const uint32_t stepBase = cur.posLink != kNone ? links[cur.posLink].stepRow - liBegin : 0;
        for (uint32_t li = liBegin; li < liEnd; ++li) {
            const Link& link = links[li];
            if (link.to == parentPoly) continue;
            const uint32_t n = link.to * kStates + link.state;
            Node& next = *reach(n, link.mid, li);
            const float step = cur.posLink != kNone && next.posLink == li ? steps[stepBase + li] : Dist(cur.pos, next.pos);
            float cost, heuristic;
            if (link.to == end) {
                cost = curCost + step * crossCost + next.toGoal * areaCost[link.to];
                heuristic = 0;
            } else {
                cost = curCost + step * crossCost;
                heuristic = next.toGoal * kHeuristicScale;
            }
            const float total = cost + heuristic;
            if ((next.open || next.closed) && total >= next.total) continue;
            next.parent = current;
            next.via = li;
            next.closed = 0;
            next.cost = cost;
            next.total = total;
            if (next.open) {
                open.Update(n, total);
            } else {
                next.open = 1;
                open.Push(n, total);
            }
            if (heuristic < bestHeuristic) {
                bestHeuristic = heuristic;
                best = n;
            }
        }
    }

    result.partial = best / kStates != end;
    result.cost = nodes_[best].cost;
    size_t length = 0;
    for (uint32_t n = best; n != kNone; n = nodes_[n].parent) ++length;
    // Too long a corridor keeps its first polygons, as Detour's buffer does.
    path.resize(std::min(length, maxPath));
    size_t i = length;
    for (uint32_t n = best; n != kNone; n = nodes_[n].parent)
        if (--i < path.size()) path[i] = refs_[n / kStates];
    if (portals) {
        portals->resize((path.size() - 1) * 6);
        i = length;
        for (uint32_t n = best; nodes_[n].parent != kNone; n = nodes_[n].parent)
            if (--i < path.size()) std::copy_n(&portals_[nodes_[n].via * 6], 6, portals->data() + (i - 1) * 6);
    }
    return result;
}

}  // namespace Engine::NavInternal
