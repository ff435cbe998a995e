// Zombie: the unit that spreads the infection. Every zombie comes from a template — a turned
// human's or the multiplier's copy — and counts as live from the moment it is created: it takes
// its navigation agent and the game's zombie tuning and registers with the units roster inside
// the call that creates it.
#pragma once

#include "engine/core/Ref.h"
#include "engine/nav/NavAgent.h"
#include "engine/assets/TypeRegistry.h"
#include "game/settings/ZombieSettings.h"

namespace Orvekin::Gameplay {

/// A zombie of the round.
class Zombie : public Engine::Component {
public:
    /// False for good once the zombie has died or celebrates.
    bool IsActive() const { return isActive; }
    /// The agent has a path and that path is complete.
    bool HasValidPath() const;
    /// The walkable-surface agent on the zombie's own object.
    Engine::NavAgent& Agent() const { return *agent; }
    /// The game's zombie tuning.
    const Settings::ZombieSettings& Settings() const { return *zombieSettings; }

    /// Takes the agent and the tuning, then registers with the roster.
    void OnCreate() override;

private:
    const Settings::ZombieSettings* zombieSettings = nullptr;
    Engine::Ref<Engine::NavAgent> agent;
    bool isActive = true;
};

}  // namespace Orvekin::Gameplay
