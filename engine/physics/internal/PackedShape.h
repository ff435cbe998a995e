// PackedShape: a WorldShape squeezed into one 64-byte cache line (rotation as a quaternion
// instead of three axes) with its layer, so the exact test of a query candidate reads one line.
#pragma once

#include <cstdint>

#include "engine/math/Quat.h"
#include "engine/physics/WorldShape.h"

namespace Engine::internal {

/// A world shape and layer in one cache line.
struct alignas(64) PackedShape {
    ShapeKind kind = ShapeKind::Sphere;
    uint8_t layer = 0;
    Vec3 center;
    float radius = 0;
    float halfLength = 0;
    Vec3 axis;    ///< capsule segment direction
    Quat rotation;  ///< box orientation
    Vec3 halfExtents;

    static PackedShape Pack(const WorldShape& s, int layer);
    WorldShape Unpack() const;
    /// Whether the solid and the ball share a point, read straight from the packed fields.
    bool OverlapsSphere(Vec3 ballCenter, float ballRadius) const;
};
static_assert(sizeof(PackedShape) == 64, "a packed shape must stay one cache line");

}  // namespace Engine::internal
