// Signed distances of simple shapes (negative inside, in pixels) and their one-pixel anti-aliased
// coverage: what the sprite tools draw every picture from, so edges are soft at any size.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace SpritePaint {

/// Distance to a rounded rectangle centred at the origin.
inline float RoundedBoxDistance(float x, float y, float halfW, float halfH, float radius) {
    float qx = std::abs(x) - (halfW - radius), qy = std::abs(y) - (halfH - radius);
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

/// One pixel of anti-aliasing across the edge.
inline float Coverage(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

/// Distance to a closed polygon (even-odd rule).
inline float PolygonDistance(float x, float y, const std::vector<std::array<float, 2>>& pts) {
    float best = 1e9f;
    bool inside = false;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        float ax = pts[j][0], ay = pts[j][1], bx = pts[i][0], by = pts[i][1];
        float ex = bx - ax, ey = by - ay;
        float t = std::clamp(((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
        best = std::min(best, std::hypot(x - ax - ex * t, y - ay - ey * t));
        if ((ay > y) != (by > y) && x < ax + (y - ay) * ex / ey) inside = !inside;
    }
    return inside ? -best : best;
}

inline float CircleDistance(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

/// Distance to a line segment of half-thickness `r` (a stroke with round ends).
inline float SegmentDistance(float x, float y, float ax, float ay, float bx, float by, float r) {
    float ex = bx - ax, ey = by - ay;
    float t = std::clamp(((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
    return std::hypot(x - ax - ex * t, y - ay - ey * t) - r;
}

}  // namespace SpritePaint
