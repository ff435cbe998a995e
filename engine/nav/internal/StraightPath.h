// StraightPath: string-pulling (the funnel) over a corridor's portals, giving the corners Detour's
// findStraightPath gives for ground polygons without crossing options. Limits: no off-mesh links.
#pragma once

namespace Engine::NavInternal {

/// Corners from `start` to `end` through `portalCount` portals (left xyz, right xyz each, in
/// corridor order). `start` and `end` must already lie on the corridor's first and last polygon.
/// Writes at most `maxCorners` corners (xyz) and returns how many.
int StraightPath(const float* start, const float* end, const float* portals, int portalCount, float* corners,
                 int maxCorners);

}  // namespace Engine::NavInternal
