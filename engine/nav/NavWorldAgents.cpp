// NavWorld's crowd: placing agents on the surface, handing them paths (our own plan written into
// their corridor, so a ready path is followed as given), the crowd step, arrival, and writing
// each agent's position and heading back to its object.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <DetourCommon.h>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/math/Quat.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavWorld.h"
#include "engine/nav/internal/NavWorldImpl.h"

namespace Engine {

using namespace NavInternal;

namespace {
constexpr float kDeg2Rad = std::numbers::pi_v<float> / 180;

Vec3 ToVec(const float* v) { return {v[0], v[1], v[2]}; }

/// The yaw-only rotation whose forward (+z) points along the flat, non-zero `heading`; what
/// Quat::LookRotation gives for it, from half-angle identities instead of a basis matrix.
Quat FacingAlong(Vec3 heading) {
    const float length = std::sqrt(heading.x * heading.x + heading.z * heading.z);
    const float c = std::clamp(heading.z / length, -1.0f, 1.0f);  // cosine of the yaw
    const float halfSin = std::sqrt((1 - c) * 0.5f), halfCos = std::sqrt((1 + c) * 0.5f);
    return {0, heading.x < 0 ? -halfSin : halfSin, 0, halfCos};
}

}  // namespace

// ---------------------------------------------------------------- crowd membership

void NavWorld::AddAgent(NavAgent& agent) {
    agent.world_ = this;
    agent.reportedOffSurface_ = false;
    impl_->agents.push_back(&agent);
    // Only a current mesh takes the agent at once. While a reload's new floors wait for the
    // rebuild before the first start pass, the mesh standing is the last scene's: an agent put
    // on it would stand on floors that are gone (or miss them), so it waits for that rebuild, or
    // for its first path, which rebuilds first.
    if (impl_->crowd && !impl_->surfacesChanged && !impl_->settingsChanged) impl_->PlaceAgent(agent, agent.GetTransform().Position());
}

void NavWorld::RemoveAgent(NavAgent& agent) {
    impl_->LeaveCrowd(agent);
    agent.hasPath_ = false;
    agent.world_ = nullptr;
    std::erase(impl_->agents, &agent);
}

void NavWorld::Impl::InitCrowd() {
    crowd = std::make_unique<Crowd>();
    auto plan = [this](dtPolyRef startRef, const float* start, dtPolyRef goalRef, const float* goal,
                       std::vector<dtPolyRef>& polys, float* end) {
        Vec3 reached;
        bool partial = false;
        if (!PlanPolygons(startRef, ToVec(start), goalRef, ToVec(goal), polys, reached, partial)) return false;
        std::copy_n(&reached.x, 3, end);
        return true;
    };
    if (!crowd->Init(settings.maxAgents, settings.maxNeighbours, settings.maxAgentRadius, *query, graph, filter, plan))
        throw Error(ErrorKind::Data, Format("Navigation crowd of scene '{0}' could not start with {1} agents; lower "
                                            "NavSettings.maxAgents",
                                            SceneName(), settings.maxAgents));
}

CrowdParams NavWorld::Impl::ParamsOf(const NavAgent& a) const {
    CrowdParams p;
    p.radius = std::max(a.radius, 0.01f);
    p.height = std::max(a.height, 0.01f);
    p.maxAcceleration = std::max(a.acceleration, 0.0f);
    p.maxSpeed = a.stopped_ ? 0.0f : std::max(a.speed, 0.0f);
    p.collisionQueryRange = p.radius * settings.collisionQueryRadii;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = settings.separationWeight;
    // Visibility shortcuts are switched on per frame for a quarter of the agents (StepAgents).
    p.flags = static_cast<uint8_t>(kAnticipateTurns | kAvoidAgents | kOptimizeTopology |
                                   (settings.separationWeight > 0 ? kSeparate : 0));
    p.avoidanceLevel = static_cast<uint8_t>(settings.avoidanceQuality);
    p.avoidancePriority = static_cast<uint8_t>(std::clamp(a.avoidancePriority, 0, 99));
    return p;
}

bool NavWorld::Impl::PlaceAgent(NavAgent& a, Vec3 position) {
    if (!crowd) return false;
    const CrowdParams params = ParamsOf(a);
    const float extents[3] = {params.radius, params.height, params.radius};
    Vec3 nearest;
    const dtPolyRef ref = NearestPoly(position, extents, params.radius, nearest);
    if (!ref) {
        if (!a.reportedOffSurface_)
            Log::Warning(Format("NavAgent on '{0}' is off the walkable surface at ({1}, {2}, {3}): no surface within its "
                                "radius {4}; it stays inactive until warped onto the surface",
                                a.GetObject().Path(), position.x, position.y, position.z, params.radius));
        a.reportedOffSurface_ = true;
        return false;
    }
    const int index = crowd->Add(ref, &nearest.x, params);
    if (index < 0) {
        if (!a.reportedOffSurface_)
            Log::Warning(Format("NavAgent on '{0}' could not join the crowd: it already holds NavSettings.maxAgents "
                                "({1}) agents; raise maxAgents",
                                a.GetObject().Path(), settings.maxAgents));
        a.reportedOffSurface_ = true;
        return false;
    }
    a.crowdIndex_ = index;
    a.applied_[0] = params.maxSpeed, a.applied_[1] = params.maxAcceleration;
    a.applied_[2] = params.radius, a.applied_[3] = params.height, a.applied_[4] = params.avoidancePriority;
    Transform& t = a.GetTransform();
    if ((t.Position() - nearest).SqrLength() > 0) t.SetPosition(nearest);
    a.lastWritten_ = t.Position();
    a.seenChange_ = t.ChangeCount();
    return true;
}

void NavWorld::Impl::PlacePendingAgents() {
    for (NavAgent* a : agents) {
        if (a->crowdIndex_ >= 0 || a->reportedOffSurface_) continue;
        if (!crowd) {
            Log::Error(Format("NavAgent on '{0}' has no surface to stand on: {1}", a->GetObject().Path(),
                              buildError.empty() ? NoFloorMessage() : buildError));
            a->reportedOffSurface_ = true;
            continue;
        }
        PlaceAgent(*a, a->GetTransform().Position());
    }
}

void NavWorld::Impl::LeaveCrowd(NavAgent& a) {
    if (a.crowdIndex_ >= 0 && crowd) crowd->Remove(a.crowdIndex_);
    a.crowdIndex_ = -1;
}

void NavWorld::Impl::ReplaceAfterMove(NavAgent& a, Vec3 position) {
    const bool hadPath = a.hasPath_;
    const Vec3 destination = a.destination_;
    LeaveCrowd(a);
    a.hasPath_ = false;
    a.reportedOffSurface_ = false;
    if (PlaceAgent(a, position) && hadPath) PlanAgentTo(a, destination);
}

void NavWorld::Impl::SyncParams(NavAgent& a) {
    const CrowdParams p = ParamsOf(a);
    const float now[5] = {p.maxSpeed, p.maxAcceleration, p.radius, p.height, static_cast<float>(p.avoidancePriority)};
    if (std::equal(now, now + 5, a.applied_)) return;
    std::copy(now, now + 5, a.applied_);
    crowd->Params(a.crowdIndex_) = p;
}

// ---------------------------------------------------------------- paths

void NavWorld::Impl::ApplyCorridor(NavAgent& a, const std::vector<dtPolyRef>& polys, Vec3 end) {
    a.closestRemaining_ = 1e30f;
    a.stalled_ = 0;
    auto from = std::find(polys.begin(), polys.end(), crowd->Corridor(a.crowdIndex_).getFirstPoly());
    if (from == polys.end()) {
        // The agent stands off this path (it moved since the query): plan the way from where it is.
        crowd->RequestTarget(a.crowdIndex_, polys.back(), &end.x);
        return;
    }
    crowd->SetCorridor(a.crowdIndex_, polys.back(), &end.x, &*from, static_cast<int>(polys.end() - from));
}

bool NavWorld::Impl::PlanAgentTo(NavAgent& a, Vec3 target) {
    if (a.crowdIndex_ < 0) return false;
    const dtPolyRef startRef = crowd->Corridor(a.crowdIndex_).getFirstPoly();
    if (!startRef) return false;
    const float reach = settings.destinationSearch;
    const float extents[3] = {reach, reach, reach};
    Vec3 goal;
    const dtPolyRef goalRef = NearestPoly(target, extents, reach, goal);
    if (!goalRef) return false;
    std::vector<dtPolyRef> polys;
    Vec3 end;
    bool partial = false;
    if (!PlanPolygons(startRef, ToVec(crowd->Position(a.crowdIndex_)), goalRef, goal, polys, end, partial)) return false;
    ApplyCorridor(a, polys, end);
    a.status_ = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    a.destination_ = end;
    a.hasPath_ = true;
    return true;
}

bool NavWorld::Impl::AgentSetDestination(NavAgent& a, Vec3 target) {
    RequireMesh();
    if (a.crowdIndex_ < 0 && !PlaceAgent(a, a.GetTransform().Position())) return false;
    return PlanAgentTo(a, target);
}

bool NavWorld::Impl::AgentSetPath(NavAgent& a, const NavPath& path) {
    if (path.status == NavPathStatus::Invalid || path.corners.empty()) return false;
    RequireMesh();
    if (a.crowdIndex_ < 0 && !PlaceAgent(a, a.GetTransform().Position())) return false;
    std::vector<dtPolyRef> polys(path.polygons.begin(), path.polygons.end());
    const bool fresh = path.meshVersion == meshVersion && !polys.empty() &&
                       std::all_of(polys.begin(), polys.end(), [&](dtPolyRef r) { return mesh->isValidPolyRef(r); });
    if (!fresh) return PlanAgentTo(a, path.corners.back());  // made on an older mesh: plan it anew
    ApplyCorridor(a, polys, path.corners.back());
    a.status_ = path.status;
    a.destination_ = path.corners.back();
    a.hasPath_ = true;
    return true;
}

void NavWorld::Impl::AgentResetPath(NavAgent& a) {
    if (a.crowdIndex_ >= 0 && crowd) crowd->ResetTarget(a.crowdIndex_);
    a.hasPath_ = false;
}

bool NavWorld::Impl::AgentWarp(NavAgent& a, Vec3 position) {
    RequireMesh();
    LeaveCrowd(a);
    a.hasPath_ = false;
    a.reportedOffSurface_ = false;
    return PlaceAgent(a, position);
}

Vec3 NavWorld::Impl::AgentVelocity(const NavAgent& a) const {
    if (a.crowdIndex_ < 0 || !crowd) return {};
    return ToVec(crowd->Velocity(a.crowdIndex_));
}

bool NavWorld::Impl::AgentReplanned(const NavAgent& a) const {
    return a.crowdIndex_ >= 0 && crowd && crowd->Partial(a.crowdIndex_);
}

float NavWorld::Impl::AgentRemainingDistance(const NavAgent& a) const {
    if (!a.hasPath_ || a.crowdIndex_ < 0 || !crowd) return 0;
    float verts[kMaxCorners * 3];
    int count = 0;
    const dtPathCorridor& c = crowd->Corridor(a.crowdIndex_);
    if (dtStatusFailed(query->findStraightPath(c.getPos(), c.getTarget(), c.getPath(), c.getPathCount(), verts, nullptr,
                                               nullptr, &count, kMaxCorners, 0)))
        return 0;
    float total = 0;
    Vec3 previous = ToVec(c.getPos());
    for (int i = 0; i < count; ++i) {
        total += Distance(previous, ToVec(&verts[i * 3]));
        previous = ToVec(&verts[i * 3]);
    }
    return total;
}

// ---------------------------------------------------------------- the step

void NavWorld::Impl::CheckArrival(NavAgent& a, float dt) {
    const int slot = a.crowdIndex_;
    if (!a.hasPath_ || crowd->Target(slot) != CrowdTarget::Valid || a.stopped_) {
        a.stalled_ = 0;
        return;
    }
    const int corners = crowd->CornerCount(slot);
    // The crowd drops the last corner once the agent is on it.
    const bool endSeen = corners == 0 || crowd->CornersReachEnd(slot);
    float remaining = 0;
    Vec3 previous = ToVec(crowd->Position(slot));
    for (int i = 0; i < corners; ++i) {
        Vec3 corner = ToVec(crowd->Corner(slot, i));
        remaining += std::sqrt((corner.x - previous.x) * (corner.x - previous.x) +
                               (corner.z - previous.z) * (corner.z - previous.z));
        previous = corner;
    }
    if (remaining + 0.02f < a.closestRemaining_) {
        a.closestRemaining_ = remaining;
        a.stalled_ = 0;
    } else {
        a.stalled_ += dt;
    }
    // An end against a wall (or taken by another agent) may stay a few centimetres out of reach of
    // a body wider than the mesh's clearance: near enough and no longer closing in counts too.
    const bool reached = remaining <= std::max(a.stoppingDistance, settings.arriveDistance);
    const bool settled = remaining <= a.radius + settings.arriveDistance && a.stalled_ >= 0.5f;
    if (!endSeen || !(reached || settled)) return;
    crowd->ResetTarget(slot);
    a.hasPath_ = false;
}

void NavWorld::Impl::WriteBack(NavAgent& a, float dt) {
    Transform& t = a.GetTransform();
    const Vec3 position = ToVec(crowd->Position(a.crowdIndex_));
    const bool moved = (position - a.lastWritten_).SqrLength() > 0;
    // The object keeps what was written; StepAgents compares with a tolerance far above the
    // rounding of a parent's transform, so no read-back (a matrix rebuild) is needed here.
    if (moved) a.lastWritten_ = position;
    const float* velocity = crowd->Velocity(a.crowdIndex_);
    const Vec3 heading{velocity[0], 0, velocity[2]};
    if (dt <= 0 || heading.SqrLength() < 1e-4f || a.angularSpeed <= 0) {
        if (moved) t.SetPosition(position);
        a.seenChange_ = t.ChangeCount();
        return;
    }
    const Quat current = t.Rotation();
    const Quat wanted = FacingAlong(heading);
    const float maxTurn = a.angularSpeed * dt;
    // Mostly the heading is within this frame's turn: face it without interpolating.
    const bool withinReach = maxTurn >= 360 || std::fabs(Dot(current, wanted)) >= std::cos(maxTurn * kDeg2Rad * 0.5f);
    const Quat turned = withinReach ? wanted : RotateTowards(current, wanted, maxTurn);
    if (turned == current) {
        if (moved) t.SetPosition(position);
    } else {
        t.SetPositionAndRotation(moved ? position : t.Position(), turned);
    }
    a.seenChange_ = t.ChangeCount();
}

void NavWorld::StepAgents(float dt) {
    Impl& m = *impl_;
    if (!m.crowd) return;
    m.RefreshGraph();  // corners are found over the graph's portals
    for (NavAgent* a : m.agents) {
        if (a->crowdIndex_ < 0) continue;
        Transform& t = a->GetTransform();
        // Moved by game code (its change count says something wrote it since the crowd did), or
        // lost its polygon to an obstacle: put it back on the surface.
        const bool written = t.ChangeCount() != a->seenChange_;
        if ((written && (t.Position() - a->lastWritten_).SqrLength() > 1e-8f) ||
            m.crowd->Lost(a->crowdIndex_)) {
            m.ReplaceAfterMove(*a, t.Position());
            if (a->crowdIndex_ < 0) continue;
        }
        a->seenChange_ = t.ChangeCount();
        m.SyncParams(*a);
        // The shortcut raycast reaches pathOptimizationRange ahead, and the corridor rarely
        // changes in a frame: each agent tries it every kVisibilityPeriod-th frame, in turn.
        uint8_t& flags = m.crowd->Params(a->crowdIndex_).flags;
        const bool tryShortcut = (m.stepCount + static_cast<unsigned>(a->crowdIndex_)) % kVisibilityPeriod == 0;
        flags = static_cast<uint8_t>(tryShortcut ? flags | kOptimizeVisibility : flags & ~kOptimizeVisibility);
    }
    ++m.stepCount;
    if (dt > 0) m.crowd->Step(dt);
    for (NavAgent* a : m.agents) {
        if (a->crowdIndex_ < 0) continue;
        if (dt > 0) m.CheckArrival(*a, dt);
        m.WriteBack(*a, dt);
    }
}

}  // namespace Engine
