// Wanderer: a NavAgent-driven unit that strolls between random reachable points of the walkable
// surface near where it stands, pausing between trips, sometimes at a run. The Animator on its
// object gets "Walk" and "Run" from the speed it actually moves at. Needs a NavAgent on its object.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/nav/NavAgent.h"

namespace Engine::Demo {

/// Picks destinations for the NavAgent on its object and drives its Animator.
class Wanderer : public Component {
public:
    float radius = 8;          ///< a destination lies at most this far from where a trip starts, metres
    float minTrip = 1.5f;      ///< shorter trips are not worth the walk, metres
    float walkSpeed = 1.6f;    ///< agent speed on a walk, metres per second
    float runSpeed = 3.8f;     ///< agent speed on a run
    float runChance = 0.2f;    ///< share of trips taken at a run, 0..1
    float pauseMin = 0.4f;     ///< rest between trips, seconds (random in [pauseMin, pauseMax])
    float pauseMax = 2.5f;

    /// Trips started so far.
    int Trips() const { return trips_; }
    /// Below this speed the animator shows the unit standing.
    static constexpr float kStandingSpeed = 0.15f;
    /// Speed above which the animator shows a run: halfway between walking and running.
    float RunThreshold() const { return (walkSpeed + runSpeed) * 0.5f; }

    void OnStart() override;
    void OnUpdate(float dt) override;

private:
    bool StartTrip();
    void DriveAnimator();

    Ref<NavAgent> agent_;
    Ref<Animator> animator_;
    float pause_ = 0;
    bool travelling_ = false;
    int trips_ = 0;
};

}  // namespace Engine::Demo
