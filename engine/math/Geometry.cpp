// Ray against axis-aligned box (slab test).
#include "engine/math/Geometry.h"

#include <algorithm>

namespace Engine {

// Narrows the range [0, maxDistance] to the part of the ray inside all three slabs, so an origin
// inside the box returns 0.
float Bounds::IntersectRay(const Ray& ray, float maxDistance) const {
    float tmin = 0.0f, tmax = maxDistance;
    for (int i = 0; i < 3; ++i) {
        float o = ray.origin[i], d = ray.direction[i];
        // A near-parallel ray can hit only if its origin already lies between the planes.
        if (std::fabs(d) < 1e-12f) {
            if (o < min[i] || o > max[i]) return -1.0f;
            continue;
        }
        float inv = 1.0f / d;
        float t0 = (min[i] - o) * inv, t1 = (max[i] - o) * inv;
        if (t0 > t1) std::swap(t0, t1);
        tmin = std::max(tmin, t0);
        tmax = std::min(tmax, t1);
        if (tmin > tmax) return -1.0f;
    }
    return tmin;
}

}  // namespace Engine
