// Window: an SDL2 window with a GL 3.3 core context (portrait 540×960 by default, resizable,
// high-DPI aware, vsync off: the game loop paces frames; depth and stencil so frames draw straight
// into it). Hidden windows (colour only) serve screenshots and GL tests, under Xvfb or, with no
// display at all, on SDL's offscreen (EGL) driver.
#pragma once

#include <memory>
#include <string>

#include "engine/math/Vec.h"

struct SDL_Window;

namespace Engine {

/// How to open a window.
struct WindowOptions {
    std::string title = "Orvekin";
    int width = 540;    ///< window width in screen coordinates
    int height = 960;   ///< window height in screen coordinates
    bool hidden = false;
    bool resizable = true;
};

/// A window and its current GL context.
class Window {
public:
    /// Opens the window and makes its GL 3.3 core context current; throws Error(MissingObject)
    /// naming the cause when there is no display or no such GL.
    explicit Window(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    /// Starts SDL video and loads the GL library, once per process (the constructor does it too);
    /// throws like the constructor. Once it has run, other SDL subsystems may start on another thread
    /// while a window opens: SDL counts subsystem starts without a lock.
    static void StartVideo();
    Window& operator=(const Window&) = delete;

    /// Size in screen coordinates (what mouse events use).
    Vec2i Size() const;
    /// Size of the GL drawable in pixels (larger than Size on high-DPI screens).
    Vec2i DrawableSize() const;
    /// Shows the frame drawn since the last swap.
    void Swap();
    /// Makes this window's context current (after another window took it).
    void MakeCurrent();
    /// SDL's id of the window, to match window events.
    uint32_t Id() const;
    /// The GL renderer's name ("llvmpipe (LLVM 15.0.6, 256 bits)").
    const std::string& GlRenderer() const { return glRenderer_; }
    /// The GL version as major × 10 + minor (33 for 3.3).
    int GlVersion() const { return glVersion_; }
    SDL_Window* Handle() const { return window_; }

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::string glRenderer_;
    int glVersion_ = 0;
};

/// Helpers for programs and tests that need GL without showing anything.
namespace GlContext {
/// A hidden window of `width` × `height` with a current GL 3.3 core context; throws when none can be had.
std::unique_ptr<Window> CreateHidden(int width, int height);
/// Same, but gives nullptr and the reason instead of throwing (tests skip with it).
std::unique_ptr<Window> TryCreateHidden(int width, int height, std::string& whyNot);
}  // namespace GlContext

}  // namespace Engine
