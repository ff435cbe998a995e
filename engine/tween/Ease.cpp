// Easing equations in their usual closed forms.
#include "engine/tween/Ease.h"

#include <algorithm>
#include <array>

namespace Engine {

namespace {

constexpr std::array<const char*, 10> kNames = {
    "Linear", "InQuad", "OutQuad", "InOutQuad", "InCubic", "OutCubic", "InOutCubic", "InBack", "OutBack", "InOutBack",
};

// Every easing here is an "in" curve f(x) = a·x³ + b·x² + c·x used as is (in), mirrored as
// 1 − f(1 − t) (out), or halved on each side of the middle (in-out). Evaluating it from a table
// without branching keeps a frame over many tweens with mixed easings free of mispredictions.
struct Shape {
    float a, b, c;
    float out;    ///< 1 for out easings
    float inOut;  ///< 1 for in-out easings
};

constexpr float kBack3 = kBackOvershoot + 1;
constexpr float kInOutBack = kBackOvershoot * 1.525f;  // the in-out back's customary larger overshoot

constexpr std::array<Shape, 10> kShapes = {{
    {0, 0, 1, 0, 0},                              // Linear
    {0, 1, 0, 0, 0},                              // InQuad
    {0, 1, 0, 1, 0},                              // OutQuad
    {0, 1, 0, 0, 1},                              // InOutQuad
    {1, 0, 0, 0, 0},                              // InCubic
    {1, 0, 0, 1, 0},                              // OutCubic
    {1, 0, 0, 0, 1},                              // InOutCubic
    {kBack3, -kBackOvershoot, 0, 0, 0},           // InBack
    {kBack3, -kBackOvershoot, 0, 1, 0},           // OutBack
    {kInOutBack + 1, -kInOutBack, 0, 0, 1},       // InOutBack
}};
static_assert(kShapes.size() == kNames.size(), "one shape per easing name");

}  // namespace

float Evaluate(Ease ease, float t) {
    // The ends are exact for every easing, so a finished tween lands on its end value.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    const auto i = static_cast<size_t>(ease);
    const Shape& s = kShapes[i < kShapes.size() ? i : 0];
    const float mirrored = s.out + s.inOut * static_cast<float>(t >= 0.5f);  // 0 or 1
    const float stretch = 1 + s.inOut;                                      // in-out squeezes each half
    const float x = stretch * (mirrored + t * (1 - 2 * mirrored));
    const float f = ((s.a * x + s.b) * x + s.c) * x / stretch;
    return mirrored + f * (1 - 2 * mirrored);
}

const char* EaseName(Ease ease) {
    auto i = static_cast<size_t>(ease);
    return i < kNames.size() ? kNames[i] : "Unknown";
}

std::optional<Ease> EaseFromName(std::string_view name) {
    auto it = std::find(kNames.begin(), kNames.end(), name);
    if (it == kNames.end()) return std::nullopt;
    return static_cast<Ease>(it - kNames.begin());
}

}  // namespace Engine
