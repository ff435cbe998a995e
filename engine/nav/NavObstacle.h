// NavObstacle: a box that keeps agents and paths out while it is enabled. Walls and gates carry
// one; it follows its object's world position, rotation and scale (a tilted box carves the
// rectangle round its shadow on the floor).
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vec.h"

namespace Engine {

/// A box cut out of the walkable surface while enabled (and `carve` is set).
class NavObstacle : public Component {
public:
    Vec3 center{0, 0, 0};  ///< box centre in local space
    Vec3 size{1, 1, 1};    ///< box size in local space
    bool carve = true;     ///< false: the box marks a wall for game code but leaves paths alone

    void OnCreate() override;
    void OnDestroy() override;
};

}  // namespace Engine
