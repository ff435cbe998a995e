// Rays and axis-aligned bounds used by physics, picking and culling.
#pragma once

#include <limits>

#include "engine/math/Vec.h"

namespace Engine {

/// Infinite distance for ray casts.
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

/// A half-line from `origin` along the unit vector `direction`.
struct Ray {
    Vec3 origin;
    Vec3 direction{0, 0, 1};
    /// The point at distance `t` along the ray.
    constexpr Vec3 At(float t) const { return origin + direction * t; }
};

/// An axis-aligned box given by its minimum and maximum corners.
struct Bounds {
    Vec3 min{kInfinity, kInfinity, kInfinity};
    Vec3 max{-kInfinity, -kInfinity, -kInfinity};

    static Bounds FromCenterSize(Vec3 center, Vec3 size) { return {center - size * 0.5f, center + size * 0.5f}; }
    constexpr bool Empty() const { return min.x > max.x; }
    constexpr Vec3 Center() const { return (min + max) * 0.5f; }
    constexpr Vec3 Size() const { return max - min; }
    /// Grows the box to hold `p`.
    constexpr void Encapsulate(Vec3 p) { min = Min(min, p); max = Max(max, p); }
    constexpr void Encapsulate(const Bounds& b) { min = Min(min, b.min); max = Max(max, b.max); }
    constexpr bool Contains(Vec3 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
    }
    constexpr bool Intersects(const Bounds& b) const {
        return min.x <= b.max.x && max.x >= b.min.x && min.y <= b.max.y && max.y >= b.min.y &&
               min.z <= b.max.z && max.z >= b.min.z;
    }
    /// Entry distance of `ray` into the box within [0, maxDistance], or a negative value on a miss.
    float IntersectRay(const Ray& ray, float maxDistance = kInfinity) const;
};

}  // namespace Engine
