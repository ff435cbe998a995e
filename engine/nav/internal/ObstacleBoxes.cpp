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

WorldBox FootprintOf(Vec3 center, Vec3 half, const Quat& rotation) {
    WorldBox box;
    box.center = center;
    const Vec3 up = rotation * Vec3::Up(), forward = rotation * Vec3::Forward();
    // Upright (either way up): the box's own footprint, turned by its forward's heading.
    if (std::sqrt(up.x * up.x + up.z * up.z) <= 1e-6f) {
        box.half = half;
        box.yaw = std::atan2(forward.x, forward.z);
        return box;
    }
    const Vec3 right = rotation * Vec3::Right();
    // Tilted: how far the box reaches along a flat direction d is the sum over its axes of the
    // half size times the axis's share of d (its support), so each candidate side's rectangle
    // comes without visiting corners. The rectangle hugging the shadow best has a side along
    // the shadow of an edge; edges standing nearly upright (a shadow under a quarter of their
    // length) are passed over, so a forward pointing straight up or down never sets the yaw.
    const Vec3 axes[3] = {forward, right, up};
    const float halves[3] = {half.z, half.x, half.y};
    auto reach = [&](float dx, float dz) {
        float r = 0;
        for (int i = 0; i < 3; ++i) r += halves[i] * std::fabs(axes[i].x * dx + axes[i].z * dz);
        return r;
    };
    float bestArea = 0, bestX = 0, bestZ = 0, bestYaw = 0;
    bool found = false;
    for (const Vec3& axis : axes) {
        const float length = std::sqrt(axis.x * axis.x + axis.z * axis.z);
        if (length < 0.25f) continue;
        const float dx = axis.x / length, dz = axis.z / length;  // the rectangle's local +z
        const float alongZ = reach(dx, dz), alongX = reach(dz, -dx);
        // A later side must be clearly smaller to win, so a near tie never flips the choice.
        if (found && !(alongX * alongZ < bestArea * (1 - 1e-4f))) continue;
        found = true;
        bestArea = alongX * alongZ;
        bestX = alongX, bestZ = alongZ;
        bestYaw = std::atan2(dx, dz);
    }
    // A rectangle is the same a quarter turn on with its sides swapped: keep the yaw within 45°
    // of the world's axes, so one rectangle has one description whichever side was found, and
    // one square to the world stays at a yaw near 0 while it wobbles.
    constexpr float kQuarter = kPi * 0.5f;
    const int quarters = static_cast<int>(std::lround(bestYaw / kQuarter));
    if (quarters % 2 != 0) std::swap(bestX, bestZ);
    float height = 0;
    for (int i = 0; i < 3; ++i) height += halves[i] * std::fabs(axes[i].y);
    box.half = {bestX, height, bestZ};
    box.yaw = bestYaw - static_cast<float>(quarters) * kQuarter;
    return box;
}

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
