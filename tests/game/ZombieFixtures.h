// Helpers of the zombie tests: small walled arenas built as fixture levels, humans that stand
// where they are put (no behaviour, no agent) so a test decides every move, zombies placed on the
// spot and the tuning changed per test.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/Vec.h"
#include "game/gameplay/Human.h"
#include "game/gameplay/Zombie.h"
#include "tests/game/GameHarness.h"

namespace TestSupport {

/// A fixture level: a square floor (top at y = 0), walls and standing humans.
struct Arena {
    struct Wall {
        std::string name;
        Engine::Vec3 center;  ///< the box's centre; its foot stands on the floor when center.y = size.y / 2
        Engine::Vec3 size;
    };
    struct Person {
        std::string name;
        Engine::Vec3 position;
        int bossHealth = 0;  ///< above 0: a boss with that health
    };
    float floorSize = 16;
    std::vector<Wall> walls;
    std::vector<Person> humans;
    /// Merged into Settings/GameSettings' zombieSettings (e.g. {"noLifespan": true}).
    nlohmann::json zombieSettings = nlohmann::json::object();
    int charges = 3;
};

/// Options playing `arena` as the one level of the catalogue.
GameHarness::Options ArenaGame(const Arena& arena);
/// An arena whose zombies never die of age (their tuning as shipped otherwise).
Arena QuietArena();
/// Four walls round (x, z), `half` from it: whoever stands inside can not be reached, until the
/// west wall ("PenGate") is switched off.
std::vector<Arena::Wall> Pen(float x, float z, float half = 1.5f);

/// The object named `name` under the level, depth first.
Engine::Object& LevelObject(const std::string& name);
/// Events of `kind` whose `field` equals `value`, in order.
std::vector<nlohmann::json> EventsWhere(const GameHarness& game, const std::string& kind, const std::string& field,
                                        const nlohmann::json& value);

}  // namespace TestSupport
