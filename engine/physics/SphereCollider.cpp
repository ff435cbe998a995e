// SphereCollider: local ball to world ball (largest axis scale).
#include "engine/physics/SphereCollider.h"

#include <algorithm>

namespace Engine {

// Gives a ball its parameters, radius check and world-space shape.
ShapeParams SphereCollider::Params() const { return {{center.x, center.y, center.z, radius}}; }

void SphereCollider::Validate() const {
    // The negated test also catches NaN, which `radius < 0` would let through.
    if (!(radius >= 0)) FailField("SphereCollider", "radius", radius, "use 0 or more");
}

WorldShape SphereCollider::BuildShape(const Mat4& m, const Quat&) const {
    Vec3 scale = AxisScales(m);
    WorldShape w;
    w.kind = ShapeKind::Sphere;
    w.center = m.MultiplyPoint3x4(center);
    // Radius 0.5 under scale (1, 3, 2) becomes 1.5.
    w.radius = radius * std::max({scale.x, scale.y, scale.z});
    return w;
}

}  // namespace Engine
