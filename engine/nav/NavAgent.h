// NavAgent: a unit that walks the walkable surface. The crowd moves it with local avoidance;
// its object gets the agent's position every frame and turns toward its motion at angularSpeed.
// Field changes (speed, acceleration, radius …) apply in the next navigation step.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Vec.h"
#include "engine/nav/NavPath.h"

namespace Engine {

class NavWorld;

/// A crowd member; enabling and disabling the component adds it to and removes it from the crowd.
class NavAgent : public Component {
public:
    float speed = 3.5f;             ///< top speed, metres per second
    float angularSpeed = 120.0f;    ///< how fast the object turns toward its motion, degrees per second
    float acceleration = 8.0f;      ///< metres per second squared
    float radius = 0.5f;            ///< body radius for avoidance, metres
    float height = 2.0f;            ///< body height, metres
    float stoppingDistance = 0.0f;  ///< the agent stops this close to the end of its path
    /// 0 (most important) to 99: an agent's avoidance steers round neighbours as important as it
    /// or more, and ignores less important ones (they make way). A chaser more important than
    /// what it chases closes in instead of keeping off it.
    int avoidancePriority = 50;

    /// Plans a path to the surface point nearest `target` (or the reachable point nearest that);
    /// false when the agent is off the surface or no surface is near `target`.
    bool SetDestination(Vec3 target);
    /// Follows a ready path (one FindPath gave); false for an invalid or empty path.
    bool SetPath(const NavPath& path);
    /// Drops the path; the agent slows to a halt.
    void ResetPath();
    /// A stopped agent keeps its path but does not move along it.
    bool IsStopped() const { return stopped_; }
    void SetStopped(bool stopped) { stopped_ = stopped; }
    /// True from a successful SetDestination / SetPath until arrival or ResetPath.
    bool HasPath() const { return hasPath_; }
    /// Status of the path being followed (or last followed); Invalid before any.
    NavPathStatus PathStatus() const;
    /// Current velocity, metres per second (zero while not on the surface).
    Vec3 Velocity() const;
    /// Length of the rest of the path along its corners; 0 without a path.
    float RemainingDistance() const;
    /// Where the path ends (the settled destination).
    Vec3 Destination() const { return destination_; }
    /// Puts the agent (and its object) on the surface point nearest `position`, dropping its
    /// path; false when no surface lies within its radius.
    bool Warp(Vec3 position);
    /// True while the agent is on the surface and moved by the crowd.
    bool IsOnSurface() const { return crowdIndex_ >= 0; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavWorld;
    NavWorld* world_ = nullptr;
    int crowdIndex_ = -1;
    bool stopped_ = false;
    bool hasPath_ = false;
    bool reportedOffSurface_ = false;
    NavPathStatus status_ = NavPathStatus::Invalid;
    Vec3 destination_;
    Vec3 lastWritten_;          ///< position the crowd last gave the object
    uint64_t seenChange_ = 0;   ///< the transform's change count once the crowd's writes were seen
    float applied_[5] = {};     ///< crowd parameters last sent: speed (0 when stopped), acceleration, radius, height, avoidance priority
    float closestRemaining_ = 0;  ///< least remaining distance seen on this path
    float stalled_ = 0;           ///< seconds without getting closer to the end
};

}  // namespace Engine
