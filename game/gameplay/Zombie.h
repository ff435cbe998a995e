// Zombie: the unit that spreads the infection. Every zombie comes from a template — a turned
// human's or the multiplier's copy — and counts as live from the moment it is created: it takes
// its navigation agent and the game's zombie tuning and registers with the units roster inside
// the call that creates it. It chases the human whose complete path ranks first, infects it on
// contact, stands confused while nobody can be reached, dances once the round is won and dies of
// age, by a projectile or after an infection when the tuning asks.
#pragma once

#include <memory>
#include <vector>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Ref.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavPath.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/gameplay/TargetChoice.h"
#include "game/settings/ZombieSettings.h"

namespace Engine {
class Collider;
class NavWorld;
}  // namespace Engine

namespace Orvekin::UI {
class ZombieLifespanLabel;
}

namespace Orvekin::Gameplay {

class Human;
class ZombieAnimator;

/// A zombie of the round.
class Zombie : public Engine::Component {
public:
    /// What the zombie is doing, as events and world snapshots name it.
    enum class State {
        Registered,   ///< created, before its first frame
        Chasing,      ///< following a complete path to its target
        Confused,     ///< stopped: nobody (or not its target) can be reached
        Celebrating,  ///< the round is won; for good
        Dead,         ///< for good
    };

    /// False for good once the zombie has died or celebrates.
    bool IsActive() const { return isActive; }
    /// The agent has a path and that path is complete.
    bool HasValidPath() const;
    /// The walkable-surface agent on the zombie's own object.
    Engine::NavAgent& Agent() const { return *agent; }
    /// The game's zombie tuning.
    const Settings::ZombieSettings& Settings() const { return *zombieSettings; }
    /// The human being chased, or nullptr.
    Human* TargetHuman() const;
    /// Remaining lifespan, seconds (0 once dead, and for an immortal zombie).
    float Lifespan() const { return lifespan; }
    /// Never dies of age.
    bool Immortal() const { return immortal; }
    /// The state events and snapshots report.
    State CurrentState() const { return state; }
    /// The point of the target's collider nearest the zombie when the pursuit last gave the agent
    /// a path to it.
    Engine::Vec3 TargetLastPosition() const { return targetLastPosition; }

    /// Dies: out of the roster, a death icon, then an explosion or the death animation. Nothing
    /// for a zombie that has died or celebrates.
    void Die();
    /// Takes `damage` seconds off the lifespan; dies at zero or below.
    void TakeDamage(float damage);

    /// Takes the agent and the tuning, then registers with the roster.
    void OnCreate() override;
    /// Subscribes to the win, sets up lifespan and agent, picks a first target.
    void OnStart() override;
    /// Counts the lifespan down and pursues the target.
    void OnUpdate(float dt) override;
    /// Leaves the signals it listens to.
    void OnDestroy() override;

    static void Describe(Engine::TypeBuilder<Zombie>& t);

private:
    void Behaviour();
    void Pursue();
    void Infect();
    void LifespanCountdown(float dt);
    void Victory();
    void TryToGetTarget();
    /// Whether a complete path leads from here to the target's position; with `path`, that path.
    bool IsTargetReachable(Engine::NavPath* path);
    void SetDestination(const Engine::NavPath& path);
    void SetNewTarget(Human& newTarget);
    void UnsubscribeFromCurrentTarget();
    void StopOnTargetLoss();
    void StopWaitForReachableTargetCoroutine();
    Engine::Routine WaitForReachableTarget();
    Engine::Routine CheckForPath();
    /// Tries the search once; true when it found someone and the zombie now runs to them.
    bool ChaseFirstReachable();
    void Enter(State next);
    void AnnounceTarget() const;
    ZombieAnimator& Animator() const;
    Engine::NavWorld& Nav() const { return *nav; }

    // Designer fields.
    Engine::Ref<ZombieAnimator> zombieAnimator;
    Engine::Ref<UI::ZombieLifespanLabel> lifespanBar;
    std::shared_ptr<Engine::Material> deadMaterial;
    std::vector<Engine::Ref<Engine::MeshRenderer>> bodyRenderers;

    Engine::Ref<Human> targetHuman;
    float lifespan = 0;
    bool immortal = false;
    const Settings::ZombieSettings* zombieSettings = nullptr;
    Engine::Ref<Engine::NavAgent> agent;
    Engine::Vec3 targetLastPosition;
    Engine::RoutineHandle waitForReachableTargetCoroutine;
    bool isActive = true;

    Engine::NavWorld* nav = nullptr;
    TargetChoice::Memory targetMemory;
    Engine::Ref<Engine::Collider> selfCollider;
    State state = State::Registered;
};

}  // namespace Orvekin::Gameplay
