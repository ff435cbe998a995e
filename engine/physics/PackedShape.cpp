// PackedShape: orthonormal box axes to a quaternion and back.
#include "engine/physics/internal/PackedShape.h"

#include <algorithm>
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

// `v` turned by the inverse of the unit quaternion `q`, written out (v + 2w(u×v) + 2u×(u×v) with u = −q.xyz).
Vec3 TurnBack(const Quat& q, Vec3 v) {
    Vec3 u{-q.x, -q.y, -q.z};
    Vec3 t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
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

bool PackedShape::OverlapsSphere(Vec3 ballCenter, float ballRadius) const {
    Vec3 rel = ballCenter - center;
    switch (kind) {
        case ShapeKind::Sphere: {
            float r = radius + ballRadius;
            return rel.SqrLength() <= r * r;
        }
        case ShapeKind::Capsule: {
            float r = radius + ballRadius;
            Vec3 q = axis * std::clamp(Dot(rel, axis), -halfLength, halfLength);
            return (rel - q).SqrLength() <= r * r;
        }
        case ShapeKind::Box: {
            // Distance from the box in its own frame: the ball centre turned by the inverse rotation.
            Vec3 local = TurnBack(rotation, rel);
            Vec3 outside{std::max(std::fabs(local.x) - halfExtents.x, 0.0f), std::max(std::fabs(local.y) - halfExtents.y, 0.0f),
                         std::max(std::fabs(local.z) - halfExtents.z, 0.0f)};
            return outside.SqrLength() <= ballRadius * ballRadius;
        }
    }
    return false;
}

WorldShape PackedShape::Unpack() const {
    WorldShape s;
    s.kind = kind;
    s.center = center;
    s.radius = radius;
    s.halfLength = halfLength;
    s.halfExtents = halfExtents;
    if (kind == ShapeKind::Box) {
        // The columns of the rotation matrix, written out: this runs for every box candidate.
        const float x = rotation.x, y = rotation.y, z = rotation.z, w = rotation.w;
        s.axes[0] = {1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)};
        s.axes[1] = {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)};
        s.axes[2] = {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)};
    } else {
        s.axes[0] = axis;
    }
    return s;
}

}  // namespace Engine::internal
