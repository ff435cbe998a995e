// SyntheticEvents: pushes mouse, minimise and quit events into SDL's queue for a shown window, so a
// program can play through the real window path (GameLoop → SdlInput → Pointer) with no person at
// the mouse: how the test recordings of windowed play are made. Main thread, after the window opened.
#pragma once

#include "engine/input/Pointer.h"
#include "engine/math/Vec.h"

namespace Engine {

class Window;

namespace SyntheticEvents {

/// The window-coordinate mouse position SdlInput maps onto the drawable pixel `pixel` (origin
/// bottom-left): the inverse of SdlInput::FromMouse, rounded to the nearest whole position.
Vec2i MousePosition(const Window& window, Vec2 pixel);
/// A left-button press or release, or a move (with the button held when `held`), at `pixel`.
void PushPointer(const Window& window, PointerEventType type, Vec2 pixel, bool held);
/// The window being minimised (`minimized` true) or restored: the game loop pauses and resumes on
/// these whatever its focus rule.
void PushMinimized(const Window& window, bool minimized);
/// A quit request, as closing the last window gives.
void PushQuit();

}  // namespace SyntheticEvents
}  // namespace Engine
