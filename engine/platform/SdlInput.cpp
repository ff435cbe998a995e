// SdlInput: primary-pointer ownership between mouse and fingers, and coordinate conversion.
#include "engine/platform/SdlInput.h"

#include <SDL.h>

#include "engine/input/Pointer.h"

namespace Engine {

void SdlInput::SetSizes(Vec2i window, Vec2i drawable) {
    // A side of zero or less becomes 1, so the divisions in FromMouse never meet a zero.
    window_ = {window.x > 0 ? window.x : 1, window.y > 0 ? window.y : 1};
    // Reads the window_ corrected just above, so it must come second. A drawable side of zero or
    // less takes the window's, which makes that axis's scale 1.
    drawable_ = {drawable.x > 0 ? drawable.x : window_.x, drawable.y > 0 ? drawable.y : window_.y};
}

// With a 540×960 window and a 1080×1920 drawable both scales are 2: mouse (0, 0) gives x = 0.5 × 2
// = 1 and y = 959.5 × 2 = 1919.
Vec2 SdlInput::FromMouse(int x, int y) const {
    // The centre of the pixel under the mouse, scaled to drawable pixels and flipped.
    float sx = static_cast<float>(drawable_.x) / static_cast<float>(window_.x);
    float sy = static_cast<float>(drawable_.y) / static_cast<float>(window_.y);
    return {(static_cast<float>(x) + 0.5f) * sx, (static_cast<float>(window_.y - y) - 0.5f) * sy};
}

// On a drawable 1920 pixels high, y = 0.25 gives 0.75 × 1920 = 1440. No half pixel is added: a
// finger's position is a fraction, not a pixel index.
Vec2 SdlInput::FromFinger(float x, float y) const {
    return {x * static_cast<float>(drawable_.x), (1.f - y) * static_cast<float>(drawable_.y)};
}

void SdlInput::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Touches also arrive as synthetic mouse events; the finger events carry them.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
            if (owner_ == Owner::Finger) return;
            last_ = FromMouse(e.button.x, e.button.y);
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                owner_ = Owner::Mouse;
                pointer_.QueueDown(last_.x, last_.y);
            } else if (owner_ == Owner::Mouse) {
                // Only a release that ends the mouse's own press is queued. One that comes after
                // Cancel updates last_ and nothing else.
                owner_ = Owner::None;
                pointer_.QueueUp(last_.x, last_.y);
            }
            return;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || owner_ == Owner::Finger) return;
            last_ = FromMouse(e.motion.x, e.motion.y);
            pointer_.QueueMove(last_.x, last_.y);  // the pointer follows the mouse even unpressed
            return;
        case SDL_FINGERDOWN:
            // Touches that SDL makes from the mouse are skipped, as the mouse events carry them. A
            // held pointer keeps its owner, so a second finger is ignored until the release.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || owner_ != Owner::None) return;
            owner_ = Owner::Finger;
            finger_ = e.tfinger.fingerId;
            last_ = FromFinger(e.tfinger.x, e.tfinger.y);
            pointer_.QueueDown(last_.x, last_.y);
            return;
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            if (owner_ != Owner::Finger || e.tfinger.fingerId != finger_) return;
            last_ = FromFinger(e.tfinger.x, e.tfinger.y);
            if (e.type == SDL_FINGERUP) {
                owner_ = Owner::None;
                pointer_.QueueUp(last_.x, last_.y);
            } else {
                pointer_.QueueMove(last_.x, last_.y);
            }
            return;
        default:
            return;
    }
}

void SdlInput::Cancel() {
    if (owner_ == Owner::None) return;
    // With the owner cleared, a real release that still arrives queues no second up.
    owner_ = Owner::None;
    pointer_.QueueUp(last_.x, last_.y);
}

}  // namespace Engine
