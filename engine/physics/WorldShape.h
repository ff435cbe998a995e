// WorldShape: a collider's solid in world space (oriented box, sphere or capsule) and the exact
// tests on it: ray entry, sphere overlap, closest point and bounds. Pure math, no engine state.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/math/Geometry.h"
#include "engine/math/Vec.h"

namespace Engine {

/// The kinds of solid a collider can be.
enum class ShapeKind : uint8_t { Box, Sphere, Capsule };

/// A solid in world space. Box: `center`, orthonormal `axes`, `halfExtents` along them.
/// Sphere: `center`, `radius`. Capsule: the segment `center` ± `axes[0]` × `halfLength`, `radius`.
struct WorldShape {
    // Sphere and capsule fields first, so their tests read only the start of the record.
    ShapeKind kind = ShapeKind::Sphere;
    Vec3 center;
    float radius = 0;
    float halfLength = 0;
    Vec3 axes[3] = {Vec3::Right(), Vec3::Up(), Vec3::Forward()};
    Vec3 halfExtents;
};

/// Where a ray enters a solid.
struct ShapeRayHit {
    float distance = 0;
    Vec3 normal;
};

/// Entry of the ray `origin + direction × t` (unit `direction`) for t in [0, maxDistance].
/// A ray that starts strictly inside the solid does not hit it.
std::optional<ShapeRayHit> IntersectRay(const WorldShape& shape, Vec3 origin, Vec3 direction, float maxDistance);
/// Whether the solid and the ball (`center`, `radius`) share a point (touching counts).
bool OverlapsSphere(const WorldShape& shape, Vec3 center, float radius);
/// The point of the solid nearest to `point`: `point` itself when it is inside.
Vec3 ClosestPointOn(const WorldShape& shape, Vec3 point);
/// The smallest axis-aligned box holding the solid.
Bounds BoundsOf(const WorldShape& shape);

}  // namespace Engine
