// GameLoop: event handling, pause state, stepping and pacing.
#include "engine/platform/GameLoop.h"

#include <SDL.h>

#include <thread>

#include "engine/audio/Audio.h"
#include "engine/input/Pointer.h"
#include "engine/platform/Window.h"
#include "engine/platform/WindowView.h"

namespace Engine {

// Runs an App in a window: each turn drains SDL events, then either sleeps while paused or steps
// the App, swaps and paces. Events set separate flags, which are folded into one paused state, and
// only a change of that state is announced.
GameLoop::GameLoop(App& app, Window& window, LoopOptions options)
    : app_(app), window_(window), options_(std::move(options)), input_(app.GetService<Pointer>()) {
    input_.SetSizes(window.Size(), window.DrawableSize());
    app.GetService<WindowView>().Show(window);
}

GameLoop::~GameLoop() = default;

uint64_t GameLoop::Run(App& app, Window& window, LoopOptions options) {
    GameLoop loop(app, window, std::move(options));
    return loop.Run();
}

uint64_t GameLoop::Run() {
    uint64_t frames = 0;
    lastFrame_ = nextFrame_ = Clock::now();
    // Events are pumped first, so they are handled while paused too, and a quit ends the loop
    // before another frame starts. Paused turns do not count towards `maxFrames`.
    while (PumpEvents() && (options_.maxFrames == 0 || frames < options_.maxFrames)) {
        if (paused_) {
            // With a null event SDL leaves the waking event in the queue, so the next PumpEvents
            // still handles it.
            SDL_WaitEventTimeout(nullptr, 100);  // sleep until the window comes back
            lastFrame_ = nextFrame_ = Clock::now();  // the time away is not a frame's delta
            continue;
        }
        Clock::time_point now = Clock::now();
        float real = std::chrono::duration<float>(now - lastFrame_).count();
        lastFrame_ = now;
        if (options_.fixedDelta > 0) {
            RunFrame(options_.fixedDelta, options_.fixedDelta);
        } else {
            RunFrame(real, real);
            WaitForNextFrame();
        }
        ++frames;
    }
    if (!paused_) SetPaused(true);  // a clean exit goes to the background first, as on a phone
    return frames;
}

bool GameLoop::PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
    return !quit_;
}

void GameLoop::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            background_ = true;
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            background_ = false;
            break;
        case SDL_WINDOWEVENT:
            // Returning skips UpdatePause, as another window's events change none of the flags.
            if (e.window.windowID != window_.Id()) return;
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED: minimized_ = true; break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    minimized_ = false;
                    TakeDrawableSize();  // it may have changed while the window was away
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    focused_ = false;
                    input_.Cancel();  // its release would go to another window
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: TakeDrawableSize(); break;
                case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
                default: break;
            }
            break;
        default:
            input_.Handle(e);
            return;
    }
    UpdatePause();
}

void GameLoop::TakeDrawableSize() {
    Vec2i drawable = window_.DrawableSize();
    input_.SetSizes(window_.Size(), drawable);
    app_.GetService<WindowView>().DrawableResized(drawable);  // the Screen takes it in the next input phase
}

void GameLoop::UpdatePause() {
    // The flags stay separate so that clearing one cannot resume the App while another still
    // holds. A window restored without focus stays paused when `pauseWhenUnfocused` is set.
    bool away = minimized_ || background_ || (options_.pauseWhenUnfocused && !focused_);
    if (away != paused_) SetPaused(away);
}

void GameLoop::SetPaused(bool paused) {
    // Set before the calls below, so code they run already reads the new state from IsPaused.
    paused_ = paused;
    if (Audio* audio = app_.FindService<Audio>()) audio->SetPaused(paused);
    app_.Pause(paused);
    if (options_.onPause) options_.onPause(paused);
}

void GameLoop::RunFrame(float rawDelta, float realDelta) {
    app_.Step(rawDelta, realDelta);
    window_.Swap();
    if (options_.afterFrame) options_.afterFrame();
}

void GameLoop::WaitForNextFrame() {
    int fps = app_.Clock().targetFrameRate;
    // Zero or less means no limit. The deadline then stands still, and the stall check resets it
    // if a limit is set much later.
    if (fps <= 0) return;
    auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    // Advancing from the old deadline rather than from now lets a slightly late frame be made up.
    // At 50 fps with a deadline of 100 ms, finishing at 115 keeps it and the next is 120;
    // finishing at 125 is past 100 + 20, so counting restarts from 125.
    nextFrame_ += period;
    Clock::time_point now = Clock::now();
    // More than a frame behind (a stall): start counting again instead of racing to catch up.
    if (nextFrame_ + period < now) nextFrame_ = now;
    // A deadline already past returns at once.
    std::this_thread::sleep_until(nextFrame_);
}

}  // namespace Engine
