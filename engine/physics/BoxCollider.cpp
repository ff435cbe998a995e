// BoxCollider: local box to world oriented box.
#include "engine/physics/BoxCollider.h"


namespace Engine {

ShapeParams BoxCollider::Params() const { return {{center.x, center.y, center.z, size.x, size.y, size.z}}; }

void BoxCollider::Validate() const {
    static const char* const kFields[] = {"size.x", "size.y", "size.z"};
    // Written as a negated comparison so that NaN fails too.
    for (int i = 0; i < 3; ++i)
        if (!(size[i] >= 0))
            FailField("BoxCollider", kFields[i], size[i], "use 0 or more");
}

WorldShape BoxCollider::BuildShape(const Mat4& m, const Quat& rotation) const {
    Vec3 scale = AxisScales(m);
    WorldShape w;
    w.kind = ShapeKind::Box;
    w.center = m.MultiplyPoint3x4(center);
    // The axes take only the rotation and so keep unit length; scale goes into halfExtents alone.
    // An edge of 2 under scale 3 gives a half extent of 3.
    w.axes[0] = rotation * Vec3::Right();
    w.axes[1] = rotation * Vec3::Up();
    w.axes[2] = rotation * Vec3::Forward();
    w.halfExtents = size.Scale(scale) * 0.5f;
    return w;
}

}  // namespace Engine
