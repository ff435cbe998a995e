// EventSystem: pointer ray casts against the canvases (topmost first), "is the pointer over the
// user interface" queries, and the press / release routing that makes buttons click. It only
// consumes the pointer for the controls it presses: the raw pointer still reaches game code.
#pragma once

#include <vector>

#include "engine/core/App.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/math/Vec.h"
#include "engine/ui/ScrollArea.h"
#include "engine/ui/Selectable.h"

namespace Engine {

class Object;
class UiGraphic;
class UiService;

/// One graphic under the pointer.
struct UiHit {
    UiGraphic* graphic = nullptr;
    Object* object = nullptr;
};

/// The primary pointer's state for one frame, as the event system reads it.
struct PointerState {
    bool wentDown = false;
    bool held = false;
    bool wentUp = false;
    Vec2 position;  ///< screen pixels, origin bottom-left
};

/// The App's user-interface event system.
class EventSystem : public Service {
public:
    explicit EventSystem(App& app);

    /// Every graphic that accepts ray casts under a screen point, topmost first, into `out`.
    void RaycastAll(Vec2 screen, std::vector<UiHit>& out);
    std::vector<UiHit> RaycastAll(Vec2 screen);
    /// The topmost graphic under a screen point, or an empty hit.
    UiHit RaycastTop(Vec2 screen);
    /// True when any graphic that accepts ray casts is under the screen point.
    bool IsOver(Vec2 screen);

    /// True when the pointer is over a graphic that accepts ray casts.
    bool IsPointerOverUI();
    /// True when the object of any graphic under the pointer is one of `objects`.
    bool IsPointerOverAny(const std::vector<Object*>& objects);

    /// Routes one frame of pointer state to the controls (the input phase calls it with the
    /// Pointer's state; tests may call it directly).
    void Process(const PointerState& pointer);
    /// The control a held press began on, if any.
    Selectable* Pressed() const { return pressed_.Get(); }

    /// Raised after the pointer clicked a control (press and release on it, interactable), once its
    /// own click has run: one place to hear every tap on the interface (a click sound). The
    /// control's object may have been destroyed by its click; it is still readable in the handler.
    Signal<Selectable&> OnClick;

private:
    /// The nearest enabled Selectable on the hit object or its parents.
    static Selectable* SelectableOf(const UiHit& hit);

    App& app_;
    UiService& ui_;
    Ref<Selectable> pressed_;
    Ref<ScrollArea> dragging_;
    Vec2 pressPosition_, lastPosition_;
    std::vector<UiHit> hits_;
};

}  // namespace Engine
