// Wanderer: random reachable trips for a NavAgent, and the walk/run flags of its Animator.
#include "engine/demo/Wanderer.h"

#include <cmath>
#include <numbers>

#include "engine/core/App.h"
#include "engine/core/Error.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/nav/NavWorld.h"

namespace Engine::Demo {

namespace {
constexpr int kWalk = Animator::ParamId("Walk");
constexpr int kRun = Animator::ParamId("Run");
constexpr int kCycleOffset = Animator::ParamId("CycleOffset");
// Random points that miss the surface (inside a wall, past the floor) are drawn again a few times.
constexpr int kTripAttempts = 6;
// How far a random point may lie from the surface and still be snapped onto it.
constexpr float kSnapDistance = 1.0f;
// After a frame with no trip found the unit waits this long before trying again.
constexpr float kRetryDelay = 0.5f;

float FlatLength(Vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }
}  // namespace

void Wanderer::OnStart() {
    if (pauseMax < pauseMin)
        throw Error(ErrorKind::Data, "Wanderer on '" + GetObject().Path() + "': pauseMax is below pauseMin; make pauseMax at least pauseMin");
    if (runSpeed < walkSpeed)
        throw Error(ErrorKind::Data, "Wanderer on '" + GetObject().Path() + "': runSpeed is below walkSpeed; make runSpeed at least walkSpeed");
    agent_ = GetComponent<NavAgent>();
    if (!agent_) throw Error(ErrorKind::MissingObject, "Wanderer on '" + GetObject().Path() + "' needs a NavAgent on the same object");
    animator_ = GetComponent<Animator>();
    // Units start at different points of their cycles and set off at different moments.
    if (animator_) animator_->SetFloat(kCycleOffset, Random::Value());
    pause_ = Random::Range(0.0f, pauseMax);
}

void Wanderer::OnUpdate(float dt) {
    if (!agent_) return;
    NavAgent& agent = *agent_;
    if (travelling_ && !agent.HasPath()) {
        travelling_ = false;
        pause_ = Random::Range(pauseMin, pauseMax);
    }
    if (!travelling_ && agent.IsOnSurface()) {
        pause_ -= dt;
        if (pause_ <= 0) {
            travelling_ = StartTrip();
            if (!travelling_) pause_ = kRetryDelay;
        }
    }
    DriveAnimator();
}

bool Wanderer::StartTrip() {
    NavWorld& nav = App::Current()->GetService<NavWorld>();
    const Vec3 here = GetTransform().Position();
    for (int attempt = 0; attempt < kTripAttempts; ++attempt) {
        const float angle = Random::Range(0.0f, 2 * std::numbers::pi_v<float>);
        const float reach = radius * std::sqrt(Random::Value());  // even over the disc, not bunched at its centre
        const Vec3 wanted{here.x + std::cos(angle) * reach, here.y, here.z + std::sin(angle) * reach};
        std::optional<Vec3> goal = nav.NearestSurfacePoint(wanted, kSnapDistance);
        if (!goal || FlatLength(*goal - here) < minTrip) continue;
        NavPath path = nav.FindPath(here, *goal);
        if (path.status != NavPathStatus::Complete) continue;
        agent_->speed = Random::Value() < runChance ? runSpeed : walkSpeed;
        if (!agent_->SetPath(path)) continue;
        ++trips_;
        return true;
    }
    return false;
}

void Wanderer::DriveAnimator() {
    if (!animator_) return;
    const float speed = FlatLength(agent_->Velocity());
    animator_->SetBool(kWalk, speed > kStandingSpeed);
    animator_->SetBool(kRun, speed > RunThreshold());
}

}  // namespace Engine::Demo
