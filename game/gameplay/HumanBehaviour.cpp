// Wandering, zombie detection and flight of a human, as three routines: Wandering (trips around
// defaultPosition with pauses), CheckForZombie (a sphere overlap every 0.1 s that starts and ends
// flights) and Flee (a new destination away from the zombies every 0.5 s while fleeing).
#include "game/gameplay/HumanBehaviour.h"

#include <limits>

#include "engine/core/App.h"
#include "engine/core/Error.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/events/EventLog.h"
#include "engine/math/Quat.h"
#include "engine/nav/NavObstacle.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/gameplay/UnitRecords.h"
#include "game/settings/GameSettings.h"

namespace Orvekin::Gameplay {

using Engine::Vec3;

namespace {

// An agent moves once its squared speed is above the smallest positive float.
constexpr float kMoving = std::numeric_limits<float>::denorm_min();
// Directions shorter than this are no direction at all.
constexpr float kShortestDirection = 0.00001f;

}  // namespace

void HumanBehaviour::OnCreate() { agent = GetComponent<Engine::NavAgent>(); }

void HumanBehaviour::OnStart() {
    if (canRun) Initialize();
}

Engine::NavAgent& HumanBehaviour::Agent() const {
    if (!agent)
        throw Engine::Error(Engine::ErrorKind::MissingObject,
                            "HumanBehaviour on '" + GetObject().Path() + "' needs an Engine.NavAgent on its own object to walk");
    return *agent;
}

float HumanBehaviour::AgentVelocitySqrMagnitude() const {
    const Engine::NavAgent* a = agent.Get();
    return a ? a->Velocity().SqrLength() : 0.0f;
}

void HumanBehaviour::StopBehaviour() {
    if (Engine::NavAgent* a = agent.Get()) a->SetEnabled(false);
    StopAllRoutines();
    wanderingBehaviour = {};
    SetEnabled(false);
}

void HumanBehaviour::Initialize() {
    const Settings::GameSettings& settings = *Settings::GameSettings::Instance();
    humanSettings = &settings.HumanSettings();
    zombiesLayer = settings.ZombiesLayer();
    Engine::NavAgent& a = Agent();
    a.acceleration = humanSettings->Acceleration();
    a.angularSpeed = humanSettings->MaxRotateSpeed();
    currentZombiesDetectRange = humanSettings->ZombieDetectRange();
    StartWandering();
    StartRoutine(CheckForZombie());
    StartRoutine(Flee());
}

void HumanBehaviour::StartWandering() {
    if (!(humanSettings->WanderingRange() > 0)) return;
    Agent().SetStopped(false);
    defaultPosition = GetTransform().Position();
    wanderingBehaviour = StartRoutine(Wandering());
}

void HumanBehaviour::StopWandering() {
    // The agent keeps going to the spot it was given; the flight gives it another soon.
    if (wanderingBehaviour) StopRoutine(wanderingBehaviour);
    wanderingBehaviour = {};
}

void HumanBehaviour::StartFlee() {
    isFleeing = true;
    Agent().speed = humanSettings->FleeSpeed();
    currentZombiesDetectRange = humanSettings->ZombieDetectRange() * kAlertRangeFactor;
    EmitFlee("start");
}

void HumanBehaviour::StopFlee() {
    // The detection range stays enlarged: a human that has fled once is more alert.
    isFleeing = false;
    Agent().speed = humanSettings->WanderingSpeed();
    EmitFlee("stop");
}

void HumanBehaviour::EmitFlee(const char* event) const {
    Engine::EmitEvent("flee", {{"id", ObjectId(GetObject())}, {"event", event}});
}

Engine::Routine HumanBehaviour::Wandering() {
    Agent().speed = humanSettings->WanderingSpeed();
    while (true) {
        const Engine::Vec2 cooldown = humanSettings->WanderingCooldown();
        co_await Engine::WaitSeconds(Engine::Random::Range(cooldown.x, cooldown.y));
        // The horizontal part of a point of the unit ball, so spots gather towards the middle;
        // the spot is given at height 0 and the agent settles on the surface near it.
        const Vec3 r = Engine::Random::InsideUnitSphere();
        const float range = humanSettings->WanderingRange();
        Agent().SetDestination({defaultPosition.x + r.x * range, 0, defaultPosition.z + r.z * range});
        co_await Engine::WaitUntil{[this] { return Agent().HasPath() && AgentVelocitySqrMagnitude() > kMoving; }};
        co_await Engine::WaitUntil{[this] { return !Agent().HasPath() || AgentVelocitySqrMagnitude() <= kMoving; }};
    }
}

Engine::Routine HumanBehaviour::CheckForZombie() {
    while (true) {
        DetectZombies();
        if (!zombiesInRange.empty() && !isFleeing) {
            StopWandering();
            StartFlee();
        } else if (zombiesInRange.empty() && isFleeing) {
            StopFlee();
            StartWandering();
        }
        co_await Engine::WaitSeconds(kDetectInterval);
    }
}

void HumanBehaviour::DetectZombies() {
    Engine::Physics::World().SphereOverlap(GetTransform().Position(), currentZombiesDetectRange, zombiesLayer, overlapScratch_);
    zombiesInRange.clear();
    for (Engine::Collider* collider : overlapScratch_) zombiesInRange.emplace_back(&collider->GetTransform());
}

Engine::Routine HumanBehaviour::Flee() {
    while (true) {
        // Checked first so a flight gets a destination every 0.5 s, not every 0.5 s and a frame.
        if (!isFleeing) co_await Engine::WaitUntil{[this] { return isFleeing; }};
        if (std::optional<Vec3> destination = GetDestinationPointWhenFleeing()) Agent().SetDestination(*destination);
        co_await Engine::WaitSeconds(kFleeInterval);
    }
}

std::optional<Vec3> HumanBehaviour::GetDestinationPointWhenFleeing() {
    const std::optional<Vec3> zombies = GetZombiesCenter();
    if (!zombies) return std::nullopt;
    const Vec3 here = GetTransform().Position();
    const Vec3 away = here - *zombies;
    const float length = away.Length();
    const Vec3 direction = length > kShortestDirection ? away / length : Vec3{};
    const Vec3 ahead = here + direction * kFleeDistance;
    if (IsWallAhead(direction)) {
        // Turn further and further towards +x until a way is free; the straight way (no turn) was
        // just found blocked, so the search starts one step round.
        for (int i = 1; i < 20; ++i) {
            const Vec3 turned = Engine::Quat::AngleAxis(static_cast<float>(i) * kWallTurnStep, Vec3::Up()) * direction;
            if (!IsWallAhead(turned)) return here + turned * kFleeDistance;
        }
        return ahead;
    }
    const std::optional<Vec3> onSurface = Engine::App::Current()->GetService<Engine::NavWorld>().NearestSurfacePoint(ahead, kSurfaceSearch);
    return onSurface ? *onSurface : ahead;
}

std::optional<Vec3> HumanBehaviour::GetZombiesCenter() const {
    Vec3 sum;
    int count = 0;
    for (const Engine::Ref<Engine::Transform>& zombie : zombiesInRange)
        if (const Engine::Transform* t = zombie.Get()) {
            sum = sum + t->Position();
            ++count;
        }
    if (count == 0) return std::nullopt;
    return sum / static_cast<float>(count);
}

bool HumanBehaviour::IsWallAhead(Vec3 direction) {
    Engine::PhysicsWorld& physics = Engine::Physics::World();
    physics.RaycastHits({GetTransform().Position(), direction}, kWallLookAhead, physics.DefaultRayMask(), hitScratch_);
    for (const Engine::RaycastHit& hit : hitScratch_)
        if (hit.collider->GetComponent<Engine::NavObstacle>()) return true;
    return false;
}

}  // namespace Orvekin::Gameplay
