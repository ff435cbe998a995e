// CapsuleCollider: a capsule around `center` along the local axis `direction` (0 x, 1 y, 2 z):
// `height` end to end, `radius` across. The axis scale stretches the height; the larger of the
// other two scales stretches the radius.
#pragma once

#include "engine/physics/Collider.h"

namespace Engine {

/// A capsule-shaped collider (a segment with a radius).
class CapsuleCollider : public Collider {
public:
    /// Centre of the capsule in local coordinates.
    Vec3 center{0, 0, 0};
    /// Radius in local units (0 or more).
    float radius = 0.5f;
    /// Length from end to end in local units, the rounded ends included (0 or more).
    float height = 2.0f;
    /// The local axis the capsule runs along: 0 = x, 1 = y, 2 = z.
    int direction = 1;

    ShapeParams Params() const override;

protected:
    WorldShape BuildShape(const Mat4& localToWorld, const Quat& rotation) const override;
    void Validate() const override;
};

}  // namespace Engine
