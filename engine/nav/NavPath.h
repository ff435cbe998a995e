// NavPath: the result of a path query over the walkable surface, with a status that says how
// far it got (complete, partial, invalid) and its corner points from start to end.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Vec.h"

namespace Engine {

/// How much of the asked way a path covers.
enum class NavPathStatus {
    Complete,  ///< reaches the goal
    Partial,   ///< ends at the reachable point nearest the goal
    Invalid,   ///< start or goal is off the walkable surface; no corners
};

/// The name of a status ("Complete", "Partial", "Invalid").
const char* ToString(NavPathStatus status);

/// A path over the walkable surface.
struct NavPath {
    NavPathStatus status = NavPathStatus::Invalid;
    std::vector<Vec3> corners;  ///< start point, turning points, end point (empty when invalid)
    /// The surface polygons the path crosses, start first; agents that follow the path use them.
    std::vector<uint64_t> polygons;
    /// The mesh build the polygons belong to (a rebuild makes them stale).
    uint32_t meshVersion = 0;
    /// What the search ranked the corridor by, metres: the straight steps from the start through
    /// the midpoints of the polygon edges it crosses to the goal (for a partial path, to the
    /// midpoint nearest the goal). The corners' way is the taut line through the same corridor.
    float cost = 0;
};

}  // namespace Engine
