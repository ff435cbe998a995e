// StraightPath: string-pulling (the funnel) over a corridor's portals, giving the corners Detour's
// findStraightPath gives for ground polygons without crossing options. Limits: no off-mesh links.
#pragma once

#include <DetourCommon.h>

namespace Engine::NavInternal {

/// Corners from `start` to `end` through `portalCount` portals (left xyz, right xyz each, in
/// corridor order). `start` and `end` must already lie on the corridor's first and last polygon.
/// Writes at most `maxCorners` corners (xyz) and returns how many.
int StraightPath(const float* start, const float* end, const float* portals, int portalCount, float* corners,
                 int maxCorners);

/// The same funnel over portals fetched one at a time: `portalAt(i, left, right)` gives portal i
/// or false when the corridor breaks there (a polygon no longer linked). Then the corners found so
/// far are returned and `*brokenAt` is i (else -1), so the caller can end at the last good polygon
/// as Detour does.
template <class PortalAt>
int StraightPathOver(const float* start, const float* end, int portalCount, PortalAt&& portalAt, float* corners,
                     int maxCorners, int* brokenAt) {
    *brokenAt = -1;
    if (maxCorners <= 0) return 0;
    int count = 0;
    // Appends `p` unless it equals the last corner (Detour's appendVertex); false once full or at the end.
    auto append = [&](const float* p, bool isEnd) {
        if (count > 0 && dtVequal(&corners[(count - 1) * 3], p)) return true;
        dtVcopy(&corners[count * 3], p);
        ++count;
        return count < maxCorners && !isEnd;
    };
    if (!append(start, false)) return count;
    const int steps = portalCount + 1;  // polygons in the corridor
    if (steps > 1) {
        float apex[3], portalLeft[3], portalRight[3];
        dtVcopy(apex, start);
        dtVcopy(portalLeft, apex);
        dtVcopy(portalRight, apex);
        int apexIndex = 0, leftIndex = 0, rightIndex = 0;
        bool leftIsEnd = false, rightIsEnd = false;  // the funnel side is the end point itself
        for (int i = 0; i < steps; ++i) {
            const float *left, *right;
            const bool last = i + 1 >= steps;
            if (!last) {
                if (!portalAt(i, left, right)) {
                    *brokenAt = i;
                    return count;
                }
                // Starting right on the first portal: go on to the next one.
                float t;
                if (i == 0 && dtDistancePtSegSqr2D(apex, left, right, t) < dtSqr(0.001f)) continue;
            } else {
                left = right = end;
            }
            if (dtTriArea2D(apex, portalRight, right) <= 0.0f) {
                if (dtVequal(apex, portalRight) || dtTriArea2D(apex, portalLeft, right) > 0.0f) {
                    dtVcopy(portalRight, right);
                    rightIsEnd = last;
                    rightIndex = i;
                } else {
                    // The right side crossed the left: the left end becomes a corner.
                    dtVcopy(apex, portalLeft);
                    apexIndex = leftIndex;
                    if (!append(apex, leftIsEnd)) return count;
                    dtVcopy(portalLeft, apex);
                    dtVcopy(portalRight, apex);
                    leftIndex = rightIndex = apexIndex;
                    i = apexIndex;
                    continue;
                }
            }
            if (dtTriArea2D(apex, portalLeft, left) >= 0.0f) {
                if (dtVequal(apex, portalLeft) || dtTriArea2D(apex, portalRight, left) < 0.0f) {
                    dtVcopy(portalLeft, left);
                    leftIsEnd = last;
                    leftIndex = i;
                } else {
                    dtVcopy(apex, portalRight);
                    apexIndex = rightIndex;
                    if (!append(apex, rightIsEnd)) return count;
                    dtVcopy(portalLeft, apex);
                    dtVcopy(portalRight, apex);
                    leftIndex = rightIndex = apexIndex;
                    i = apexIndex;
                    continue;
                }
            }
        }
    }
    append(end, true);
    return count;
}

}  // namespace Engine::NavInternal
