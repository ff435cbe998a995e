// PackedShape: orthonormal box axes to a quaternion and back.
#include "engine/physics/internal/PackedShape.h"

#include <cmath>

namespace Engine::internal {
namespace {

// The rotation whose matrix has the three axes as columns (they must be orthonormal).
Quat AxesToQuat(const Vec3 a[3]) {
    float m00 = a[0].x, m10 = a[0].y, m20 = a[0].z;
    float m01 = a[1].x, m11 = a[1].y, m21 = a[1].z;
    float m02 = a[2].x, m12 = a[2].y, m22 = a[2].z;
    float trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0) {
        float s = std::sqrt(trace + 1) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, s / 4};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1 + m00 - m11 - m22) * 2;
        q = {s / 4, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1 + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, s / 4, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1 + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, s / 4, (m10 - m01) / s};
    }
    return q.Normalized();
}

}  // namespace

PackedShape PackedShape::Pack(const WorldShape& s, int layer) {
    PackedShape p;
    p.kind = s.kind;
    p.layer = uint8_t(layer & 31);
    p.center = s.center;
    p.radius = s.radius;
    p.halfLength = s.halfLength;
    p.axis = s.axes[0];
    if (s.kind == ShapeKind::Box) p.rotation = AxesToQuat(s.axes);
    p.halfExtents = s.halfExtents;
    return p;
}

WorldShape PackedShape::Unpack() const {
    WorldShape s;
    s.kind = kind;
    s.center = center;
    s.radius = radius;
    s.halfLength = halfLength;
    s.halfExtents = halfExtents;
    if (kind == ShapeKind::Box) {
        s.axes[0] = rotation * Vec3::Right();
        s.axes[1] = rotation * Vec3::Up();
        s.axes[2] = rotation * Vec3::Forward();
    } else {
        s.axes[0] = axis;
    }
    return s;
}

}  // namespace Engine::internal
