// Curve evaluation: Hermite basis between the two keys around the time, binary search for them.
#include "engine/tween/Curve.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Error.h"
#include "engine/core/Format.h"

namespace Engine {

// Checks the keyframes once, on construction, so evaluation can rely on strictly increasing times:
// the binary search needs the order and the division by the span needs a gap. Evaluate settles the
// empty curve and the times at or beyond the end keys first, then blends the two keys around the
// time. EvaluateNormalized scales its argument by the last key's time and calls Evaluate.
Curve::Curve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    for (size_t i = 0; i < keys_.size(); ++i) {
        const Keyframe& k = keys_[i];
        if (!std::isfinite(k.time) || !std::isfinite(k.value) || std::isnan(k.inTangent) || std::isnan(k.outTangent))
            throw Error(ErrorKind::Argument,
                        Format("Curve keyframe {0} has a time, value or tangent that is not a number: give it finite "
                               "numbers (only tangents may be infinite)",
                               i));
        if (i > 0 && !(k.time > keys_[i - 1].time))
            throw Error(ErrorKind::Argument,
                        Format("Curve keyframe {0} is at time {1}, not after keyframe {2} at {3}: keep keyframe times "
                               "strictly increasing",
                               i, k.time, i - 1, keys_[i - 1].time));
    }
}

float Curve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // Finds the first key later than the time, so a time equal to an inner key begins the segment
    // leaving that key.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    // Infinite slopes would spoil the sum below, so one on either side makes the segment a step.
    if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
    float span = b.time - a.time;
    float s = (time - a.time) / span;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    // Tangents are slopes per unit of time while s runs 0..1, hence the factor span. Keys (0, 0)
    // and (2, 4) with outTangent 2 and inTangent 0 give 0.125 * 2 * 2 + 0.5 * 4 = 2.5 at time 1.
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

float Curve::EvaluateNormalized(float t) const { return Evaluate(t * EndTime()); }

}  // namespace Engine
