// SphereCollider: a ball of `radius` around `center` in the object's local space. Under a
// non-uniform scale it stays a ball whose radius follows the largest axis scale.
#pragma once

#include "engine/physics/Collider.h"

namespace Engine {

/// A ball-shaped collider.
class SphereCollider : public Collider {
public:
    /// Centre of the ball in local coordinates.
    Vec3 center{0, 0, 0};
    /// Radius in local units (0 or more).
    float radius = 0.5f;

    ShapeParams Params() const override;

protected:
    WorldShape BuildShape(const Mat4& localToWorld, const Quat& rotation) const override;
    void Validate() const override;
};

}  // namespace Engine
