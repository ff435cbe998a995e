// Catmull-Rom sampling and distance lookup by binary search over the cumulative lengths.
#include "engine/tween/Path.h"

#include <algorithm>

namespace Engine {

Vec3 CatmullRomPath::Segment(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
    float t2 = t * t, t3 = t2 * t;
    return (p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 + (p1 * 3 - p0 - p2 * 3 + p3) * t3) * 0.5f;
}

void CatmullRomPath::Clear() {
    samples_.clear();
    distances_.clear();
}

void CatmullRomPath::Build(std::span<const Vec3> points, int samplesPerSegment) {
    Clear();
    if (points.empty()) return;
    if (samplesPerSegment < 1) samplesPerSegment = 1;
    const size_t n = points.size();
    samples_.reserve((n - 1) * samplesPerSegment + 1);
    samples_.push_back(points[0]);
    auto at = [&](ptrdiff_t i) -> Vec3 {
        // Mirrored neighbours beyond the ends keep the curve heading straight out of them.
        if (i < 0) return points[0] * 2 - points[std::min<size_t>(1, n - 1)];
        if (static_cast<size_t>(i) >= n) return points[n - 1] * 2 - points[n >= 2 ? n - 2 : 0];
        return points[i];
    };
    for (size_t seg = 0; seg + 1 < n; ++seg) {
        auto i = static_cast<ptrdiff_t>(seg);
        Vec3 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        for (int s = 1; s < samplesPerSegment; ++s)
            samples_.push_back(Segment(p0, p1, p2, p3, static_cast<float>(s) / samplesPerSegment));
        samples_.push_back(p2);  // exact, so the path passes through every point
    }
    distances_.resize(samples_.size());
    distances_[0] = 0;
    for (size_t i = 1; i < samples_.size(); ++i)
        distances_[i] = distances_[i - 1] + Distance(samples_[i - 1], samples_[i]);
}

Vec3 CatmullRomPath::PointAtDistance(float distance) const {
    if (samples_.empty()) return {};
    if (samples_.size() == 1) return samples_[0];
    // Index of the segment [i, i+1] that holds the distance, clamped to the end segments.
    size_t i = std::upper_bound(distances_.begin(), distances_.end(), distance) - distances_.begin();
    i = std::clamp<size_t>(i, 1, samples_.size() - 1) - 1;
    float span = distances_[i + 1] - distances_[i];
    if (span <= 0) return distance <= distances_[i] ? samples_[i] : samples_[i + 1];
    return Lerp(samples_[i], samples_[i + 1], (distance - distances_[i]) / span);
}

}  // namespace Engine
