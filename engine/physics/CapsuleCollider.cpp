// CapsuleCollider: local capsule to world segment and radius.
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>

namespace Engine {

// Turns the capsule's local fields into a world segment with a radius. The base class's
// ComputeWorldShape runs Validate before BuildShape, which relies on that order because it indexes
// by direction unchecked.
ShapeParams CapsuleCollider::Params() const {
    return {{center.x, center.y, center.z, radius, height, static_cast<float>(direction)}};
}

void CapsuleCollider::Validate() const {
    if (direction < 0 || direction > 2)
        FailField("CapsuleCollider", "direction", float(direction), "use 0 (x axis), 1 (y axis) or 2 (z axis)");
    // Written as a negated test so that NaN fails as well.
    if (!(radius >= 0)) FailField("CapsuleCollider", "radius", radius, "use 0 or more");
    if (!(height >= 0)) FailField("CapsuleCollider", "height", height, "use 0 or more");
}

WorldShape CapsuleCollider::BuildShape(const Mat4& m, const Quat& rotation) const {
    static const Vec3 kAxes[3] = {Vec3::Right(), Vec3::Up(), Vec3::Forward()};
    Vec3 scale = AxisScales(m);
    float along = scale[direction];
    float across = std::max(scale[(direction + 1) % 3], scale[(direction + 2) % 3]);
    WorldShape w;
    w.kind = ShapeKind::Capsule;
    w.center = m.MultiplyPoint3x4(center);
    w.axes[0] = rotation * kAxes[direction];
    w.radius = radius * across;
    // Height includes both rounded ends, so the radius comes off the half length: the defaults at
    // scale 1 give 1 - 0.5 = 0.5. A height below the diameter clamps to 0, leaving a ball.
    w.halfLength = std::max(0.0f, height * along * 0.5f - w.radius);
    return w;
}

}  // namespace Engine
