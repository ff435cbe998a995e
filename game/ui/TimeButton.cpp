// The speed button's reveal, hiding and taps. Its slide and fades run on scaled time and are
// keyed by the rectangle and the canvas group, so each new move starts from where the last one
// stopped.
#include "game/ui/TimeButton.h"

#include "engine/core/Object.h"
#include "engine/events/EventLog.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiTweens.h"
#include "game/gameplay/GameState.h"

namespace Orvekin::UI {

namespace {

template <class T>
T& Require(T* found, const Engine::Object& obj, const char* what) {
    if (!found) throw Engine::Error(Engine::ErrorKind::MissingObject, "TimeButton on '" + obj.Path() + "' needs " + what);
    return *found;
}

}  // namespace

void TimeButton::OnCreate() {
    Engine::Object& obj = GetObject();
    button = &Require(GetComponent<Engine::Button>(), obj, "a Button on its object");
    buttonTransform = &Require(dynamic_cast<Engine::RectTransform*>(&GetTransform()), obj, "a rect (a RectTransform) on its object");
    canvasGroup = &Require(GetComponent<Engine::CanvasGroup>(), obj, "a CanvasGroup on its object");
    // The button's image: its target graphic, which by default is the first graphic on its object.
    Engine::UiGraphic* graphic = button->TargetGraphic() ? button->TargetGraphic() : GetComponent<Engine::UiGraphic>();
    image = &Require(dynamic_cast<Engine::UiImage*>(graphic), obj, "its Button's target graphic to be a UiImage that shows the look");
}

void TimeButton::OnStart() {
    Gameplay::GameState* state = Gameplay::GameState::Instance();
    if (!state) throw Engine::Error(Engine::ErrorKind::MissingObject, "TimeButton on '" + GetObject().Path() + "' needs a GameState in the scene");
    state->OnRoundComplete.Subscribe(this, &TimeButton::Hide);
    state->OnRoundFail.Subscribe(this, &TimeButton::Hide);
    if (timeManager) timeManager->OnAutoTimescaleIncrease.Subscribe(this, &TimeButton::Show);
    GetObject().SetActive(false);
    canvasGroup->SetAlpha(0);
    Engine::Vec2 at = buttonTransform->AnchoredPosition();
    buttonTransform->SetAnchoredPosition({horizontalOffset, at.y});
}

void TimeButton::Click() {
    increasedTimescale = !increasedTimescale;
    if (timeManager) timeManager->SetIncreasedTimescale(increasedTimescale);
    ToggleTimeButtonState(increasedTimescale);
    Emit("tap");
}

void TimeButton::ToggleTimeButtonState(bool isPressed) {
    shownLook = isPressed ? 1 : 0;
    image->SetSprite(timeButtonSprites[static_cast<size_t>(shownLook)]);
    if (timeText) timeText->SetText(timeTexts[static_cast<size_t>(shownLook)]);
}

void TimeButton::KillTweens() {
    Engine::Tweens& tweens = Engine::Tweens::Running();
    tweens.Kill(*buttonTransform);
    tweens.Kill(*canvasGroup);
}

void TimeButton::Show() {
    GetObject().SetActive(true);
    button->SetInteractable(true);
    ToggleTimeButtonState(true);  // the look of the speed the burst brings; the toggle's state stays
    KillTweens();
    Engine::TweenFade(*canvasGroup, 1, kSlideDuration);
    Engine::TweenAnchorX(*buttonTransform, 0, kSlideDuration);
    Emit("show");
}

void TimeButton::Hide() {
    if (!GetObject().IsActiveSelf()) return;  // never shown, or already gone
    button->SetInteractable(false);
    KillTweens();
    Engine::TweenFade(*canvasGroup, 0, kSlideDuration).SetDelay(kHideFadeDelay);
    Engine::TweenAnchorX(*buttonTransform, horizontalOffset, kSlideDuration).OnComplete([self = Engine::Ref<Engine::Object>(&GetObject())] {
        if (self) self->SetActive(false);
    });
    Emit("hide");
}

void TimeButton::Emit(const char* event) const { Engine::EmitEvent("time_button", {{"event", event}, {"look", shownLook}}); }

}  // namespace Orvekin::UI
