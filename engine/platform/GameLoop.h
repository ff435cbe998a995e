// GameLoop: drives an App in a window: SDL events (pointer, resize, minimise, focus, close), one App::Step
// per frame with real deltas, the swap, and a frame limiter at Time::TargetFrameRate().
// Minimised or unfocused → App::Pause(true) and no frames; a close delivers Pause(true) first.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "engine/core/App.h"
#include "engine/platform/SdlInput.h"

union SDL_Event;

namespace Engine {

class Window;

/// How a GameLoop runs.
struct LoopOptions {
    uint64_t maxFrames = 0;           ///< stop after this many frames (0: until the window closes)
    float fixedDelta = 0;             ///< > 0: every frame advances by this, unpaced (scripted runs)
    bool pauseWhenUnfocused = true;   ///< a window in the background pauses like a phone app
    std::function<void()> afterFrame; ///< after each frame is shown (stats, events)
    std::function<void(bool)> onPause; ///< after each pause or resume was delivered (a recording keeps them)
};

/// The windowed frame loop.
class GameLoop {
public:
    /// Shows the App's frames in `window` (WindowView) and feeds its Pointer.
    GameLoop(App& app, Window& window, LoopOptions options = {});
    ~GameLoop();
    GameLoop(const GameLoop&) = delete;
    GameLoop& operator=(const GameLoop&) = delete;

    /// Runs until the window closes or maxFrames frames ran, then delivers Pause(true) if the
    /// App is not paused already. Returns the number of frames run.
    uint64_t Run();
    /// Shorthand: builds a loop and runs it.
    static uint64_t Run(App& app, Window& window, LoopOptions options = {});

    /// Handles every pending SDL event; false once a quit has been asked for.
    bool PumpEvents();
    /// Handles one SDL event (PumpEvents calls it; tests feed events directly).
    void Handle(const SDL_Event& event);
    /// Steps the App once and shows the frame.
    void RunFrame(float rawDelta, float realDelta);
    /// Asks the loop to end after the current frame.
    void RequestQuit() { quit_ = true; }

    bool IsPaused() const { return paused_; }
    bool QuitRequested() const { return quit_; }

private:
    using Clock = std::chrono::steady_clock;

    void TakeDrawableSize();
    void UpdatePause();
    void SetPaused(bool paused);
    void WaitForNextFrame();

    App& app_;
    Window& window_;
    LoopOptions options_;
    SdlInput input_;
    bool quit_ = false;
    bool paused_ = false;
    bool minimized_ = false;
    bool focused_ = true;
    bool background_ = false;
    Clock::time_point lastFrame_;
    Clock::time_point nextFrame_;
};

}  // namespace Engine
