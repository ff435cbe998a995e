// Physics: the collision queries of the running App (App::Current()) as free functions, for game
// code that does not hold the PhysicsWorld. Every call throws a missing-object error without an App.
#pragma once

#include <optional>
#include <vector>

#include "engine/math/Geometry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerBits.h"
#include "engine/physics/RaycastHit.h"

namespace Engine {

class PhysicsWorld;

namespace Physics {

/// The physics world of the running App.
PhysicsWorld& World();
/// The layers rays hit when no mask is given (all but "Ignore Raycast" until set).
LayerBits DefaultRayMask();
/// Changes the layers rays hit by default.
void SetDefaultRayMask(LayerBits mask);

/// The nearest collider the ray meets within `maxDistance` (may be infinite), or none.
std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = kInfinity, LayerBits mask = DefaultRayMask());
/// Every collider the ray meets within `maxDistance`, nearest first.
std::vector<RaycastHit> RaycastHits(const Ray& ray, float maxDistance = kInfinity, LayerBits mask = DefaultRayMask());
/// Every collider on `mask` sharing a point with the ball, in collider creation order.
std::vector<Collider*> SphereOverlap(Vec3 center, float radius, LayerBits mask);
/// The point of `collider` nearest to `point` (the point itself when inside), as it is now.
Vec3 ClosestPoint(const Collider& collider, Vec3 point);

}  // namespace Physics
}  // namespace Engine
