// How turrets read in world snapshots: the `turrets` list, one entry per turret of the scene.
#pragma once

#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"

namespace Orvekin::Gameplay {

/// Every turret under the scene's roots, depth first: `name` (its object's path, as `turret`
/// events name it), `position`, `target` (the zombie's unit id, or null), `cooldown`, `broken`.
nlohmann::json TurretSnapshots(const Engine::Scene& scene);

}  // namespace Orvekin::Gameplay
