// World: reading a `world` record into plain structs.
#include "tools/levelbot/World.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace LevelBot {

namespace {

// Turns one JSON record into a World, with a small reader for each kind of element and ParseWorld
// calling them list by list. Most fields fall back to a default when their key is absent, but
// positions are read with at(), so a unit or button without one throws. A vector is an array whose
// first three numbers are x, y and z.
Engine::Vec3 ReadVec3(const nlohmann::json& j) { return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>()}; }

Unit ReadUnit(const nlohmann::json& j) {
    Unit u;
    u.id = j.value("id", "");
    // Any other value, or none, makes the unit a human in the counts below.
    u.zombie = j.value("unit", "") == "zombie";
    u.immune = j.value("immune", false);
    u.chasing = j.value("state", "") == "chasing";
    u.health = j.value("health", 0);
    u.position = ReadVec3(j.at("position"));
    return u;
}

Obstacle ReadObstacle(const nlohmann::json& j) {
    Obstacle o;
    o.name = j.value("name", "");
    o.active = j.value("active", false);
    // Both halves are needed for a box. With only one of them hasBox stays false, and center, size
    // and yaw are not read.
    if (j.contains("center") && j.contains("size")) {
        o.hasBox = true;
        o.center = ReadVec3(j["center"]);
        o.size = ReadVec3(j["size"]);
        o.yaw = j.value("yaw", 0.0f);
    }
    return o;
}

Button ReadButton(const nlohmann::json& j) {
    Button b;
    b.name = j.value("name", "");
    b.position = ReadVec3(j.at("position"));
    for (const auto& name : j.value("obstacles", nlohmann::json::array())) b.obstacles.push_back(name.get<std::string>());
    return b;
}

}  // namespace

int World::Humans() const {
    return static_cast<int>(std::count_if(units.begin(), units.end(), [](const Unit& u) { return !u.zombie; }));
}

// The units that are not human, so the two counts add up to units.size().
int World::Zombies() const { return static_cast<int>(units.size()) - Humans(); }

World ParseWorld(const nlohmann::json& record) {
    World w;
    w.round = record.value("round", "");
    w.charges = record.value("charges", 0);
    w.flasks = record.value("flasks", 0);
    w.infectionRadius = record.value("infection_radius", 0.0f);
    w.aiming = record.value("aiming", false);
    // A null marker is skipped like an absent one, which leaves the optional empty; ReadVec3 would
    // throw on null.
    if (auto it = record.find("marker"); it != record.end() && it->is_array()) w.marker = ReadVec3(*it);
    if (auto it = record.find("aim_offset"); it != record.end() && it->is_array()) w.aimOffset = ReadVec3(*it);
    // Defaults to 1, normal speed, since 0 would read as a stopped game.
    w.timescale = record.value("timescale", 1.0f);
    for (const auto& u : record.value("units", nlohmann::json::array())) w.units.push_back(ReadUnit(u));
    for (const auto& o : record.value("obstacles", nlohmann::json::array())) w.obstacles.push_back(ReadObstacle(o));
    for (const auto& b : record.value("floor_buttons", nlohmann::json::array())) w.buttons.push_back(ReadButton(b));
    return w;
}

}  // namespace LevelBot
