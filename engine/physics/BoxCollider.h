// BoxCollider: a box of `size` around `center` in the object's local space; it turns and scales
// with the object, so in the world it is an oriented box.
#pragma once

#include "engine/physics/Collider.h"

namespace Engine {

/// A box-shaped collider.
class BoxCollider : public Collider {
public:
    /// Centre of the box in local coordinates.
    Vec3 center{0, 0, 0};
    /// Edge lengths in local coordinates (0 or more).
    Vec3 size{1, 1, 1};

    ShapeParams Params() const override;

protected:
    WorldShape BuildShape(const Mat4& localToWorld, const Quat& rotation) const override;
    void Validate() const override;
};

}  // namespace Engine
