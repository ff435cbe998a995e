// Display: what the runner shows and hears — the screen size and safe area, the window or the
// hidden GL context a screenshot needs, the audio device, the window loop, and the render
// figures of --stats.
#pragma once

#include <functional>
#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "app/RunnerOptions.h"
#include "engine/core/App.h"
#include "engine/math/Vec.h"

namespace Engine {
class Window;
}

namespace Orvekin::Runner {

/// The display side of a run. Create it before the App's first frame; it must outlive the
/// App's renderer resources, so the session destroys the App first.
class Display {
public:
    Display();
    ~Display();

    /// Opens a window (windowed runs) or a hidden GL context (headless runs with --screenshot),
    /// sets the screen size and safe area, and opens the audio device for windowed runs.
    void Open(Engine::App& app, const Options& options);
    /// True when frames run in a window.
    bool Windowed() const { return windowed_; }
    /// Runs windowed frames until the window closes or --frames are done; returns frames run.
    /// `onPause` hears each pause and resume the loop delivered.
    uint64_t RunWindow(Engine::App& app, const Options& options, std::function<void()> afterFrame,
                       std::function<void(bool)> onPause = {});
    /// Writes the last frame as a PNG.
    void Screenshot(Engine::App& app, const std::string& path) const;
    /// Adds draw_calls and triangles of the last frame to the stats.
    static void AddRenderStats(Engine::App& app, nlohmann::json& stats);
    /// Maps world points to screen pixels through the main camera (scripted world taps).
    static std::function<Engine::Vec2(Engine::Vec3)> WorldToScreen();

private:
    std::unique_ptr<Engine::Window> window_;
    bool windowed_ = false;
};

}  // namespace Orvekin::Runner
