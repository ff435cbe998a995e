// The bar's pop-out is keyed by its transform, so a bar destroyed with its zombie mid-pop-out
// ends the tween without running the destroy a second time.
#include "game/ui/ZombieLifespanLabel.h"

#include "engine/core/App.h"
#include "game/gameplay/GameState.h"
#include "game/utilities/CustomExtensions.h"

namespace Orvekin::UI {

void ZombieLifespanLabel::OnCreate() {
    if (Gameplay::GameState* state = Gameplay::GameState::Instance()) {
        state->OnRoundComplete.Subscribe(this, &ZombieLifespanLabel::Hide);
        state->OnRoundFail.Subscribe(this, &ZombieLifespanLabel::Hide);
    }
}

void ZombieLifespanLabel::OnDestroy() {
    if (Gameplay::GameState* state = Gameplay::GameState::Instance()) {
        state->OnRoundComplete.Unsubscribe(this, &ZombieLifespanLabel::Hide);
        state->OnRoundFail.Unsubscribe(this, &ZombieLifespanLabel::Hide);
    }
}

void ZombieLifespanLabel::SetFillAmount(float amount) {
    if (!fill) throw Engine::Error(Engine::ErrorKind::MissingObject, "ZombieLifespanLabel on '" + GetObject().Path() + "' has no fill: pick the bar's fill sprite");
    fill->fillAmount = amount;
}

void ZombieLifespanLabel::Hide() {
    if (hiding) return;
    hiding = true;
    Utilities::CustomExtensions::ScaleDisappear(GetTransform(), kHideDuration, false,
                                                [self = Engine::Ref<Engine::Object>(&GetObject())] {
                                                    if (self) Engine::Destroy(*self);
                                                });
}

}  // namespace Orvekin::UI
