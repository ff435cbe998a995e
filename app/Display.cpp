// Windows, hidden contexts, screen size, audio device and the window loop of the runner.
#include "app/Display.h"

#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/platform/GameLoop.h"
#include "engine/platform/SdlAudioBackend.h"
#include "engine/platform/Window.h"
#include "engine/platform/WindowView.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"

namespace Orvekin::Runner {

using namespace Engine;

Display::Display() = default;
Display::~Display() = default;

void Display::Open(App& app, const Options& options) {
    windowed_ = !options.headless;
    Screen& screen = app.GetService<Screen>();
    WindowView& view = app.GetService<WindowView>();  // headless: frames still build on the recording device
    if (windowed_) {
        WindowOptions w;
        if (options.screenWidth > 0) {
            w.width = options.screenWidth;
            w.height = options.screenHeight;
        }
        // Finding the audio device overlaps the window's start and the first frames.
        Window::StartVideo();
        app.GetService<Audio>().OpenWhenReady(SdlAudioBackend::OpenInBackground());
        window_ = std::make_unique<Window>(w);
        view.Show(*window_);  // the Screen takes the window's drawable size
        // Frames drawn into the window are gone once shown: keep them only to write the last one.
        if (!options.screenshot.empty()) app.GetService<Renderer>().KeepFrames(true);
    } else {
        int width = options.screenWidth > 0 ? options.screenWidth : kHeadlessScreenWidth;
        int height = options.screenHeight > 0 ? options.screenHeight : kHeadlessScreenHeight;
        screen.SetSize(width, height);
        if (!options.screenshot.empty()) {
            window_ = GlContext::CreateHidden(width, height);
            view.Show(*window_);
        }
    }
    if (options.safeArea) {
        const PixelRect& a = *options.safeArea;
        screen.SetSafeArea({a.x, a.y, a.width, a.height});
    }
}

uint64_t Display::RunWindow(App& app, const Options& options, std::function<void()> afterFrame, std::function<void(bool)> onPause) {
    LoopOptions loop;
    if (options.frames) {
        // A bounded run (screenshots, checks) steps like a headless one so it repeats, and does not
        // wait for focus: another window opening on the display (or no window manager) would
        // otherwise pause it for ever.
        loop.maxFrames = static_cast<uint64_t>(*options.frames);
        loop.fixedDelta = static_cast<float>(options.dt);
        loop.pauseWhenUnfocused = false;
    }
    loop.pauseWhenUnfocused = loop.pauseWhenUnfocused && options.pauseWhenUnfocused;
    loop.afterFrame = std::move(afterFrame);
    loop.onPause = std::move(onPause);
    return GameLoop::Run(app, *window_, loop);
}

void Display::Screenshot(App& app, const std::string& path) const {
    if (!window_)
        throw Error(ErrorKind::Argument, "--screenshot needs a GL context: run with a display or under Xvfb");
    app.GetService<Renderer>().Screenshot(path);
}

void Display::AddRenderStats(App& app, nlohmann::json& stats) {
    const FrameStats& s = app.GetService<Renderer>().LastFrameStats();
    stats["draw_calls"] = s.drawCalls;
    stats["triangles"] = s.triangles;
}

std::function<Vec2(Vec3)> Display::WorldToScreen() {
    return [](Vec3 world) {
        Vec3 s = Camera::Main().WorldToScreenPoint(world);
        return Vec2{s.x, s.y};
    };
}

}  // namespace Orvekin::Runner
