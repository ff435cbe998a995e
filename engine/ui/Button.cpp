// Button: guarded click.
#include "engine/ui/Button.h"

#include "engine/core/App.h"
#include "engine/ui/HandlerRegistry.h"

namespace Engine {

void Button::AddHandler(const UiHandler& handler) {
    // Checked at binding time, so a handler that expects an int fails here with its description
    // and not at the first click.
    if (handler.arity != 0)
        throw Error(ErrorKind::Argument, "Handler '" + handler.description +
                                             "' takes an int, but a button click passes none: bind a method without arguments");
    Component* owner = handler.target.Get();
    // The subscription keeps its own copy, because the caller's handler may be gone by the time of
    // a click.
    UiHandler h = handler;
    OnClick.Subscribe(owner, [h] { h.Invoke(0); });
}

void Button::Click() {
    if (!IsInteractable()) return;
    App* app = App::Current();
    // With no running App there is no guard, so whatever a handler throws reaches the caller.
    if (!app) {
        OnClick.Raise();
        return;
    }
    app->Guard(*this, "OnClick", [&] { OnClick.Raise(); });
}

}  // namespace Engine
