// DataRanges: the ranges designer data keeps to, checked as it is loaded, so a number no game
// needs (a position of 3e38, a scale of 2^31, a tree 20,000 objects deep) is a data error naming
// the field and the range instead of an overflow in code that turns it into cells, tiles or counts.
#pragma once

#include <cstddef>
#include <string>

#include "engine/assets/LoadContext.h"
#include "engine/math/Vec.h"

namespace Engine {

/// Largest absolute world coordinate or local position in data, metres (100 km: a float still
/// steps by under a centimetre there).
inline constexpr float kMaxWorldCoordinate = 100000.0f;
/// Largest absolute size in data (box edges, radii, heights, distances), metres.
inline constexpr float kMaxWorldSize = 100000.0f;
/// Largest absolute scale factor of a transform in data.
inline constexpr float kMaxScale = 10000.0f;
/// Deepest object tree one load may build (a root and its children count 2), nested templates included.
inline constexpr int kMaxObjectDepth = 128;
/// Most objects one scene load or one instantiation may build.
inline constexpr size_t kMaxObjectsPerLoad = 100000;

/// The closed range a designer number must lie in.
struct FieldRange {
    double min, max;
    /// "-100000 to 100000".
    std::string Describe() const;
};

/// Position-like and size-like ranges for fields.
inline constexpr FieldRange kCoordinateRange{-kMaxWorldCoordinate, kMaxWorldCoordinate};
inline constexpr FieldRange kSizeRange{0, kMaxWorldSize};

namespace detail {
/// Fails at the context's place when `value` (or a component of it) lies outside `range`.
void CheckRange(double value, FieldRange range, LoadContext& ctx);
void CheckRange(long long value, FieldRange range, LoadContext& ctx);
void CheckRange(Vec2 value, FieldRange range, LoadContext& ctx);
void CheckRange(Vec3 value, FieldRange range, LoadContext& ctx);
}  // namespace detail

}  // namespace Engine
