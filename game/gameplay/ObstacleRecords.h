// How obstacles and floor buttons read in world snapshots: where each obstacle's solid box stands
// now and whether it blocks, and which obstacles each button switches, so a bot can tell which
// button opens which gate and where to tap it.
#pragma once

#include <nlohmann/json.hpp>

namespace Orvekin::Gameplay {

/// Adds `obstacles` (name, active, box centre, size, yaw) and `floor_buttons` (name, position,
/// obstacles) for the level in play; nothing when the level has neither.
void ObserveObstacles(nlohmann::json& world);

}  // namespace Orvekin::Gameplay
