// WindowView: shows an App's frames. With a window it draws through GL at the window's drawable
// size in the render phase; without one it renders at the Screen's size to the renderer's
// recording device, so headless frames cost and count the same. A window's new drawable size
// reaches the Screen in the input phase, before any update reads it; a zero-size drawable
// (minimised) draws nothing and leaves the Screen as it was.
#pragma once

#include "engine/core/App.h"
#include "engine/math/Vec.h"

namespace Engine {

class Window;

/// Connects the renderer to a window, or to none (an App service).
class WindowView : public Service {
public:
    explicit WindowView(App& app);

    /// Draws into `window` from now on: makes its context current, attaches GL to the renderer and
    /// takes the window's drawable size (the Screen follows at the next input phase).
    void Show(Window& window);
    /// Stops drawing into the window and frees the renderer's GL objects while the context lives.
    /// Call it before the window closes when the App outlives it.
    void Detach();
    /// The window drawn into, or nullptr.
    Window* Shown() const { return window_; }

    /// The shown window's drawable now measures `pixels` (the game loop calls it on the window's
    /// size events). The Screen takes it in the next input phase; zero in either direction means
    /// minimised: frames then draw nothing and the Screen keeps its size.
    void DrawableResized(Vec2i pixels) { drawable_ = pixels; }
    /// The drawable size frames are drawn at while a window is shown.
    Vec2i DrawableSize() const { return drawable_; }

private:
    void ApplySize();
    void Render();

    App& app_;
    Window* window_ = nullptr;
    Vec2i drawable_;
};

}  // namespace Engine
