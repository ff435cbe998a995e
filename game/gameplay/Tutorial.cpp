// The tutorial overlay's fades and its completion flag.
#include "game/gameplay/Tutorial.h"

#include "engine/core/Object.h"
#include "engine/events/EventLog.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiTweens.h"
#include "game/gameplay/GameState.h"
#include "game/gameplay/PlayerAim.h"
#include "game/system/PlayerProgress.h"

namespace Orvekin::Gameplay {

void Tutorial::OnCreate() {
    canvasGroup = GetComponent<Engine::CanvasGroup>();
    if (!canvasGroup)
        throw Engine::Error(Engine::ErrorKind::MissingObject,
                            "Tutorial on '" + GetObject().Path() + "' needs a CanvasGroup on its object: its opacity is the overlay's visibility");
    // An overlay authored at alpha 0 starts as hidden, so a round that ends before any fade leaves
    // it alone.
    visible = canvasGroup->Alpha() > 0.0f;
}

void Tutorial::OnStart() {
    PlayerAim* aim = PlayerAim::Instance();
    if (!aim) throw Engine::Error(Engine::ErrorKind::MissingObject, "Tutorial on '" + GetObject().Path() + "' needs a PlayerAim in the scene");
    GameState* state = GameState::Instance();
    if (!state) throw Engine::Error(Engine::ErrorKind::MissingObject, "Tutorial on '" + GetObject().Path() + "' needs a GameState in the scene");
    // If the aim announces the level's charges after this, that first change counts as a rise
    // and fades in an overlay that is already visible as authored.
    chargesCount = aim->Charges();
    aim->OnStartAim.Subscribe(this, &Tutorial::HideOnAim);
    aim->OnChargesChange.Subscribe(this, &Tutorial::CheckCharges);
    state->OnRoundComplete.Subscribe(this, &Tutorial::CompleteTutorial);
    // A won round both saves the completion and hides the overlay; a lost one only hides it, so
    // the tutorial stays uncompleted.
    state->OnRoundComplete.Subscribe(this, &Tutorial::HideForGood);
    state->OnRoundFail.Subscribe(this, &Tutorial::HideForGood);
}

void Tutorial::ToggleVisibility(bool isVisible) {
    // Two fades on one canvas group would both write its alpha, so the old one goes before the new
    // one starts.
    Engine::Tweens::Running().Kill(*canvasGroup);
    Engine::TweenFade(*canvasGroup, isVisible ? 1.0f : 0.0f, kFadeDuration);
    // Holds the fade's goal, not the present alpha: HideForGood still turns round a fade-in that
    // has barely begun, and leaves a running fade-out alone.
    visible = isVisible;
    Engine::EmitEvent("tutorial", {{"visible", isVisible}});
}

void Tutorial::CheckCharges(int charges) {
    // From 3 to 2 charges nothing shows; from 2 back to 3 the overlay fades in. An equal count is
    // no rise.
    if (chargesCount < charges && !roundOver) ToggleVisibility(true);
    chargesCount = charges;
}

void Tutorial::CompleteTutorial() { System::PlayerProgress::SaveValue(Enums::SaveKey::TutorialComplete, true); }

void Tutorial::HideOnAim() { ToggleVisibility(false); }

void Tutorial::HideForGood() {
    // Set even when the overlay is already hidden, because CheckCharges reads it to ignore later
    // rises.
    roundOver = true;
    if (visible) ToggleVisibility(false);
}

}  // namespace Orvekin::Gameplay
