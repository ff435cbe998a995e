// Window: SDL video start-up, GL attributes, context creation and checks.
#include "engine/platform/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>

#include "engine/core/Error.h"
#include "engine/core/Format.h"

namespace Engine {

namespace {

[[noreturn]] void Fail(std::string_view what, std::string why = SDL_GetError()) {
    SDL_ClearError();
    const char* display = std::getenv("DISPLAY");
    throw Error(ErrorKind::MissingObject,
                Format("{0}: {1} (DISPLAY={2}; on a machine without a screen run under Xvfb: "
                       "`Xvfb :99 &` then DISPLAY=:99)",
                       what, why.empty() ? "no reason given" : why, display ? display : "unset"));
}

void RequestCoreProfile() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

// SDL video and the GL library start once and stay up until the process ends: unloading the GL
// driver turns its start-up allocations into leaks, and the next window would pay the start again.
// Empty when video runs, else SDL's reason (kept: later calls would find the error cleared).
const std::string& VideoStartError() {
    static const std::string error = [] {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return std::string(SDL_GetError());
        RequestCoreProfile();  // EGL picks its API when the library loads
        SDL_GL_LoadLibrary(nullptr);  // a failure shows again, with its reason, when the window asks for GL
        return std::string();
    }();
    return error;
}

}  // namespace

void Window::StartVideo() {
    if (!VideoStartError().empty()) Fail("SDL video could not start", VideoStartError());
}

Window::Window(const WindowOptions& options) {
    if (options.width <= 0 || options.height <= 0)
        throw Error(ErrorKind::Argument, Format("Window size {0}x{1} is not positive", options.width, options.height));
    // Nothing to show on and nothing to see: SDL's offscreen driver gives GL (EGL) without a display.
    if (options.hidden && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    StartVideo();
    RequestCoreProfile();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    auto open = [&](bool depthAndStencil) {
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthAndStencil ? 24 : 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, depthAndStencil ? 8 : 0);
        return SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                options.height, flags);
    };
    // A shown window gets depth and stencil, so the renderer draws the frame straight into it; a
    // hidden one, read back rather than seen, only colour (the renderer then draws into targets of
    // its own). Without such a pixel format the renderer draws offscreen and copies in.
    window_ = open(!options.hidden);
    if (!window_ && !options.hidden) window_ = open(false);
    if (!window_) Fail("The window could not open");
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        SDL_DestroyWindow(window_);
        Fail("No OpenGL 3.3 core context");
    }
    SDL_GL_SetSwapInterval(0);  // the loop's limiter paces frames, so a slow vsync never halves the rate
    glVersion_ = epoxy_gl_version();
    if (const GLubyte* name = glGetString(GL_RENDERER)) glRenderer_ = reinterpret_cast<const char*>(name);
}

Window::~Window() {
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
}

Vec2i Window::Size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

Vec2i Window::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

void Window::Swap() { SDL_GL_SwapWindow(window_); }

void Window::MakeCurrent() { SDL_GL_MakeCurrent(window_, context_); }

uint32_t Window::Id() const { return SDL_GetWindowID(window_); }

namespace GlContext {

std::unique_ptr<Window> CreateHidden(int width, int height) {
    WindowOptions options;
    options.title = "Orvekin (offscreen)";
    options.width = width;
    options.height = height;
    options.hidden = true;
    options.resizable = false;
    return std::make_unique<Window>(options);
}

std::unique_ptr<Window> TryCreateHidden(int width, int height, std::string& whyNot) {
    try {
        return CreateHidden(width, height);
    } catch (const std::exception& e) {
        whyNot = e.what();
        return nullptr;
    }
}

}  // namespace GlContext

}  // namespace Engine

// LeakSanitizer reads this when the program is built with it (asan preset). SDL's D-Bus connection
// keeps a buffer that libdbus frees only in dbus_shutdown, which SDL never calls: not ours to fix.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
