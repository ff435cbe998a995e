// What a `scene_load` event shows of what is alive once a scene is built: objects, handles,
// tweens, routines, navigation units and obstacles, and the save signal's subscribers. A reload
// that leaves something of the last scene behind shows as a count that grows level after level.
#pragma once

#include <nlohmann/json.hpp>

namespace Orvekin::System {

/// Adds `objects`, `handles`, `tweens`, `routines`, `nav_units`, `obstacles`, `obstacle_boxes`
/// and `save_subscribers` to a `scene_load` event.
void ObserveLiveCounts(nlohmann::json& sceneLoad);

}  // namespace Orvekin::System
