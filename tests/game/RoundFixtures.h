// Helpers of the round tests: fixture catalogues, the live units of the roster, zombies made on
// the spot and counts of recorded events.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/Vec.h"
#include "game/gameplay/Human.h"
#include "game/gameplay/Zombie.h"
#include "tests/game/GameHarness.h"

namespace TestSupport {

/// A one-level catalogue holding a fixture level ("Crowd", "AllUnits", …) with `charges`.
nlohmann::json FixtureCatalogue(const std::string& level, int charges = 3);
/// Options playing that one fixture level.
GameHarness::Options FixtureGame(const std::string& level, int charges = 3);

/// The roster's live humans, in roster order.
std::vector<Orvekin::Gameplay::Human*> LiveHumans();
/// The live human of the roster whose object is called `name`; throws when there is none.
Orvekin::Gameplay::Human& HumanNamed(const std::string& name);
/// The roster's zombie count.
size_t ZombieCount();
/// A zombie of the game-wide template at `position`, as the multiplier makes them.
Orvekin::Gameplay::Zombie& SpawnZombie(Engine::Vec3 position = {0, 0, 5});
/// Turns every live human of the roster, one after another.
void TurnEveryHuman();

/// Events of `kind` whose `field` equals `value`.
size_t CountEvents(const GameHarness& game, const std::string& kind, const std::string& field, const nlohmann::json& value);
/// The kinds (and, for analytics and round, the event or state) recorded from `from` on, in order,
/// e.g. "round:Completed", "save:Analytics_LevelsAttempts", "analytics:level_complete".
std::vector<std::string> EventTrail(GameHarness& game, size_t from);

}  // namespace TestSupport
