// CatmullRomPath: a uniform Catmull-Rom curve through points, sampled into a polyline so that
// travel along it can go at constant speed. The ends are extended by mirroring their neighbours.
#pragma once

#include <span>
#include <vector>

#include "engine/math/Vec.h"

namespace Engine {

/// A smooth path through every given point, in order.
class CatmullRomPath {
public:
    /// Samples per segment between two consecutive points.
    static constexpr int kSamplesPerSegment = 10;

    /// Rebuilds the path through `points`; keeps its storage for reuse.
    void Build(std::span<const Vec3> points, int samplesPerSegment = kSamplesPerSegment);
    /// Forgets the points (storage is kept).
    void Clear();

    /// Length of the sampled polyline.
    float Length() const { return distances_.empty() ? 0 : distances_.back(); }
    /// The point `distance` along the polyline; beyond the ends it continues along the end segments.
    Vec3 PointAtDistance(float distance) const;
    /// The point at a fraction of the length (0 = first point, 1 = last point).
    Vec3 PointAt(float fraction) const { return PointAtDistance(fraction * Length()); }
    /// The sampled polyline, first point to last.
    const std::vector<Vec3>& Samples() const { return samples_; }

    /// The uniform Catmull-Rom segment from p1 (t = 0) to p2 (t = 1).
    static Vec3 Segment(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t);

private:
    std::vector<Vec3> samples_;
    std::vector<float> distances_;  ///< distance along the polyline of each sample
};

}  // namespace Engine
