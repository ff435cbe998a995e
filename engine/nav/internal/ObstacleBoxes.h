// Obstacle geometry for the tile cache: a NavObstacle's world box (turned about y only), grown by
// the agent radius and split into pieces small enough that each touches at most four tiles
// (the tile cache remembers only eight touched tiles per obstacle).
#pragma once

#include <vector>

#include "engine/math/Vec.h"

namespace Engine::NavInternal {

/// A box in world space turned by `yaw` radians about +y (a positive turn takes +z toward +x).
struct WorldBox {
    Vec3 center;
    Vec3 half;
    float yaw = 0;
    /// Same box within a small tolerance.
    bool Near(const WorldBox& o) const;
};

/// One tile-cache box: axis-aligned (min/max) or oriented (center, half, yaw).
struct CacheBox {
    bool axisAligned = true;
    Vec3 center, half;
    float yaw = 0;
    Vec3 Min() const { return center - half; }
    Vec3 Max() const { return center + half; }
};

/// Most pieces one box may be cut into (as many as the tile cache can hold).
inline constexpr double kMaxObstaclePieces = 65535;

/// Grows `box` by `radius` sideways and `climb` downward, then cuts it into pieces no wider than
/// `maxPiece` along its own axes; nothing when that takes more than kMaxObstaclePieces (or the box
/// is not finite).
std::vector<CacheBox> SplitForTileCache(const WorldBox& box, float radius, float climb, float maxPiece);

}  // namespace Engine::NavInternal
