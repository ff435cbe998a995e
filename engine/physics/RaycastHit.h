// RaycastHit: where a ray met a collider.
#pragma once

#include "engine/math/Vec.h"

namespace Engine {

class Collider;

/// One ray hit: the point and surface normal in world space, the distance along the ray, the collider.
struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    Collider* collider = nullptr;
};

}  // namespace Engine
