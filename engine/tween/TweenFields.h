// How data files write easings and curves: an easing by name ("OutBack"), a curve as its keyframes
// [{"time", "value", "inTangent", "outTangent"}, …] (tangents optional, 0; "Infinity" holds a step).
#pragma once

#include <nlohmann/json.hpp>

#include "engine/assets/FieldCodec.h"
#include "engine/tween/Curve.h"
#include "engine/tween/Ease.h"

namespace Engine {

template <>
struct FieldCodec<Ease> {
    static void Read(Ease& out, const nlohmann::json& j, LoadContext& ctx);
};

template <>
struct FieldCodec<Curve> {
    static void Read(Curve& out, const nlohmann::json& j, LoadContext& ctx);
};

}  // namespace Engine
