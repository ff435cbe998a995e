// SdlInput: maps SDL mouse and touch events onto the Pointer. The left mouse button or the first
// finger is the primary pointer; positions become drawable pixels with the origin bottom-left.
#pragma once

#include <cstdint>

#include "engine/math/Vec.h"

union SDL_Event;

namespace Engine {

class Pointer;

/// Feeds one Pointer from SDL events.
class SdlInput {
public:
    explicit SdlInput(Pointer& pointer) : pointer_(pointer) {}

    /// The window's size in screen coordinates and its drawable size in pixels (high DPI).
    void SetSizes(Vec2i window, Vec2i drawable);
    /// Queues what a mouse or finger event means for the primary pointer; other events are ignored.
    void Handle(const SDL_Event& event);
    /// Releases a held pointer where it is (focus lost: the release would never arrive).
    void Cancel();

    /// Mouse coordinates (top-left origin, screen coordinates) to drawable pixels, origin bottom-left.
    Vec2 FromMouse(int x, int y) const;
    /// Normalised finger coordinates (0..1, top-left origin) to drawable pixels, origin bottom-left.
    Vec2 FromFinger(float x, float y) const;

private:
    enum class Owner { None, Mouse, Finger };

    Pointer& pointer_;
    Vec2i window_{1, 1};
    Vec2i drawable_{1, 1};
    Owner owner_ = Owner::None;
    int64_t finger_ = 0;
    Vec2 last_;
};

}  // namespace Engine
