// Easing equations in their usual closed forms.
#include "engine/tween/Ease.h"

#include <algorithm>
#include <array>

namespace Engine {

namespace {

constexpr std::array<const char*, 10> kNames = {
    "Linear", "InQuad", "OutQuad", "InOutQuad", "InCubic", "OutCubic", "InOutCubic", "InBack", "OutBack", "InOutBack",
};

float InBack(float t) {
    constexpr float c3 = kBackOvershoot + 1;
    return c3 * t * t * t - kBackOvershoot * t * t;
}

float OutBack(float t) {
    constexpr float c3 = kBackOvershoot + 1;
    float u = t - 1;
    return 1 + c3 * u * u * u + kBackOvershoot * u * u;
}

float InOutBack(float t) {
    constexpr float c2 = kBackOvershoot * 1.525f;
    if (t < 0.5f) {
        float u = 2 * t;
        return u * u * ((c2 + 1) * u - c2) / 2;
    }
    float u = 2 * t - 2;
    return (u * u * ((c2 + 1) * u + c2) + 2) / 2;
}

}  // namespace

float Evaluate(Ease ease, float t) {
    // The ends are exact for every easing, so a finished tween lands on its end value.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            float u = 1 - t;
            return 1 - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4 * t * t * t;
            float u = 2 - 2 * t;
            return 1 - u * u * u / 2;
        }
        case Ease::InBack: return InBack(t);
        case Ease::OutBack: return OutBack(t);
        case Ease::InOutBack: return InOutBack(t);
    }
    return t;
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
