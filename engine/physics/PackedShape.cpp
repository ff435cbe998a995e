// PackedShape: orthonormal box axes to a quaternion and back.
#include "engine/physics/internal/PackedShape.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Engine::internal {
namespace {

// The rotation whose matrix has the three axes as columns (they must be orthonormal).
Quat AxesToQuat(const Vec3 a[3]) {
    // Names are row then column, so each axis fills one column.
    float m00 = a[0].x, m10 = a[0].y, m20 = a[0].z;
    float m01 = a[1].x, m11 = a[1].y, m21 = a[1].z;
    float m02 = a[2].x, m12 = a[2].y, m22 = a[2].z;
    float trace = m00 + m11 + m22;
    Quat q;
    // For a rotation the trace is 4w² - 1, so a positive trace means w is large enough to divide
    // by. The identity has trace 3, giving s = 4 and w = 1.
    if (trace > 0) {
        float s = std::sqrt(trace + 1) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, s / 4};
    } else if (m00 > m11 && m00 > m22) {
        // With w small, the largest diagonal entry picks the largest of x, y and z, which keeps s
        // at about 2 or more. A half turn about x has diagonal (1, -1, -1), so s = 4 and x = 1.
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
    p.Repack(s, layer);
    return p;
}

// Leaves order and collider alone, so a refresh keeps the identity that registration stored.
void PackedShape::Repack(const WorldShape& s, int layer_) {
    kind = s.kind;
    // Wraps like LayerBits: layer 33 becomes 1.
    layer = uint8_t(layer_ & 31);
    center = s.center;
    switch (s.kind) {
        case ShapeKind::Box: {
            Quat q = AxesToQuat(s.axes);
            float box[7] = {q.x, q.y, q.z, q.w, s.halfExtents.x, s.halfExtents.y, s.halfExtents.z};
            std::copy(std::begin(box), std::end(box), fields);
            break;
        }
        case ShapeKind::Sphere:
        case ShapeKind::Capsule: {
            // One axis is enough for a round shape; the trailing zeros overwrite whatever an
            // earlier shape left in the slots.
            float round[7] = {s.axes[0].x, s.axes[0].y, s.axes[0].z, s.radius, s.halfLength, 0, 0};
            std::copy(std::begin(round), std::end(round), fields);
            break;
        }
    }
}

WorldShape PackedShape::Unpack() const {
    WorldShape s;
    s.kind = kind;
    s.center = center;
    if (kind == ShapeKind::Box) {
        // The columns of the rotation matrix, written out: this runs for every box candidate.
        const float x = fields[0], y = fields[1], z = fields[2], w = fields[3];
        // Holds only for a unit quaternion, which Pack ensures by normalizing. A quarter turn
        // about z, (0, 0, 0.707, 0.707), gives a first axis of about (0, 1, 0).
        s.axes[0] = {1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)};
        s.axes[1] = {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)};
        s.axes[2] = {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)};
        s.halfExtents = HalfExtents();
    } else {
        s.axes[0] = Axis();
        s.radius = Radius();
        s.halfLength = HalfLength();
    }
    return s;
}

}  // namespace Engine::internal
