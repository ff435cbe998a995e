// What a world snapshot shows of the aim, for scripts that throw: whether the player is aiming,
// where the marker is, the push from the finger's ground point to the marker, and the main camera
// that world steps are projected through.
#pragma once

#include <nlohmann/json.hpp>

namespace Orvekin::Gameplay {

/// Adds `aiming`, `marker` ([x, y, z] or null), `aim_offset` ([dx, 0, dz]) and `camera`
/// (`position`, `forward`, `up`) to a world snapshot; fields whose source is missing are left out.
void ObserveAim(nlohmann::json& world);

}  // namespace Orvekin::Gameplay
