// ZombieLifespanLabel: the bar over a zombie that empties as its lifespan runs out, and pops out
// when the zombie dies or the round ends.
#pragma once

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Ref.h"
#include "engine/render/WorldSprite.h"

namespace Orvekin::UI {

/// A zombie's lifespan bar; `fill` is the world sprite whose fill shows what is left.
class ZombieLifespanLabel : public Engine::Component {
public:
    /// Length of the pop-out.
    static constexpr float kHideDuration = 0.35f;

    /// Shows `amount` (remaining lifespan ÷ full lifespan, 0 to 1) on the bar.
    void SetFillAmount(float amount);
    /// Pops the bar out and destroys its object when the pop-out ends. Once hiding, further
    /// calls change nothing, so a death and the round's end in one moment pop it out once.
    void Hide();
    /// True from the first Hide on.
    bool IsHiding() const { return hiding; }

    /// Hides the bar when the round is won or lost.
    void OnCreate() override;
    void OnDestroy() override;

    static void Describe(Engine::TypeBuilder<ZombieLifespanLabel>& t) { t.Field("fill", &ZombieLifespanLabel::fill); }

private:
    Engine::Ref<Engine::WorldSprite> fill;  ///< designer: the bar's fill
    bool hiding = false;
};

}  // namespace Orvekin::UI
