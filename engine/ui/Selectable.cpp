// Selectable: state tint. The tint is refreshed after every frame's updates, so a canvas group
// switched off during the frame shows the disabled look in the same frame.
#include "engine/ui/Selectable.h"

#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"

namespace Engine {

void Selectable::SetInteractable(bool on) {
    interactable_ = on;
    if (!on) pressedLook_ = false;
    RefreshTint();
}

bool Selectable::IsInteractable() const {
    return interactable_ && object_ && IsActiveAndEnabled() && GroupsAllowInteraction(GetObject());
}

void Selectable::SetTargetGraphic(UiGraphic* g) {
    if (UiGraphic* old = target_.Get(); old && old != g) old->SetTint(Rgba::White());
    target_ = g;
    RefreshTint();
}

void Selectable::SetColors(Rgba normal, Rgba pressed, Rgba disabled) {
    normal_ = normal;
    pressed_ = pressed;
    disabled_ = disabled;
    RefreshTint();
}

void Selectable::SetPressedLook(bool on) {
    pressedLook_ = on;
    RefreshTint();
}

void Selectable::RefreshTint() {
    UiGraphic* g = target_.Get();
    if (!g) return;
    g->SetTint(!IsInteractable() ? disabled_ : pressedLook_ ? pressed_ : normal_);
}

void Selectable::OnCreate() {
    if (!target_) target_ = GetObject().GetComponent<UiGraphic>();
}

void Selectable::OnEnable() { RefreshTint(); }

void Selectable::OnDisable() {
    pressedLook_ = false;
    RefreshTint();
}

void Selectable::OnPostUpdate(float) { RefreshTint(); }

}  // namespace Engine
