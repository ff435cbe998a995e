// OutlinePulse: a breathing outline width.
#include "engine/demo/OutlinePulse.h"

#include <cmath>
#include <numbers>

#include "engine/core/Object.h"
#include "engine/core/Random.h"

namespace Engine::Demo {

void OutlinePulse::OnStart() {
    outline_ = GetComponent<Outline>();
    phase_ = Random::Value();  // neighbours do not pulse in step
}

void OutlinePulse::OnUpdate(float dt) {
    Outline* outline = outline_.Get();
    if (!outline || !outline->IsEnabled()) return;
    phase_ = std::fmod(phase_ + dt / period, 1.0f);
    const float swing = 0.5f - 0.5f * std::cos(2 * std::numbers::pi_v<float> * phase_);
    outline->width = minWidth + (maxWidth - minWidth) * swing;
}

}  // namespace Engine::Demo
