// Helpers of the obstacle tests: a small walled yard cut in two by a wall with a 3 m opening in
// the middle (levels/fixtures/TestYard, written for each test), instances of the obstacle and
// button templates with their fields overridden, and lookups of the level's obstacles and buttons.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "engine/math/Vec.h"
#include "engine/nav/NavPath.h"
#include "game/gameplay/InteractiveObstacle.h"
#include "game/gameplay/ObstaclesButton.h"
#include "tests/game/GameHarness.h"

namespace TestSupport {

/// The yard's opening is x from -1.5 to 1.5 at z = 0; these points lie south and north of it.
inline constexpr Engine::Vec3 kYardSouth{0, 0, -4};
inline constexpr Engine::Vec3 kYardNorth{0, 0, 4};
/// Where a sliding gate closes the opening (on the wall's south face).
inline constexpr Engine::Vec3 kYardGateSpot{0, 0, -0.45f};

/// An instance of templates/obstacles/<kind> (SlidingGate, SwingBarrier, FloorButton) called
/// `name`, with the id `name` (so a button lists it as "#name"), at `position`, with `fields`
/// merged into its obstacle or button component.
nlohmann::json Hazard(const std::string& kind, const std::string& name, Engine::Vec3 position,
                      const nlohmann::json& fields = nlohmann::json::object());
/// Options playing the yard with `hazards` in it (and one human in the north half).
GameHarness::Options YardGame(const nlohmann::json& hazards);

/// The obstacle of the level in play whose object is called `name`; throws when there is none.
Orvekin::Gameplay::InteractiveObstacle& ObstacleNamed(const std::string& name);
/// The button of the level in play whose object is called `name`; throws when there is none.
Orvekin::Gameplay::ObstaclesButton& ButtonNamed(const std::string& name);

/// The status of the path from `from` to `to` now.
Engine::NavPathStatus PathStatus(Engine::Vec3 from, Engine::Vec3 to);

}  // namespace TestSupport
