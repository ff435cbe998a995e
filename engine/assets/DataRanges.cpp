// Range checks of designer numbers, with messages that give the value and the range.
#include "engine/assets/DataRanges.h"

#include <cmath>

#include "engine/core/Format.h"

namespace Engine {

namespace {
// Ranges are read by designers: whole bounds print in full ("100000", not "1e+05").
std::string Bound(double v) {
    if (std::trunc(v) == v && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
    return Format("{0}", v);
}
}  // namespace

std::string FieldRange::Describe() const { return Bound(min) + " to " + Bound(max); }

namespace detail {

void CheckRange(double value, FieldRange range, LoadContext& ctx) {
    if (!(value >= range.min && value <= range.max))
        ctx.Fail(Format("is {0}; it must lie from {1}", value, range.Describe()));
}

void CheckRange(long long value, FieldRange range, LoadContext& ctx) {
    if (!(static_cast<double>(value) >= range.min && static_cast<double>(value) <= range.max))
        ctx.Fail(Format("is {0}; it must lie from {1}", std::to_string(value), range.Describe()));
}

void CheckRange(Vec2 value, FieldRange range, LoadContext& ctx) {
    for (float v : {value.x, value.y})
        if (!(v >= range.min && v <= range.max))
            ctx.Fail(Format("is [{0}, {1}]; each part must lie from {2}", value.x, value.y, range.Describe()));
}

void CheckRange(Vec3 value, FieldRange range, LoadContext& ctx) {
    for (float v : {value.x, value.y, value.z})
        if (!(v >= range.min && v <= range.max))
            ctx.Fail(Format("is [{0}, {1}, {2}]; each part must lie from {3}", value.x, value.y, value.z, range.Describe()));
}

}  // namespace detail

}  // namespace Engine
