// Showing and hiding one screen panel. Every fade is keyed by the panel's canvas group, so a new
// one kills the last without its completion: an interrupted fade out never deactivates a panel
// that is being shown again, and an interrupted fade in never makes a hidden one touchable.
#include "game/ui/Screen.h"

#include "engine/core/Object.h"
#include "engine/events/EventLog.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiTweens.h"

namespace Orvekin::UI {

void Screen::OnCreate() {
    Engine::Object& obj = GetObject();
    auto* rect = dynamic_cast<Engine::RectTransform*>(&GetTransform());
    if (!rect) throw Engine::Error(Engine::ErrorKind::MissingObject, "Screen on '" + obj.Path() + "' needs a rect (a RectTransform) on its object");
    auto* group = GetComponent<Engine::CanvasGroup>();
    if (!group) throw Engine::Error(Engine::ErrorKind::MissingObject, "Screen on '" + obj.Path() + "' needs a CanvasGroup on its object");
    screenTransform = rect;
    canvasGroup = group;
}

void Screen::ToggleInteraction(bool isActive) {
    canvasGroup->SetInteractable(isActive);
    canvasGroup->SetBlocksRaycasts(isActive);
}

void Screen::ToggleVisibility(bool isVisible, bool instant) {
    Engine::EmitEvent("screen", {{"type", Engine::EnumName(type)}, {"visible", isVisible}, {"instant", instant}});
    Engine::Tweens::Running().Kill(*canvasGroup);
    // The completion may run after this component is gone (a reload); the reference says so.
    Engine::Ref<Screen> self(this);
    if (isVisible) {
        screenTransform->SetAnchoredPosition({0, 0});  // a panel parked elsewhere comes onto its anchor
        GetObject().SetActive(true);
        if (instant) {
            canvasGroup->SetAlpha(1);
            ToggleInteraction(true);
            return;
        }
        canvasGroup->SetAlpha(0);
        Engine::TweenFade(*canvasGroup, 1, fadeDuration).SetDelay(appearDelay).OnComplete([self] {
            if (self) self->ToggleInteraction(true);
        });
        return;
    }
    ToggleInteraction(false);
    if (instant) {
        GetObject().SetActive(false);
        return;
    }
    Engine::TweenFade(*canvasGroup, 0, fadeDuration).OnComplete([self] {
        if (self) self->GetObject().SetActive(false);
    });
}

}  // namespace Orvekin::UI
