// Obstacle splitting: near-axis-aligned boxes stay axis-aligned (tighter tile bounds), others
// become oriented pieces laid out along the box's own axes.
#include "engine/nav/internal/ObstacleBoxes.h"

#include <algorithm>
#include <cmath>

namespace Engine::NavInternal {

namespace {
constexpr float kPi = 3.14159265358979f;

bool NearValue(float a, float b) { return std::fabs(a - b) <= 1e-4f; }

/// Quarter turns (0..3) when `yaw` is within a hair of one, else -1.
int QuarterTurns(float yaw) {
    float q = yaw / (kPi * 0.5f);
    float r = std::round(q);
    if (std::fabs(q - r) > 1e-4f) return -1;
    return ((static_cast<int>(r) % 4) + 4) % 4;
}
}  // namespace

bool WorldBox::Near(const WorldBox& o) const {
    return NearValue(center.x, o.center.x) && NearValue(center.y, o.center.y) && NearValue(center.z, o.center.z) &&
           NearValue(half.x, o.half.x) && NearValue(half.y, o.half.y) && NearValue(half.z, o.half.z) &&
           NearValue(yaw, o.yaw);
}

std::vector<CacheBox> SplitForTileCache(const WorldBox& box, float radius, float climb, float maxPiece) {
    Vec3 half{box.half.x + radius, box.half.y + climb * 0.5f, box.half.z + radius};
    Vec3 center{box.center.x, box.center.y - climb * 0.5f, box.center.z};
    float yaw = box.yaw;
    const int quarters = QuarterTurns(yaw);
    const bool aligned = quarters >= 0;
    if (aligned) {
        if (quarters % 2 == 1) std::swap(half.x, half.z);
        yaw = 0;
    }
    if (!std::isfinite(half.x) || !std::isfinite(half.z) || !std::isfinite(yaw)) return {};
    // Counted in double first: a huge box must not overflow the count it is refused for.
    const double px = std::max(1.0, std::ceil(2.0 * half.x / maxPiece - 1e-4)), pz = std::max(1.0, std::ceil(2.0 * half.z / maxPiece - 1e-4));
    if (!(px * pz <= kMaxObstaclePieces)) return {};
    const int nx = static_cast<int>(px), nz = static_cast<int>(pz);
    const float c = std::cos(yaw), s = std::sin(yaw);
    std::vector<CacheBox> out;
    out.reserve(static_cast<size_t>(nx * nz));
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < nz; ++j) {
            const float ox = -half.x + (2 * i + 1) * half.x / nx;
            const float oz = -half.z + (2 * j + 1) * half.z / nz;
            CacheBox piece;
            piece.axisAligned = aligned;
            piece.yaw = yaw;
            piece.half = {half.x / nx, half.y, half.z / nz};
            // Local +x maps to (cos, -sin) and local +z to (sin, cos) in world x/z.
            piece.center = {center.x + ox * c + oz * s, center.y, center.z - ox * s + oz * c};
            out.push_back(piece);
        }
    }
    return out;
}

}  // namespace Engine::NavInternal
