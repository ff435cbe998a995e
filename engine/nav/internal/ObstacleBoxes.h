// Obstacle geometry for the tile cache: the floor-plane box a NavObstacle's turned box carves
// (the tile cache takes boxes turned about y only), grown by the agent radius and split into
// pieces small enough that each touches at most four tiles (the tile cache remembers only eight
// touched tiles per obstacle).
#pragma once

#include <vector>

#include "engine/math/Quat.h"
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

/// The box a world box turned any way carves: `center`, `half` (its half sizes along its own
/// axes) and its world `rotation`. A box whose up axis stays vertical keeps its own
/// footprint, turned by the heading of its forward axis, as it always has. A tilted box carves
/// the smallest rectangle round its shadow on the floor that has a side along the shadow of one
/// of its edges (the smallest of all, as the rotating calipers find it, unless that edge stands
/// nearly upright), spanning the height its corners span; its yaw is kept within 45° of the
/// world's axes, so a forward axis pointing straight up or down gives a steady yaw.
WorldBox FootprintOf(Vec3 center, Vec3 half, const Quat& rotation);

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
