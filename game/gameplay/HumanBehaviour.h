// HumanBehaviour: how a human moves over the walkable surface. It wanders around the spot where
// its wandering began, looks for zombie colliders every 0.1 s, and once it sees one it runs away
// from them (turning aside from walls, which it knows by their NavObstacle) until none is left in
// its detection range, which grows by half after its first flight. A human that can not run stays put.
#pragma once

#include <optional>
#include <vector>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vec.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerBits.h"
#include "engine/physics/RaycastHit.h"
#include "game/settings/HumanSettings.h"

namespace Orvekin::Gameplay {

/// Wandering, noticing zombies and fleeing from them.
class HumanBehaviour : public Engine::Component {
public:
    /// Seconds of game time between two looks for zombies.
    static constexpr float kDetectInterval = 0.1f;
    /// Seconds of game time between two flight destinations.
    static constexpr float kFleeInterval = 0.5f;
    /// How far from the zombies a flight destination lies, metres.
    static constexpr float kFleeDistance = 4.0f;
    /// How far ahead a wall turns a flight aside, metres.
    static constexpr float kWallLookAhead = 5.0f;
    /// The turn between two directions tried past a wall, degrees (20 of them go round).
    static constexpr float kWallTurnStep = 18.0f;
    /// How far from a flight destination the walkable surface is looked for, metres.
    static constexpr float kSurfaceSearch = 10.0f;
    /// The detection range after the first flight, as a share of the configured one.
    static constexpr float kAlertRangeFactor = 1.5f;

    /// The squared length of the agent's velocity (m²/s²); 0 without an agent.
    float AgentVelocitySqrMagnitude() const;
    /// Disables the agent, stops every routine of this component and disables it.
    void StopBehaviour();

    /// True from the start of a flight to its end.
    bool IsFleeing() const { return isFleeing; }
    /// False: the human never wanders, looks for zombies or flees.
    bool CanRun() const { return canRun; }
    /// The radius zombies are looked for in: the configured range, 1.5 times it after a first flight.
    float CurrentZombiesDetectRange() const { return currentZombiesDetectRange; }
    /// Where the latest wandering began; wander spots are picked around it.
    Engine::Vec3 DefaultPosition() const { return defaultPosition; }

    /// Takes the agent on its own object.
    void OnCreate() override;
    /// Starts wandering and looking for zombies when the human can run.
    void OnStart() override;

    static void Describe(Engine::TypeBuilder<HumanBehaviour>& t) { t.Field("canRun", &HumanBehaviour::canRun); }

private:
    void Initialize();
    void StartWandering();
    void StopWandering();
    void StartFlee();
    void StopFlee();
    void EmitFlee(const char* event) const;
    void DetectZombies();
    /// None when every zombie of the latest detection is gone: the destination then stays.
    std::optional<Engine::Vec3> GetDestinationPointWhenFleeing();
    /// The mean position of the zombies of the latest detection that are still there; none when
    /// none is.
    std::optional<Engine::Vec3> GetZombiesCenter() const;
    bool IsWallAhead(Engine::Vec3 direction);
    Engine::NavAgent& Agent() const;

    Engine::Routine CheckForZombie();
    Engine::Routine Wandering();
    Engine::Routine Flee();

    bool canRun = false;
    bool isFleeing = false;
    Engine::Ref<Engine::NavAgent> agent;
    Engine::Vec3 defaultPosition;
    Engine::RoutineHandle wanderingBehaviour;
    const Settings::HumanSettings* humanSettings = nullptr;
    Engine::LayerBits zombiesLayer;  ///< the game settings' zombie layers, read with the tuning
    /// One entry per zombie collider found by the latest detection, in the query's order.
    std::vector<Engine::Ref<Engine::Transform>> zombiesInRange;
    float currentZombiesDetectRange = 0;
    // Query results kept between calls so a detection or a flight step allocates nothing.
    std::vector<Engine::Collider*> overlapScratch_;
    std::vector<Engine::RaycastHit> hitScratch_;
};

}  // namespace Orvekin::Gameplay
