// StraightPath: the funnel over precomputed portals. It follows Detour's findStraightPath step
// for step (the same tests, the same restarts at the apex, the same merging of equal corners) so
// paths keep their corners; it only saves the portal look-ups by polygon reference.
#include "engine/nav/internal/StraightPath.h"

#include <algorithm>

#include <DetourCommon.h>

namespace Engine::NavInternal {

namespace {
/// Corner output that merges a corner equal to the last one, as Detour's appendVertex does.
struct CornerList {
    float* out;
    int max;
    int count = 0;
    /// Adds `p`; false once the list is full or `p` is the end.
    bool Append(const float* p, bool isEnd) {
        if (count > 0 && dtVequal(&out[(count - 1) * 3], p)) return true;
        dtVcopy(&out[count * 3], p);
        ++count;
        return count < max && !isEnd;
    }
};
}  // namespace

int StraightPath(const float* start, const float* end, const float* portals, int portalCount, float* corners,
                 int maxCorners) {
    if (maxCorners <= 0) return 0;
    CornerList list{corners, maxCorners};
    if (!list.Append(start, false)) return list.count;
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
                left = &portals[i * 6];
                right = &portals[i * 6 + 3];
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
                    if (!list.Append(apex, leftIsEnd)) return list.count;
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
                    if (!list.Append(apex, rightIsEnd)) return list.count;
                    dtVcopy(portalLeft, apex);
                    dtVcopy(portalRight, apex);
                    leftIndex = rightIndex = apexIndex;
                    i = apexIndex;
                    continue;
                }
            }
        }
    }
    list.Append(end, true);
    return list.count;
}

}  // namespace Engine::NavInternal
