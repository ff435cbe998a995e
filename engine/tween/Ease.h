// Easing equations: the linear, quad, cubic and back families on normalised time 0..1.
// The back family overshoots by the standard amount 1.70158; time outside 0..1 is clamped.
#pragma once

#include <optional>
#include <string_view>

namespace Engine {

/// A named easing curve.
enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
};

/// The easing every tween gets unless it sets one (Tweens::SetDefaultEase changes it).
constexpr Ease kDefaultEase = Ease::OutQuad;

/// How far the back easings overshoot (the classic constant).
constexpr float kBackOvershoot = 1.70158f;

/// Eased progress for time t in 0..1: 0 at t = 0, 1 at t = 1, may leave 0..1 in between.
float Evaluate(Ease ease, float t);

/// The name of an easing as designers write it ("OutBack").
const char* EaseName(Ease ease);

/// The easing with this name, or nothing for an unknown name.
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace Engine
