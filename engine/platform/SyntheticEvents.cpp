// SyntheticEvents: SDL events made the way SDL's own video driver makes them, pushed into its queue.
#include "engine/platform/SyntheticEvents.h"

#include <SDL.h>

#include <cmath>

#include "engine/core/Error.h"
#include "engine/platform/Window.h"

namespace Engine::SyntheticEvents {

namespace {
// Only a negative result throws. SDL_PushEvent gives 0 when an event filter drops the event, and
// that passes silently.
void Push(SDL_Event& e) {
    if (SDL_PushEvent(&e) < 0) throw Error(ErrorKind::Argument, std::string("SDL refused a synthetic event: ") + SDL_GetError());
}
}  // namespace

// With a 540×960 window and a 1080×1920 drawable, pixel (1, 1919) gives x = 0.5 − 0.5 = 0 and y =
// 960 − 959.5 − 0.5 = 0, the position FromMouse started from.
Vec2i MousePosition(const Window& window, Vec2 pixel) {
    const Vec2i size = window.Size(), drawable = window.DrawableSize();
    const float sx = static_cast<float>(drawable.x) / static_cast<float>(size.x > 0 ? size.x : 1);
    const float sy = static_cast<float>(drawable.y) / static_cast<float>(size.y > 0 ? size.y : 1);
    return {static_cast<int>(std::lround(pixel.x / sx - 0.5f)), static_cast<int>(std::lround(static_cast<float>(size.y) - pixel.y / sy - 0.5f))};
}

void PushPointer(const Window& window, PointerEventType type, Vec2 pixel, bool held) {
    const Vec2i at = MousePosition(window, pixel);
    // Zeroing matters for `which`: it stays 0, not SDL_TOUCH_MOUSEID, so SdlInput::Handle takes
    // the event for a real mouse.
    SDL_Event e{};
    if (type == PointerEventType::Move) {
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = window.Id();
        // SdlInput follows presses through its own owner state and does not read this mask; it is
        // set so the event matches what a real drag carries.
        e.motion.state = held ? SDL_BUTTON_LMASK : 0;
        e.motion.x = at.x;
        e.motion.y = at.y;
    } else {
        // Every type other than Move and Down becomes a release here, and `held` plays no part.
        e.type = type == PointerEventType::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = window.Id();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == PointerEventType::Down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = at.x;
        e.button.y = at.y;
    }
    Push(e);
}

void PushMinimized(const Window& window, bool minimized) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    // The id ties the event to this window, for handlers that compare it with Window::Id().
    e.window.windowID = window.Id();
    e.window.event = minimized ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_RESTORED;
    Push(e);
}

void PushQuit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    Push(e);
}

}  // namespace Engine::SyntheticEvents
