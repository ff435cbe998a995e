// PolyGraph: dense adjacency of the mesh's polygons and the A* corridor search over it. The search
// follows Detour's findPath rule for rule (nodes per polygon and tile side, node positions at the
// first portal midpoint seen, the same heap order and partial-path choice), on flat arrays.
#include "engine/nav/internal/PolyGraph.h"

#include <algorithm>
#include <cmath>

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

/// Midpoint of the part of `from`'s edge that link `l` shares with its neighbour.
void PortalMid(const dtMeshTile& tile, const dtPoly& from, const dtLink& l, float* mid) {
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
                    Link link{to, l.side != 0xff ? static_cast<uint32_t>(l.side >> 1) : 0u, {}};
                    PortalMid(*tile, p, tile->links[first], link.mid);
                    links_.push_back(link);
                }
            firstLink_.push_back(static_cast<uint32_t>(links_.size()));
        }
    }
    nodes_.assign(refs_.size() * kStates, Node{});
    heapSlot_.assign(nodes_.size(), 0);
    heap_.clear();
    heap_.reserve(nodes_.size());
    visit_ = 0;
}

void PolyGraph::Raise(uint32_t node) {
    // Detour's bubbleUp: move up while the parent costs strictly more.
    size_t i = heapSlot_[node];
    const HeapEntry entry{nodes_[node].total, node};
    while (i > 0) {
        const size_t parent = (i - 1) / 2;
        if (!(heap_[parent].total > entry.total)) break;
        heap_[i] = heap_[parent];
        heapSlot_[heap_[i].node] = static_cast<uint32_t>(i);
        i = parent;
    }
    heap_[i] = entry;
    heapSlot_[node] = static_cast<uint32_t>(i);
}

void PolyGraph::Push(uint32_t node) {
    heap_.push_back({nodes_[node].total, node});
    heapSlot_[node] = static_cast<uint32_t>(heap_.size() - 1);
    Raise(node);
}

uint32_t PolyGraph::Pop() {
    const uint32_t top = heap_[0].node;
    const HeapEntry last = heap_.back();
    heap_.pop_back();
    if (heap_.empty()) return top;
    // Detour's trickleDown: sink the hole to a leaf along the cheaper child, then bubble up.
    size_t i = 0, child = 1;
    const size_t size = heap_.size();
    while (child < size) {
        if (child + 1 < size && heap_[child].total > heap_[child + 1].total) ++child;
        heap_[i] = heap_[child];
        heapSlot_[heap_[i].node] = static_cast<uint32_t>(i);
        i = child;
        child = i * 2 + 1;
    }
    heap_[i] = last;
    heapSlot_[last.node] = static_cast<uint32_t>(i);
    Raise(last.node);
    return top;
}

PolySearchResult PolyGraph::FindCorridor(dtPolyRef startRef, const float* startPos, dtPolyRef endRef,
                                         const float* endPos, std::vector<dtPolyRef>& path, size_t maxPath) {
    path.clear();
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
    heap_.clear();
    auto fresh = [&](uint32_t n) -> Node& {
        Node& node = nodes_[n];
        if (node.visit != visit_) node = Node{{}, 0, 0, kNone, visit_, 0, 0};
        return node;
    };

    const uint32_t startNode = start * kStates;
    Node& s = fresh(startNode);
    std::copy(startPos, startPos + 3, s.pos);
    s.total = Dist(startPos, endPos) * kHeuristicScale;
    s.open = 1;
    Push(startNode);
    uint32_t best = startNode;
    float bestHeuristic = s.total;

    while (!heap_.empty()) {
        const uint32_t current = Pop();
        Node& cur = nodes_[current];
        cur.open = 0;
        cur.closed = 1;
        const uint32_t poly = current / kStates;
        if (poly == end) {
            best = current;
            break;
        }
        const uint32_t parentPoly = cur.parent == kNone ? kNone : cur.parent / kStates;
        for (uint32_t li = firstLink_[poly]; li < firstLink_[poly + 1]; ++li) {
            const Link& link = links_[li];
            if (link.to == parentPoly) continue;
            const uint32_t n = link.to * kStates + link.state;
            Node& next = fresh(n);
            if (!next.open && !next.closed) std::copy(link.mid, link.mid + 3, next.pos);
            float cost, heuristic;
            if (link.to == end) {
                cost = cur.cost + Dist(cur.pos, next.pos) * areaCost_[poly] + Dist(next.pos, endPos) * areaCost_[link.to];
                heuristic = 0;
            } else {
                cost = cur.cost + Dist(cur.pos, next.pos) * areaCost_[poly];
                heuristic = Dist(next.pos, endPos) * kHeuristicScale;
            }
            const float total = cost + heuristic;
            if ((next.open || next.closed) && total >= next.total) continue;
            next.parent = current;
            next.closed = 0;
            next.cost = cost;
            next.total = total;
            if (next.open) {
                Raise(n);
            } else {
                next.open = 1;
                Push(n);
            }
            if (heuristic < bestHeuristic) {
                bestHeuristic = heuristic;
                best = n;
            }
        }
    }

    result.partial = best / kStates != end;
    size_t length = 0;
    for (uint32_t n = best; n != kNone; n = nodes_[n].parent) ++length;
    // Too long a corridor keeps its first polygons, as Detour's buffer does.
    path.resize(std::min(length, maxPath));
    size_t i = length;
    for (uint32_t n = best; n != kNone; n = nodes_[n].parent)
        if (--i < path.size()) path[i] = refs_[n / kStates];
    return result;
}

}  // namespace Engine::NavInternal
