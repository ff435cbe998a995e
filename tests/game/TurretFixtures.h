// Helpers of the turret tests: an arena whose one human stands penned far from the action (so the
// round goes on and no zombie can reach anyone), the shipped turret placed with fields of the
// test's choosing, zombies that stand where they are put, and the turret's own events.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/Vec.h"
#include "game/gameplay/Turret.h"
#include "game/gameplay/Zombie.h"
#include "tests/game/GameHarness.h"
#include "tests/game/ZombieFixtures.h"

namespace TestSupport {

/// A bolt that never moves: it stays at the muzzle, so its target lives on and keeps being shot.
inline constexpr const char* kStillBolt = "templates/TestStillBolt";

/// A 24 m arena with one standing human penned in at (9, 0, 9), immortal zombies, and the still
/// bolt among the templates.
Arena TurretArena();
/// Options playing `arena` with the still bolt added.
GameHarness::Options TurretGame(const Arena& arena = TurretArena());

/// The shipped turret (templates/hazards/Turret) at `at` turned `yaw` degrees, with `fields`
/// over its Turret's (a null leaves a reference unset).
Orvekin::Gameplay::Turret& PlaceTurret(Engine::Vec3 at, float yaw = 0, const nlohmann::json& fields = nlohmann::json::object());
/// A zombie of the game-wide template at `at` whose agent is off: it stays exactly there.
Orvekin::Gameplay::Zombie& StillZombie(Engine::Vec3 at);
/// The `turret` events of `turret` whose `event` is `event`, in order.
std::vector<nlohmann::json> TurretEvents(const GameHarness& game, const Orvekin::Gameplay::Turret& turret, const std::string& event);
/// The bolts in flight: every Projectile at the scene's roots whose object is not going.
std::vector<Orvekin::Gameplay::Projectile*> Bolts();
/// The flat angle in degrees between the turret's forward and the way to its target.
float AngleToTarget(const Orvekin::Gameplay::Turret& turret);

}  // namespace TestSupport
