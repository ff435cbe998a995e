// Mat4: a 4×4 float matrix for column vectors (clip = projection × view × point).
#pragma once

#include <glm/mat4x4.hpp>

#include "engine/math/Quat.h"
#include "engine/math/Vec.h"

namespace Engine {

/// A 4×4 matrix; `At(row, column)`; transforms column vectors.
struct Mat4 {
    glm::mat4 m{1.0f};

    Mat4() = default;
    explicit Mat4(const glm::mat4& g) : m(g) {}

    static Mat4 Identity() { return Mat4{}; }
    /// Translation, then rotation, then scale applied to a point (T × R × S).
    static Mat4 TRS(Vec3 position, const Quat& rotation, Vec3 scale);
    /// Standard GL perspective: vertical field of view in degrees, depth −1 (near) to +1 (far).
    static Mat4 Perspective(float verticalFovDegrees, float aspect, float near, float far);
    /// Standard GL orthographic projection with half-height `size`.
    static Mat4 Orthographic(float size, float aspect, float near, float far);

    /// Element at row r, column c.
    float At(int r, int c) const { return m[c][r]; }
    /// Sets the element at row r, column c.
    void Set(int r, int c, float v) { m[c][r] = v; }

    Mat4 operator*(const Mat4& o) const { return Mat4{m * o.m}; }
    bool operator==(const Mat4& o) const { return m == o.m; }
    Mat4 Inverse() const;
    /// Transforms a point (w = 1), dividing by the resulting w.
    Vec3 MultiplyPoint(Vec3 p) const;
    /// Transforms a point (w = 1) ignoring projection: affine matrices only.
    Vec3 MultiplyPoint3x4(Vec3 p) const;
    /// Transforms a direction (w = 0).
    Vec3 MultiplyVector(Vec3 v) const;
    /// Pointer to 16 floats, column-major, for GL uploads.
    const float* Data() const { return &m[0][0]; }
};

}  // namespace Engine
