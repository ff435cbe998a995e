// Selectable: the base of controls the pointer presses (buttons, dropdowns). It owns the
// interactable flag and the normal / pressed / disabled tint put on a target graphic, and hears
// the pointer from the EventSystem: down, drag and up on it, and a click when press and release
// both land on it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec.h"
#include "engine/ui/UiGraphic.h"

namespace Engine {

/// A control that reacts to the pointer.
class Selectable : public Component {
public:
    /// The control's own flag; see IsInteractable for the effective state.
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool on);
    /// Own flag on, component enabled on an active object, and every canvas group above interactable.
    bool IsInteractable() const;

    /// The graphic tinted by the control's state (by default the first graphic on its object).
    UiGraphic* TargetGraphic() const { return target_.Get(); }
    void SetTargetGraphic(UiGraphic* g);
    Rgba NormalColor() const { return normal_; }
    Rgba PressedColor() const { return pressed_; }
    Rgba DisabledColor() const { return disabled_; }
    void SetColors(Rgba normal, Rgba pressed, Rgba disabled);
    /// True while a press that began on the control is held over it.
    bool IsPressed() const { return pressedLook_; }

    // Pointer events from the EventSystem (screen pixels).
    virtual void OnPointerDown(Vec2) {}
    virtual void OnPointerUp(Vec2) {}
    virtual void OnPointerClick() {}

    /// Shows the pressed look while `on`.
    void SetPressedLook(bool on);
    /// Puts the tint of the current state on the target graphic.
    void RefreshTint();

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnPostUpdate(float dt) override;

private:
    bool interactable_ = true;
    bool pressedLook_ = false;
    Ref<UiGraphic> target_;
    Rgba normal_ = Rgba::White();
    Rgba pressed_{0.78f, 0.78f, 0.78f, 1};
    Rgba disabled_{0.78f, 0.78f, 0.78f, 0.5f};
};

}  // namespace Engine
