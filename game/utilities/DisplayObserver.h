// The display's fields of the runner's `world` snapshots: projection, quality level, safe area.
#pragma once

#include <nlohmann/json.hpp>

namespace Orvekin::Utilities {

/// Adds "projection" [m00, m11] of the main camera's projection in force, "quality" (the level
/// index) and "safe_area" [minX, minY, maxX, maxY] (the anchors a SafeAreaFitter fitted).
void ObserveDisplay(nlohmann::json& world);

}  // namespace Orvekin::Utilities
