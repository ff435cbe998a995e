// Quat: a rotation quaternion (x, y, z, w) and the engine's rotation conventions.
// Left-handed world: a positive turn about +y takes +z towards +x. Euler angles are
// degrees, applied z first, then x, then y, and read back in [0, 360).
#pragma once

#include "engine/math/Vec.h"

namespace Engine {

/// A unit quaternion describing a rotation.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Quat&) const = default;

    static constexpr Quat Identity() { return {0, 0, 0, 1}; }
    /// Rotation from Euler angles in degrees: z, then x, then y.
    static Quat Euler(Vec3 degrees);
    static Quat Euler(float x, float y, float z) { return Euler(Vec3{x, y, z}); }
    /// Rotation of `degrees` about `axis` (need not be unit length).
    static Quat AngleAxis(float degrees, Vec3 axis);
    /// Rotation whose +z points along `forward` and whose +y is as close to `up` as it can be.
    /// A zero forward gives the identity.
    static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
    /// Shortest rotation taking direction `from` to direction `to`.
    static Quat FromToRotation(Vec3 from, Vec3 to);

    /// Euler angles in degrees, each in [0, 360).
    Vec3 EulerAngles() const;
    /// Inverse rotation.
    Quat Inverse() const;
    /// Unit-length copy.
    Quat Normalized() const;

    Quat operator*(const Quat& o) const;
    Vec3 operator*(Vec3 v) const;
};

/// Dot product of two quaternions.
float Dot(const Quat& a, const Quat& b);
/// Angle in degrees between two rotations.
float Angle(const Quat& a, const Quat& b);
/// Normalised linear interpolation along the shorter arc, t clamped to 0..1.
Quat Lerp(const Quat& a, const Quat& b, float t);
/// Spherical interpolation along the shorter arc, t clamped to 0..1.
Quat Slerp(const Quat& a, const Quat& b, float t);
/// Turns `from` towards `to` by at most `maxDegrees`.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
/// Wraps an angle in degrees into [0, 360).
float WrapDegrees(float degrees);
/// The signed shortest difference `to - from` in degrees, in (-180, 180].
float DeltaAngle(float from, float to);

}  // namespace Engine
