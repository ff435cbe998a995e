// Exact narrow-phase tests for oriented boxes, spheres and capsules. Every ray test treats a start
// strictly inside the solid as a miss, so a unit casting from its own centre does not see itself.
#include "engine/physics/WorldShape.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

// Answers ray entry, ball overlap, nearest point and bounds for a world-space solid, with the
// public functions at the end switching on its kind. Capsules reduce to balls: the nearest point
// of the segment serves as the centre of a ball. The maths relies on unit axes and a unit ray
// direction, which callers must supply.
Vec3 ClosestOnSegment(Vec3 a, Vec3 axis, float halfLength, Vec3 p) {
    float s = std::clamp(Dot(p - a, axis), -halfLength, halfLength);
    return a + axis * s;
}

Vec3 ClosestOnBall(Vec3 center, float radius, Vec3 p) {
    Vec3 d = p - center;
    float sq = d.SqrLength();
    // Returning here also covers `p` equal to `center`, so the division below never sees a zero
    // length.
    if (sq <= radius * radius) return p;
    return center + d * (radius / std::sqrt(sq));
}

// Entry into a ball for an origin outside it.
std::optional<ShapeRayHit> RayBall(Vec3 center, float radius, Vec3 o, Vec3 d, float maxDistance) {
    Vec3 m = o - center;
    // With a unit `d` the hit solves t² + 2bt + c = 0. Five units in front of a ball of radius 1,
    // b = -5 and c = 24, so disc = 1 and t = 4.
    float c = m.SqrLength() - radius * radius;
    if (c < 0) return std::nullopt;  // starts inside
    float b = Dot(m, d);
    if (b > 0) return std::nullopt;  // outside (or on it) and moving away
    float disc = b * b - c;
    if (disc < 0) return std::nullopt;
    // On the surface and heading in, c is 0 and t comes out as 0; the clamp keeps rounding from
    // making it slightly negative.
    float t = std::max(0.0f, -b - std::sqrt(disc));
    if (t > maxDistance) return std::nullopt;
    Vec3 n = (o + d * t - center).Normalized();
    // A ball of radius 0 is hit at its own centre, which leaves no outward direction, so the
    // normal faces back along the ray.
    return ShapeRayHit{t, n == Vec3{} ? -d : n};
}

std::optional<ShapeRayHit> RayBox(const WorldShape& s, Vec3 o, Vec3 d, float maxDistance) {
    Vec3 rel = o - s.center;
    // Each axis bounds the ray between two parallel faces; the ray is in the box from the latest
    // entry to the earliest exit. With h = 1, lo = 3 and ld = -1, the faces lie at 4 and 2,
    // swapped to enter at 2 with sign +1.
    float tEnter = -kInfinity, tExit = kInfinity;
    int enterAxis = -1;
    float enterSign = 1;
    for (int i = 0; i < 3; ++i) {
        float lo = Dot(rel, s.axes[i]), ld = Dot(d, s.axes[i]), h = s.halfExtents[i];
        // A ray parallel to these faces never crosses them, so it either misses outright or leaves
        // the interval unchanged; dividing by `ld` would be meaningless.
        if (std::fabs(ld) < 1e-12f) {
            if (lo < -h || lo > h) return std::nullopt;
            continue;
        }
        float t0 = (-h - lo) / ld, t1 = (h - lo) / ld;
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > tEnter) {
            tEnter = t0;
            enterAxis = i;
            enterSign = ld > 0 ? -1.0f : 1.0f;  // the face that looks against the ray
        }
        tExit = std::min(tExit, t1);
        if (tEnter > tExit) return std::nullopt;
    }
    // A negative entry also covers a box wholly behind the origin, while a start on a face heading
    // inwards enters at 0. `enterAxis` stays -1 when the direction is near zero on all three axes.
    if (enterAxis < 0 || tEnter < 0 || tEnter > maxDistance) return std::nullopt;  // inside or out of reach
    return ShapeRayHit{tEnter, s.axes[enterAxis] * enterSign};
}

std::optional<ShapeRayHit> RayCapsule(const WorldShape& s, Vec3 o, Vec3 d, float maxDistance) {
    Vec3 u = s.axes[0];
    float r = s.radius, L = s.halfLength;
    Vec3 onAxis = ClosestOnSegment(s.center, u, L, o);
    if ((o - onAxis).SqrLength() < r * r) return std::nullopt;  // starts inside
    std::optional<ShapeRayHit> best;
    auto keep = [&](std::optional<ShapeRayHit> h) {
        if (h && (!best || h->distance < best->distance)) best = h;
    };
    // Side of the cylinder: the part of the surface between the two end balls.
    Vec3 m = o - s.center;
    // Removing the part along the axis turns the cylinder into a circle. `dp` is generally shorter
    // than 1, so the quadratic keeps its factor `a`; near zero, the ray runs along the axis and
    // can enter only through an end ball.
    Vec3 dp = d - u * Dot(d, u), mp = m - u * Dot(m, u);
    float a = dp.SqrLength();
    if (a > 1e-12f) {
        float b = Dot(mp, dp), c = mp.SqrLength() - r * r;
        float disc = b * b - a * c;
        // A negative `c` means the origin is within the endless cylinder but beyond an end, so
        // only an end ball can be entered.
        if (c >= 0 && disc >= 0) {
            float t = (-b - std::sqrt(disc)) / a;
            float axial = Dot(m + d * t, u);
            if (t >= 0 && t <= maxDistance && axial >= -L && axial <= L) {
                Vec3 n = (o + d * t - (s.center + u * axial)).Normalized();
                keep(ShapeRayHit{t, n});
            }
        }
    }
    // A ball's entry point may lie inside the cylinder part, but the ray then entered the capsule
    // earlier elsewhere, and `keep` retains the smaller distance.
    keep(RayBall(s.center - u * L, r, o, d, maxDistance));
    keep(RayBall(s.center + u * L, r, o, d, maxDistance));
    return best;
}

Vec3 ClosestOnBox(const WorldShape& s, Vec3 p) {
    Vec3 rel = p - s.center, out = s.center;
    for (int i = 0; i < 3; ++i) {
        float h = s.halfExtents[i];
        // Clamping each box coordinate separately gives the nearest point; coordinates already
        // within range pass unchanged, so an inside point is rebuilt from its own coordinates.
        out += s.axes[i] * std::clamp(Dot(rel, s.axes[i]), -h, h);
    }
    return out;
}

}  // namespace

std::optional<ShapeRayHit> IntersectRay(const WorldShape& shape, Vec3 origin, Vec3 direction, float maxDistance) {
    switch (shape.kind) {
        case ShapeKind::Box: return RayBox(shape, origin, direction, maxDistance);
        case ShapeKind::Sphere: return RayBall(shape.center, shape.radius, origin, direction, maxDistance);
        case ShapeKind::Capsule: return RayCapsule(shape, origin, direction, maxDistance);
    }
    return std::nullopt;
}

bool OverlapsSphere(const WorldShape& shape, Vec3 center, float radius) {
    switch (shape.kind) {
        case ShapeKind::Box: return (ClosestOnBox(shape, center) - center).SqrLength() <= radius * radius;
        case ShapeKind::Sphere: {
            float r = shape.radius + radius;
            return (shape.center - center).SqrLength() <= r * r;
        }
        case ShapeKind::Capsule: {
            float r = shape.radius + radius;
            Vec3 q = ClosestOnSegment(shape.center, shape.axes[0], shape.halfLength, center);
            return (q - center).SqrLength() <= r * r;
        }
    }
    return false;
}

Vec3 ClosestPointOn(const WorldShape& shape, Vec3 point) {
    switch (shape.kind) {
        case ShapeKind::Box: return ClosestOnBox(shape, point);
        case ShapeKind::Sphere: return ClosestOnBall(shape.center, shape.radius, point);
        case ShapeKind::Capsule: {
            Vec3 q = ClosestOnSegment(shape.center, shape.axes[0], shape.halfLength, point);
            return ClosestOnBall(q, shape.radius, point);
        }
    }
    return point;
}

Bounds BoundsOf(const WorldShape& shape) {
    Vec3 extent;
    switch (shape.kind) {
        case ShapeKind::Box:
            // Each world axis sums the reach of all three box axes. Half extents (2, 1, 1) turned
            // 45° about Y reach about 0.707 × 2 + 0.707 × 1 = 2.12 along x.
            for (int k = 0; k < 3; ++k)
                extent[k] = std::fabs(shape.axes[0][k]) * shape.halfExtents.x +
                            std::fabs(shape.axes[1][k]) * shape.halfExtents.y +
                            std::fabs(shape.axes[2][k]) * shape.halfExtents.z;
            break;
        case ShapeKind::Sphere: extent = {shape.radius, shape.radius, shape.radius}; break;
        case ShapeKind::Capsule:
            // The segment's reach along each world axis, widened by the radius of the end balls.
            for (int k = 0; k < 3; ++k) extent[k] = std::fabs(shape.axes[0][k]) * shape.halfLength + shape.radius;
            break;
    }
    return {shape.center - extent, shape.center + extent};
}

}  // namespace Engine
