// WindowView: shows an App's frames. With a window it draws through GL at the window's drawable
// size in the render phase; without one it renders at the Screen's size to the renderer's
// recording device, so headless frames cost and count the same.
#pragma once

#include "engine/core/App.h"

namespace Engine {

class Window;

/// Connects the renderer to a window, or to none (an App service).
class WindowView : public Service {
public:
    explicit WindowView(App& app);

    /// Draws into `window` from now on: makes its context current and attaches GL to the renderer.
    void Show(Window& window);
    /// Stops drawing into the window and frees the renderer's GL objects while the context lives.
    /// Call it before the window closes when the App outlives it.
    void Detach();
    /// The window drawn into, or nullptr.
    Window* Shown() const { return window_; }

private:
    void Render();

    App& app_;
    Window* window_ = nullptr;
};

}  // namespace Engine
