// Curve: a designer-drawn curve of keyframes with tangents, evaluated piecewise by cubic Hermite
// interpolation (as animation curves in common editors). Outside its keys it holds the end values.
#pragma once

#include <vector>

namespace Engine {

/// One key of a curve: where it sits and the slopes arriving at and leaving it.
struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   ///< slope (value per time) arriving at this key
    float outTangent = 0;  ///< slope leaving this key; an infinite one holds the value (a step)
    constexpr bool operator==(const Keyframe&) const = default;
};

/// A curve through keyframes; an empty curve evaluates to 0.
class Curve {
public:
    Curve() = default;
    /// Keys in strictly increasing time; throws an argument error naming the bad key otherwise.
    explicit Curve(std::vector<Keyframe> keys);

    /// The value at `time`: the first or last key's value outside the keys.
    float Evaluate(float time) const;
    /// The value with the curve's time span 0..last key stretched over 0..1 (how tweens read it).
    float EvaluateNormalized(float t) const;

    const std::vector<Keyframe>& Keys() const { return keys_; }
    bool Empty() const { return keys_.empty(); }
    /// Time of the last key (0 for an empty curve).
    float EndTime() const { return keys_.empty() ? 0 : keys_.back().time; }

private:
    std::vector<Keyframe> keys_;
};

}  // namespace Engine
