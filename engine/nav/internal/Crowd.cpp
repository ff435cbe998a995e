// Crowd: one frame of every agent, phase by phase over all agents as DetourCrowd runs them
// (corridor checks, topology optimisation, boundaries and neighbours, corners, steering,
// avoidance, integration, collision resolution, surface moves), so each phase reads the others'
// results of the same frame exactly where DetourCrowd's would.
#include "engine/nav/internal/Crowd.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include <DetourCommon.h>

#include "engine/nav/internal/StraightPath.h"

namespace Engine::NavInternal {

namespace {
/// Corridor polygons checked ahead after tiles were rebuilt.
constexpr int kCheckLookAhead = 10;
/// Seconds before a corridor ending short of its target is planned again.
constexpr float kTargetReplanDelay = 1.0f;
/// Seconds between two topology optimisations of one agent (one agent per frame).
constexpr float kTopologyPeriod = 0.5f;
/// A corner this close (flat) to the agent is dropped: it has been reached.
constexpr float kMinCornerDistance = 0.01f;
/// Share of an overlap pushed apart per collision pass.
constexpr float kCollisionResolveFactor = 0.7f;
constexpr int kCollisionPasses = 4;
/// The visibility shortcut's raycast records at most this many polygons.
constexpr int kShortcutPolys = 32;
/// Kept corners are found afresh at least every this many frames (agents in turn), so corners
/// kept through a degenerate funnel (the agent on a line through two corners) never last long.
constexpr unsigned kCornerRefreshPeriod = 8;

float* P(Vec3& v) { return &v.x; }
const float* P(const Vec3& v) { return &v.x; }

float FlatDistSqr(const float* a, const float* b) {
    const float dx = b[0] - a[0], dz = b[2] - a[2];
    return dx * dx + dz * dz;
}

/// Inserts neighbour `slot` at squared distance `dist` into the list of at most `max` kept
/// nearest first (an equal distance goes before, as DetourCrowd's list does); the new count.
int AddNeighbour(int slot, float dist, int* ids, float* dists, int count, int max) {
    int i = count;
    if (count > 0 && dist < dists[count - 1]) {
        i = 0;
        while (dist > dists[i]) ++i;
    } else if (count >= max) {
        return count;
    }
    const int moved = std::min(count - i, max - i - 1);
    for (int k = moved; k > 0; --k) ids[i + k] = ids[i + k - 1], dists[i + k] = dists[i + k - 1];
    ids[i] = slot;
    dists[i] = dist;
    return std::min(count + 1, max);
}
/// Velocity sampling of agent avoidance, cheapest first (see docs/nav.md).
dtObstacleAvoidanceParams AvoidanceLevel(int quality) {
    dtObstacleAvoidanceParams p{};
    p.velBias = 0.4f;
    p.weightDesVel = 2.0f;
    p.weightCurVel = 0.75f;
    p.weightSide = 0.75f;
    p.weightToi = 2.5f;
    p.horizTime = 2.5f;
    p.gridSize = 33;
    static constexpr unsigned char kLevels[4][3] = {{5, 1, 1}, {5, 2, 1}, {7, 2, 2}, {7, 3, 3}};
    p.adaptiveDivs = kLevels[quality][0];
    p.adaptiveRings = kLevels[quality][1];
    p.adaptiveDepth = kLevels[quality][2];
    return p;
}
}  // namespace

Crowd::Crowd() = default;

Crowd::~Crowd() { dtFreeObstacleAvoidanceQuery(avoidance_); }

bool Crowd::Init(int maxAgents, int maxNeighbours, float maxAgentRadius, dtNavMeshQuery& query,
                 const PolyGraph& graph, const dtQueryFilter& filter, CrowdPlanner planner) {
    if (maxNeighbours < 1 || maxNeighbours > kNeighbourLimit) return false;
    maxNeighbours_ = maxNeighbours;
    query_ = &query;
    graph_ = &graph;
    filter_ = &filter;
    planner_ = std::move(planner);
    placementExtents_[0] = placementExtents_[2] = maxAgentRadius * 2;
    placementExtents_[1] = maxAgentRadius * 1.5f;
    avoidance_ = dtAllocObstacleAvoidanceQuery();
    if (!avoidance_ || !avoidance_->init(maxNeighbours_, 8)) return false;
    for (int level = 0; level < kAvoidanceLevels; ++level) levels_[level] = AvoidanceLevel(level);
    const auto n = static_cast<size_t>(maxAgents);
    used_.assign(n, 0), walking_.assign(n, 0), partial_.assign(n, 0);
    for (auto* v : {&pos_, &vel_, &dvel_, &nvel_, &disp_, &targetPos_}) v->assign(n, Vec3{});
    desiredSpeed_.assign(n, 0), replanTime_.assign(n, 0), topologyTime_.assign(n, 0);
    params_.assign(n, CrowdParams{});
    target_.assign(n, CrowdTarget::None);
    targetRef_.assign(n, 0);
    corners_.assign(n, Corners{});
    neighbourCount_.assign(n, 0);
    neighbours_.assign(n * static_cast<size_t>(maxNeighbours_), 0);
    corridors_ = std::make_unique<dtPathCorridor[]>(n);
    boundaries_ = std::make_unique<dtLocalBoundary[]>(n);
    for (size_t i = 0; i < n; ++i)
        if (!corridors_[i].init(1024)) return false;  // as many polygons as a planned path
    freeSlots_.clear();
    for (int i = maxAgents - 1; i >= 0; --i) freeSlots_.push_back(i);
    return true;
}

// ---------------------------------------------------------------- membership and requests

int Crowd::Add(dtPolyRef ref, const float* pos, const CrowdParams& params) {
    if (freeSlots_.empty()) return -1;
    const int s = freeSlots_.back();
    freeSlots_.pop_back();
    used_[s] = 1;
    walking_[s] = ref != 0;
    partial_[s] = 0;
    pos_[s] = {pos[0], pos[1], pos[2]};
    vel_[s] = dvel_[s] = nvel_[s] = disp_[s] = Vec3{};
    desiredSpeed_[s] = replanTime_[s] = topologyTime_[s] = 0;
    params_[s] = params;
    target_[s] = CrowdTarget::None;
    targetRef_[s] = 0;
    neighbourCount_[s] = 0;
    corridors_[s].reset(ref, pos);
    boundaries_[s].reset();
    corners_[s] = Corners{};
    active_.insert(std::lower_bound(active_.begin(), active_.end(), s), s);
    return s;
}

void Crowd::Remove(int slot) {
    if (!used_[slot]) return;
    used_[slot] = 0;
    active_.erase(std::lower_bound(active_.begin(), active_.end(), slot));
    freeSlots_.push_back(slot);
}

void Crowd::SetCorridor(int slot, dtPolyRef targetRef, const float* end, const dtPolyRef* polys, int count) {
    corridors_[slot].setCorridor(end, polys, count);
    targetRef_[slot] = targetRef;
    targetPos_[slot] = {end[0], end[1], end[2]};
    target_[slot] = CrowdTarget::Valid;
    partial_[slot] = 0;
    replanTime_[slot] = 0;
    corners_[slot].kept = false;
}

void Crowd::RequestTarget(int slot, dtPolyRef ref, const float* pos) {
    targetRef_[slot] = ref;
    targetPos_[slot] = {pos[0], pos[1], pos[2]};
    target_[slot] = CrowdTarget::Valid;
    Replan(slot);
}

void Crowd::ResetTarget(int slot) {
    target_[slot] = CrowdTarget::None;
    targetRef_[slot] = 0;
    targetPos_[slot] = dvel_[slot] = Vec3{};
    corners_[slot].kept = false;
}

void Crowd::MarkTilesChanged() {
    tilesChanged_ = true;
    for (Corners& c : corners_) c.kept = false;
}

void Crowd::Replan(int slot) {
    dtPathCorridor& corridor = corridors_[slot];
    float end[3];
    if (planner_(corridor.getFirstPoly(), P(pos_[slot]), targetRef_[slot], P(targetPos_[slot]), scratchPolys_, end) &&
        !scratchPolys_.empty()) {
        corridor.setCorridor(end, scratchPolys_.data(), static_cast<int>(scratchPolys_.size()));
        partial_[slot] = scratchPolys_.back() != targetRef_[slot];
        target_[slot] = CrowdTarget::Valid;
    } else {
        corridor.reset(corridor.getFirstPoly(), P(pos_[slot]));
        partial_[slot] = 0;
        target_[slot] = CrowdTarget::Failed;
    }
    boundaries_[slot].reset();
    replanTime_[slot] = 0;
    corners_[slot].kept = false;
}

// ---------------------------------------------------------------- the step

void Crowd::Step(float dt) {
    ++frame_;
    CheckCorridors(dt);
    OptimizeTopology(dt);
    BuildGrid();
    for (int s : active_) {
        if (!walking_[s]) continue;
        // The walls near the agent are gathered again once it has gone a quarter of its range.
        const float threshold = params_[s].collisionQueryRange * 0.25f;
        if (FlatDistSqr(P(pos_[s]), boundaries_[s].getCenter()) > threshold * threshold)
            boundaries_[s].update(corridors_[s].getFirstPoly(), P(pos_[s]), params_[s].collisionQueryRange, query_,
                                  filter_);
        FindNeighbours(s);
    }
    for (int s : active_) {
        if (!walking_[s] || target_[s] == CrowdTarget::None) continue;
        UpdateCorners(s);
        if ((params_[s].flags & kOptimizeVisibility) && corners_[s].count > 0) OptimizeVisibility(s);
    }
    for (int s : active_)
        if (walking_[s] && target_[s] != CrowdTarget::None) Steer(s);
    for (int s : active_)
        if (walking_[s]) Avoid(s);
    for (int s : active_)
        if (walking_[s]) Integrate(s, dt);
    ResolveCollisions();
    for (int s : active_)
        if (walking_[s]) MoveOnSurface(s);
}

void Crowd::CheckCorridors(float dt) {
    const bool deep = tilesChanged_;
    tilesChanged_ = false;
    for (int s : active_) {
        if (!walking_[s]) continue;
        replanTime_[s] += dt;
        bool replan = false;
        dtPathCorridor& corridor = corridors_[s];
        // References die only when their tile is rebuilt, so they are checked only then.
        if (deep) {
            if (!query_->isValidPolyRef(corridor.getFirstPoly(), filter_)) {
                float nearest[3];
                dtVcopy(nearest, P(pos_[s]));
                dtPolyRef ref = 0;
                query_->findNearestPoly(P(pos_[s]), placementExtents_, filter_, &ref, nearest);
                if (!ref) {
                    corridor.reset(0, nearest);
                    partial_[s] = 0;
                    boundaries_[s].reset();
                    walking_[s] = 0;
                    continue;
                }
                corridor.fixPathStart(ref, nearest);
                boundaries_[s].reset();
                pos_[s] = {nearest[0], nearest[1], nearest[2]};
                replan = true;
            }
            if (!boundaries_[s].isValid(query_, filter_)) boundaries_[s].reset();
            if (target_[s] == CrowdTarget::None) continue;
            if (target_[s] == CrowdTarget::Valid && !query_->isValidPolyRef(targetRef_[s], filter_)) {
                float nearest[3];
                dtVcopy(nearest, P(targetPos_[s]));
                dtPolyRef ref = 0;
                query_->findNearestPoly(P(targetPos_[s]), placementExtents_, filter_, &ref, nearest);
                targetRef_[s] = ref;
                targetPos_[s] = {nearest[0], nearest[1], nearest[2]};
                replan = true;
                if (!ref) {
                    corridor.reset(corridor.getFirstPoly(), P(pos_[s]));
                    partial_[s] = 0;
                    target_[s] = CrowdTarget::None;
                    corners_[s].kept = false;
                    continue;
                }
            }
            if (!corridor.isValid(kCheckLookAhead, query_, filter_)) replan = true;
        } else if (target_[s] == CrowdTarget::None) {
            continue;
        }
        // A corridor that ends short of its target near the agent: try again now and then.
        if (target_[s] == CrowdTarget::Valid && replanTime_[s] > kTargetReplanDelay &&
            corridor.getPathCount() < kCheckLookAhead && corridor.getLastPoly() != targetRef_[s])
            replan = true;
        if (replan) {
            ++stats_.replans;
            Replan(s);
        }
    }
}

void Crowd::OptimizeTopology(float dt) {
    int chosen = -1;
    for (int s : active_) {
        if (!walking_[s] || target_[s] == CrowdTarget::None || !(params_[s].flags & kOptimizeTopology)) continue;
        topologyTime_[s] += dt;
        if (topologyTime_[s] >= kTopologyPeriod && (chosen < 0 || topologyTime_[s] > topologyTime_[chosen])) chosen = s;
    }
    if (chosen < 0) return;
    if (corridors_[chosen].optimizePathTopology(query_, filter_)) corners_[chosen].kept = false;
    topologyTime_[chosen] = 0;
}

void Crowd::BuildGrid() {
    // Cells as wide as the longest query range, so every query looks at 3 × 3 cells at most.
    float range = 0.1f, lo[2] = {FLT_MAX, FLT_MAX}, hi[2] = {-FLT_MAX, -FLT_MAX};
    int count = 0;
    for (int s : active_) {
        if (!walking_[s]) continue;
        range = std::max(range, params_[s].collisionQueryRange);
        lo[0] = std::min(lo[0], pos_[s].x), hi[0] = std::max(hi[0], pos_[s].x);
        lo[1] = std::min(lo[1], pos_[s].z), hi[1] = std::max(hi[1], pos_[s].z);
        ++count;
    }
    if (count == 0) {
        gridSize_[0] = gridSize_[1] = 0;
        return;
    }
    // Agents spread far apart would make a huge sparse grid: widen the cells instead.
    const double cells = (static_cast<double>(hi[0] - lo[0]) / range + 1) * (static_cast<double>(hi[1] - lo[1]) / range + 1);
    const double budget = 4.0 * count + 1024;
    cellSize_ = cells > budget ? range * static_cast<float>(std::sqrt(cells / budget)) * 1.01f : range;
    gridMin_[0] = lo[0], gridMin_[1] = lo[1];
    gridSize_[0] = static_cast<int>((hi[0] - lo[0]) / cellSize_) + 1;
    gridSize_[1] = static_cast<int>((hi[1] - lo[1]) / cellSize_) + 1;
    cellStart_.assign(static_cast<size_t>(gridSize_[0]) * gridSize_[1] + 1, 0);
    cellOf_.resize(active_.size());
    for (size_t i = 0; i < active_.size(); ++i) {
        const int s = active_[i];
        if (!walking_[s]) continue;
        const int cx = std::min(static_cast<int>((pos_[s].x - gridMin_[0]) / cellSize_), gridSize_[0] - 1);
        const int cz = std::min(static_cast<int>((pos_[s].z - gridMin_[1]) / cellSize_), gridSize_[1] - 1);
        cellOf_[i] = static_cast<uint32_t>(cz * gridSize_[0] + cx);
        ++cellStart_[cellOf_[i] + 1];
    }
    for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
    gridPos_.resize(static_cast<size_t>(count));
    gridHeight_.resize(static_cast<size_t>(count));
    gridSlot_.resize(static_cast<size_t>(count));
    cellFill_.assign(cellStart_.begin(), cellStart_.end() - 1);
    for (size_t i = 0; i < active_.size(); ++i) {
        const int s = active_[i];
        if (!walking_[s]) continue;
        const uint32_t at = cellFill_[cellOf_[i]]++;
        gridPos_[at] = pos_[s];
        gridHeight_[at] = params_[s].height;
        gridSlot_[at] = s;
    }
}

void Crowd::FindNeighbours(int slot) {
    const Vec3 p = pos_[slot];
    const float range = params_[slot].collisionQueryRange, height = params_[slot].height;
    const int x0 = std::max(0, static_cast<int>(std::floor((p.x - range - gridMin_[0]) / cellSize_)));
    const int x1 = std::min(gridSize_[0] - 1, static_cast<int>(std::floor((p.x + range - gridMin_[0]) / cellSize_)));
    const int z0 = std::max(0, static_cast<int>(std::floor((p.z - range - gridMin_[1]) / cellSize_)));
    const int z1 = std::min(gridSize_[1] - 1, static_cast<int>(std::floor((p.z + range - gridMin_[1]) / cellSize_)));
    int* ids = &neighbours_[static_cast<size_t>(slot) * maxNeighbours_];
    float dists[kNeighbourLimit];
    int n = 0;
    for (int z = z0; z <= z1; ++z) {
        const uint32_t row = static_cast<uint32_t>(z * gridSize_[0]);
        // The cells of one row lie side by side: one run of entries.
        for (uint32_t e = cellStart_[row + x0], end = cellStart_[row + x1 + 1]; e < end; ++e) {
            const Vec3& q = gridPos_[e];
            if (std::fabs(p.y - q.y) >= (height + gridHeight_[e]) * 0.5f) continue;
            const float dx = p.x - q.x, dz = p.z - q.z, d = dx * dx + dz * dz;
            if (d > range * range || gridSlot_[e] == slot) continue;
            n = AddNeighbour(gridSlot_[e], d, ids, dists, n, maxNeighbours_);
        }
    }
    neighbourCount_[slot] = static_cast<uint8_t>(n);
}

// ---------------------------------------------------------------- corners

void Crowd::UpdateCorners(int slot) {
    const Corners& c = corners_[slot];
    const dtPathCorridor& corridor = corridors_[slot];
    if (c.kept && (frame_ + static_cast<unsigned>(slot)) % kCornerRefreshPeriod != 0 &&
        c.firstPoly == corridor.getFirstPoly() && c.pathCount == corridor.getPathCount() && CornersStillHold(slot)) {
        ++stats_.cornersKept;
        return;
    }
    ++stats_.cornersFound;
    FindCorners(slot);
}

bool Crowd::CornersStillHold(int slot) const {
    // The funnel from here gives the same corners when the way to the first one is still clear
    // through the portals before it and the path still bends the same way there: the rest of the
    // corners are found from that corner on and do not depend on where the agent stands.
    const Corners& c = corners_[slot];
    const float* p = corridors_[slot].getPos();
    const float* first = c.verts;
    if (FlatDistSqr(p, first) <= kMinCornerDistance * kMinCornerDistance) return false;
    for (int i = 0; i < c.portalCount; ++i)
        if (!(dtTriArea2D(p, first, c.portals[i]) < 0) || !(dtTriArea2D(p, first, c.portals[i] + 3) > 0)) return false;
    // The portal the first corner ends: its other end must lie on its own side of the way.
    if (c.cornerSide != 0) {
        const float* portal = c.portals[c.portalCount];
        if (c.cornerSide > 0 ? !(dtTriArea2D(p, first, portal + 3) > 0) : !(dtTriArea2D(p, first, portal) < 0))
            return false;
    }
    if (c.count < 2) return true;
    const float turn = dtTriArea2D(p, first, c.verts + 3);
    return (turn > 0 ? 1 : turn < 0 ? -1 : 0) == c.turn;
}

void Crowd::FindCorners(int slot) {
    Corners& c = corners_[slot];
    const dtPathCorridor& corridor = corridors_[slot];
    const dtPolyRef* path = corridor.getPath();
    const int n = corridor.getPathCount();
    c.count = 0;
    c.end = false;
    c.kept = false;
    if (n == 0) return;
    // Both ends are put on their polygons first, as findStraightPath does.
    float start[3], end[3];
    if (dtStatusFailed(query_->closestPointOnPolyBoundary(path[0], corridor.getPos(), start)) ||
        dtStatusFailed(query_->closestPointOnPolyBoundary(path[n - 1], corridor.getTarget(), end)))
        return;
    constexpr int kFound = kMaxCorners + 1;  // the start, then the corners
    float verts[kFound * 3];
    int brokenAt = -1;
    const PolyGraph& graph = *graph_;
    int count = StraightPathOver(
        start, end, n - 1,
        [&](int i, const float*& left, const float*& right) {
            const float* portal = graph.PortalBetween(path[i], path[i + 1]);
            if (!portal) return false;
            left = portal;
            right = portal + 3;
            return true;
        },
        verts, kFound, &brokenAt);
    if (brokenAt >= 0) {
        // The corridor breaks at a polygon no longer linked: end at the last good one.
        float clamped[3];
        if (count < kFound && dtStatusSucceed(query_->closestPointOnPolyBoundary(path[brokenAt], end, clamped)) &&
            !(count > 0 && dtVequal(&verts[(count - 1) * 3], clamped)))
            dtVcopy(&verts[(count++) * 3], clamped);
    }
    const bool reachesEnd = brokenAt < 0 && count > 0 && dtVequal(&verts[(count - 1) * 3], end);
    // Corners the agent already stands on are dropped.
    int skip = 0;
    while (skip < count && FlatDistSqr(&verts[skip * 3], corridor.getPos()) <= kMinCornerDistance * kMinCornerDistance)
        ++skip;
    c.count = static_cast<uint8_t>(std::min(count - skip, kMaxCorners));
    std::memcpy(c.verts, &verts[skip * 3], sizeof(float) * 3 * c.count);
    c.end = c.count > 0 && reachesEnd && skip + c.count == count;
    c.firstPoly = path[0];
    c.pathCount = n;
    // What tells next frame whether these still hold: the portals up to the first corner.
    if (brokenAt >= 0 || c.count == 0 || !(c.end || c.count == kMaxCorners)) return;
    if (c.count >= 2) {
        const float turn = dtTriArea2D(corridor.getPos(), c.verts, c.verts + 3);
        if (turn == 0) return;
        c.turn = turn > 0 ? 1 : -1;
    }
    // The way to the end crosses every portal; to a corner, those before the first portal it ends.
    const bool toEnd = c.count == 1;
    bool found = toEnd;
    c.cornerSide = 0;
    int portals = 0;
    for (int i = 0; i + 1 < n; ++i) {
        const float* portal = graph.PortalBetween(path[i], path[i + 1]);
        if (!portal) return;
        if (portals == kKeptPortals) return;
        c.portals[portals] = portal;
        if (!toEnd && (dtVequal(portal, c.verts) || dtVequal(portal + 3, c.verts))) {
            found = true;
            c.cornerSide = dtVequal(portal, c.verts) ? 1 : -1;
            break;
        }
        ++portals;
    }
    if (!found) return;
    c.portalCount = static_cast<uint8_t>(portals);
    c.kept = true;
}

void Crowd::OptimizeVisibility(int slot) {
    dtPathCorridor& corridor = corridors_[slot];
    const Corners& c = corners_[slot];
    const float* next = c.verts + 3 * std::min(1, c.count - 1);
    // A shortcut rewrites at most the corridor's first polygons: those tell whether it did.
    dtPolyRef before[kShortcutPolys + 1];
    const int count = corridor.getPathCount(), seen = std::min(count, kShortcutPolys + 1);
    std::copy_n(corridor.getPath(), seen, before);
    corridor.optimizePathVisibility(next, params_[slot].pathOptimizationRange, query_, filter_);
    if (corridor.getPathCount() != count || !std::equal(before, before + seen, corridor.getPath()))
        corners_[slot].kept = false;
}

// ---------------------------------------------------------------- steering and movement

void Crowd::Steer(int slot) {
    const Corners& c = corners_[slot];
    const CrowdParams& prm = params_[slot];
    const Vec3 p = pos_[slot];
    float dvel[3] = {0, 0, 0};
    if (c.count > 0) {
        const float* p0 = c.verts;
        if (prm.flags & kAnticipateTurns) {
            // Aim between the next corner and the one after, by how near the next one is.
            const float* p1 = c.verts + 3 * std::min(1, c.count - 1);
            float dir0[3] = {p0[0] - p.x, 0, p0[2] - p.z}, dir1[3] = {p1[0] - p.x, 0, p1[2] - p.z};
            const float len0 = dtVlen(dir0), len1 = dtVlen(dir1);
            if (len1 > 0.001f) dtVscale(dir1, dir1, 1.0f / len1);
            dvel[0] = dir0[0] - dir1[0] * len0 * 0.5f;
            dvel[2] = dir0[2] - dir1[2] * len0 * 0.5f;
        } else {
            dvel[0] = p0[0] - p.x;
            dvel[2] = p0[2] - p.z;
        }
        dtVnormalize(dvel);
    }
    // Slow down within two radii of the end.
    const float slowDown = prm.radius * 2;
    float toGoal = slowDown;
    if (c.count > 0 && c.end) toGoal = std::min(std::sqrt(FlatDistSqr(P(p), c.verts + 3 * (c.count - 1))), slowDown);
    desiredSpeed_[slot] = prm.maxSpeed;
    dtVscale(dvel, dvel, prm.maxSpeed * toGoal / slowDown);

    if (prm.flags & kSeparate) {
        const float range = prm.collisionQueryRange, invRange = 1.0f / range;
        float w = 0, disp[3] = {0, 0, 0};
        const int* ids = &neighbours_[static_cast<size_t>(slot) * maxNeighbours_];
        for (int j = 0; j < neighbourCount_[slot]; ++j) {
            const Vec3& q = pos_[ids[j]];
            float diff[3] = {p.x - q.x, 0, p.z - q.z};
            const float d2 = dtVlenSqr(diff);
            if (d2 < 0.00001f || d2 > range * range) continue;
            const float d = std::sqrt(d2);
            dtVmad(disp, disp, diff, prm.separationWeight * (1.0f - dtSqr(d * invRange)) / d);
            w += 1.0f;
        }
        if (w > 0.0001f) {
            dtVmad(dvel, dvel, disp, 1.0f / w);
            const float speed2 = dtVlenSqr(dvel), desired2 = dtSqr(desiredSpeed_[slot]);
            if (speed2 > desired2) dtVscale(dvel, dvel, desired2 / speed2);
        }
    }
    dvel_[slot] = {dvel[0], dvel[1], dvel[2]};
}

void Crowd::Avoid(int slot) {
    const CrowdParams& prm = params_[slot];
    if (!(prm.flags & kAvoidAgents)) {
        nvel_[slot] = dvel_[slot];
        return;
    }
    avoidance_->reset();
    const int* ids = &neighbours_[static_cast<size_t>(slot) * maxNeighbours_];
    for (int j = 0; j < neighbourCount_[slot]; ++j) {
        const int o = ids[j];
        if (params_[o].avoidancePriority > prm.avoidancePriority) continue;  // less important: it makes way
        avoidance_->addCircle(P(pos_[o]), params_[o].radius, P(vel_[o]), P(dvel_[o]));
    }
    const dtLocalBoundary& boundary = boundaries_[slot];
    for (int j = 0; j < boundary.getSegmentCount(); ++j) {
        const float* s = boundary.getSegment(j);
        if (dtTriArea2D(P(pos_[slot]), s, s + 3) < 0.0f) continue;  // walls seen from behind
        avoidance_->addSegment(s, s + 3);
    }
    avoidance_->sampleVelocityAdaptive(P(pos_[slot]), prm.radius, desiredSpeed_[slot], P(vel_[slot]), P(dvel_[slot]),
                                       P(nvel_[slot]), &levels_[prm.avoidanceLevel]);
}

void Crowd::Integrate(int slot, float dt) {
    // Velocity follows the chosen one within the agent's acceleration.
    const float maxDelta = params_[slot].maxAcceleration * dt;
    float dv[3];
    dtVsub(dv, P(nvel_[slot]), P(vel_[slot]));
    const float ds = dtVlen(dv);
    if (ds > maxDelta) dtVscale(dv, dv, maxDelta / ds);
    dtVadd(P(vel_[slot]), P(vel_[slot]), dv);
    if (dtVlen(P(vel_[slot])) > 0.0001f)
        dtVmad(P(pos_[slot]), P(pos_[slot]), P(vel_[slot]), dt);
    else
        vel_[slot] = Vec3{};
}

void Crowd::ResolveCollisions() {
    for (int pass = 0; pass < kCollisionPasses; ++pass) {
        for (int s : active_) {
            if (!walking_[s]) continue;
            float disp[3] = {0, 0, 0}, w = 0;
            const int* ids = &neighbours_[static_cast<size_t>(s) * maxNeighbours_];
            for (int j = 0; j < neighbourCount_[s]; ++j) {
                const int o = ids[j];
                float diff[3] = {pos_[s].x - pos_[o].x, 0, pos_[s].z - pos_[o].z};
                const float reach = params_[s].radius + params_[o].radius;
                float d = dtVlenSqr(diff);
                if (d > reach * reach) continue;
                d = std::sqrt(d);
                float push;
                if (d < 0.0001f) {
                    // On top of each other: part along opposite sides of the wanted motion.
                    if (s > o)
                        dtVset(diff, -dvel_[s].z, 0, dvel_[s].x);
                    else
                        dtVset(diff, dvel_[s].z, 0, -dvel_[s].x);
                    push = 0.01f;
                } else {
                    push = (1.0f / d) * ((reach - d) * 0.5f) * kCollisionResolveFactor;
                }
                dtVmad(disp, disp, diff, push);
                w += 1.0f;
            }
            if (w > 0.0001f) dtVscale(disp, disp, 1.0f / w);
            disp_[s] = {disp[0], disp[1], disp[2]};
        }
        for (int s : active_)
            if (walking_[s]) pos_[s] = pos_[s] + disp_[s];
    }
}

void Crowd::MoveOnSurface(int slot) {
    dtPathCorridor& corridor = corridors_[slot];
    const dtPolyRef first = corridor.getFirstPoly();
    const int count = corridor.getPathCount();
    corridor.movePosition(P(pos_[slot]), query_, filter_);
    const float* at = corridor.getPos();
    pos_[slot] = {at[0], at[1], at[2]};
    // A move changes the corridor only at its start (a polygon entered or left).
    if (corridor.getFirstPoly() != first || corridor.getPathCount() != count) corners_[slot].kept = false;
    if (target_[slot] == CrowdTarget::None) {
        corridor.reset(corridor.getFirstPoly(), at);
        partial_[slot] = 0;
    }
}

}  // namespace Engine::NavInternal
