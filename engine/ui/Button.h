// Button: raises OnClick when a press that began on it is released over it while it is
// interactable. Handlers bound from data subscribe to OnClick; a handler that throws is logged
// with the button named and the frame goes on.
#pragma once

#include "engine/core/Signal.h"
#include "engine/ui/Selectable.h"

namespace Engine {

struct UiHandler;

/// A pressable button.
class Button : public Selectable {
public:
    /// Raised on every click.
    Signal<> OnClick;
    /// Subscribes a handler resolved from data (skipped once its target component dies).
    void AddHandler(const UiHandler& handler);
    /// Clicks the button as the pointer would (nothing when it is not interactable).
    void Click();

    void OnPointerClick() override { Click(); }
};

}  // namespace Engine
