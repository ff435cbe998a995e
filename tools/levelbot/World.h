// World: the part of a `world` record the level bot reads (units, charges, flasks, the marker,
// the aim's offset, obstacles and their buttons), parsed once per frame from the record's JSON.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/math/Vec.h"

namespace LevelBot {

/// A unit as the record shows it.
struct Unit {
    std::string id;
    bool zombie = false;
    bool immune = false;  ///< humans only: flask bursts pass it by
    bool chasing = false;  ///< zombies only: running after a target on a complete path
    int health = 0;        ///< bosses only
    Engine::Vec3 position;
};

/// An interactive obstacle: `active` closes it; the box is where its solid part stands now.
struct Obstacle {
    std::string name;
    bool active = false;
    bool hasBox = false;
    Engine::Vec3 center, size;
    float yaw = 0;  ///< degrees from +z towards +x
};

/// A floor button and the obstacles a press switches.
struct Button {
    std::string name;
    Engine::Vec3 position;
    std::vector<std::string> obstacles;
};

/// One frame's record.
struct World {
    std::string round;  ///< OnHold, InProgress, Completed, Failed
    int charges = 0;
    int flasks = 0;
    float infectionRadius = 0;
    bool aiming = false;
    std::optional<Engine::Vec3> marker;
    Engine::Vec3 aimOffset;
    float timescale = 1;
    std::vector<Unit> units;
    std::vector<Obstacle> obstacles;
    std::vector<Button> buttons;

    int Humans() const;
    int Zombies() const;
};

/// Reads a `world` record; fields it lacks keep their defaults.
World ParseWorld(const nlohmann::json& record);

}  // namespace LevelBot
