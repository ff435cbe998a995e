// PackedShape: what a query reads of one collider, in one 64-byte cache line: its world shape
// (a box's rotation as a quaternion instead of three axes), layer, creation order and collider.
// An overlap or ray candidate costs one line, found or not.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/math/Quat.h"
#include "engine/physics/WorldShape.h"

namespace Engine {
class Collider;
}

namespace Engine::internal {

/// A world shape, layer and identity in one cache line.
struct alignas(64) PackedShape {
    ShapeKind kind = ShapeKind::Sphere;
    uint8_t layer = 0;
    Vec3 center;
    /// The kind's own fields. Box: rotation (x, y, z, w), half extents (x, y, z).
    /// Capsule: axis (x, y, z), radius, half length. Sphere: radius in place 3.
    float fields[7] = {};
    uint64_t order = 0;            ///< creation sequence of the collider: the stable query order
    Collider* collider = nullptr;  ///< who the shape belongs to

    /// The shape and layer packed, with no identity yet.
    static PackedShape Pack(const WorldShape& s, int layer);
    WorldShape Unpack() const;
    /// Takes over `shape`'s shape and layer and keeps its own identity.
    void Repack(const WorldShape& shape, int layer);

    Quat Rotation() const { return {fields[0], fields[1], fields[2], fields[3]}; }
    Vec3 HalfExtents() const { return {fields[4], fields[5], fields[6]}; }
    Vec3 Axis() const { return {fields[0], fields[1], fields[2]}; }
    float Radius() const { return fields[3]; }
    float HalfLength() const { return fields[4]; }

    // Whether the solid and the ball share a point, read straight from the packed fields; one
    // test per kind, so a query can test the candidates of each kind in a loop of their own.
    /// For a `ShapeKind::Sphere`.
    bool BallOverlapsSphere(Vec3 ballCenter, float ballRadius) const;
    /// For a `ShapeKind::Capsule`.
    bool CapsuleOverlapsSphere(Vec3 ballCenter, float ballRadius) const;
    /// For a `ShapeKind::Box`.
    bool BoxOverlapsSphere(Vec3 ballCenter, float ballRadius) const;
};
static_assert(sizeof(PackedShape) == 64, "a packed shape must stay one cache line");

/// `v` turned by the inverse of the unit quaternion `q`, written out (v + 2w(u×v) + 2u×(u×v) with u = −q.xyz).
inline Vec3 TurnBack(const Quat& q, Vec3 v) {
    Vec3 u{-q.x, -q.y, -q.z};
    Vec3 t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}

inline bool PackedShape::BallOverlapsSphere(Vec3 ballCenter, float ballRadius) const {
    float r = Radius() + ballRadius;
    return (ballCenter - center).SqrLength() <= r * r;
}

inline bool PackedShape::CapsuleOverlapsSphere(Vec3 ballCenter, float ballRadius) const {
    Vec3 rel = ballCenter - center, axis = Axis();
    float r = Radius() + ballRadius, halfLength = HalfLength();
    Vec3 q = axis * std::clamp(Dot(rel, axis), -halfLength, halfLength);
    return (rel - q).SqrLength() <= r * r;
}

inline bool PackedShape::BoxOverlapsSphere(Vec3 ballCenter, float ballRadius) const {
    // Distance from the box in its own frame: the ball centre turned by the inverse rotation.
    Vec3 local = TurnBack(Rotation(), ballCenter - center), halfExtents = HalfExtents();
    Vec3 outside{std::max(std::fabs(local.x) - halfExtents.x, 0.0f), std::max(std::fabs(local.y) - halfExtents.y, 0.0f),
                 std::max(std::fabs(local.z) - halfExtents.z, 0.0f)};
    return outside.SqrLength() <= ballRadius * ballRadius;
}

}  // namespace Engine::internal
