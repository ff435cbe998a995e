// Routine: a C++20 coroutine owned by a component. Starting one runs its first step at once,
// up to its first wait; the frame loop resumes it after each wait. It ends with its component's
// destruction or its object's deactivation (not when only the component is disabled).
//
//   Routine Blink() { while (true) { Toggle(); co_await WaitSeconds(0.5f); } }
//   RoutineHandle h = StartRoutine(Blink());
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace Engine {

/// How a suspended routine waits.
enum class WaitKind : uint8_t { NextFrame, Seconds, RealSeconds, EndOfFrame, Until };

/// A coroutine returned by a routine function; hand it to Component::StartRoutine.
class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::NextFrame;
        double resumeAt = 0;           ///< scaled or real time at which a timed wait ends
        uint64_t waitFrame = 0;        ///< frame in which the wait began
        std::function<bool()> until;   ///< condition of WaitUntil
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) { Reset(); handle_ = std::exchange(o.handle_, {}); }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    /// Gives up ownership of the coroutine frame (the scheduler takes it).
    Handle Release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

/// Identifies a started routine. Stopping through a handle whose routine ended is harmless.
struct RoutineHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    constexpr bool operator==(const RoutineHandle&) const = default;
};

namespace detail {
void BeginWait(Routine::promise_type& p, WaitKind kind, double seconds);
}

/// Base of the wait awaitables: suspends and records how to resume.
template <WaitKind K>
struct WaitAwaiter {
    double seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::BeginWait(h.promise(), K, seconds); }
    void await_resume() const noexcept {}
};

/// Resumes next frame.
inline WaitAwaiter<WaitKind::NextFrame> NextFrame() { return {}; }
/// Resumes once `seconds` of scaled game time have passed.
inline WaitAwaiter<WaitKind::Seconds> WaitSeconds(double seconds) { return {seconds}; }
/// Resumes once `seconds` of real time have passed, whatever the time scale.
inline WaitAwaiter<WaitKind::RealSeconds> WaitRealSeconds(double seconds) { return {seconds}; }
/// Resumes at the end of the current frame, after rendering.
inline WaitAwaiter<WaitKind::EndOfFrame> WaitEndOfFrame() { return {}; }

/// Resumes in the first frame (after this one) in which `condition` holds; tested once per frame.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        detail::BeginWait(h.promise(), WaitKind::Until, 0);
        h.promise().until = std::move(condition);
    }
    void await_resume() const noexcept {}
};

}  // namespace Engine
