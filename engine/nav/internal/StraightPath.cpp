// StraightPath: the funnel over precomputed portals. It follows Detour's findStraightPath step
// for step (the same tests, the same restarts at the apex, the same merging of equal corners) so
// paths keep their corners; it only saves the portal look-ups by polygon reference.
#include "engine/nav/internal/StraightPath.h"

namespace Engine::NavInternal {

int StraightPath(const float* start, const float* end, const float* portals, int portalCount, float* corners,
                 int maxCorners) {
    int brokenAt = -1;
    return StraightPathOver(
        start, end, portalCount,
        [portals](int i, const float*& left, const float*& right) {
            left = &portals[i * 6];
            right = &portals[i * 6 + 3];
            return true;
        },
        corners, maxCorners, &brokenAt);
}

}  // namespace Engine::NavInternal
