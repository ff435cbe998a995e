// Pointer: the one primary pointer (mouse left button or first finger) as the game reads it.
// Events queued between frames are applied together in the input phase, so every component
// sees the same state for the whole frame. Positions are screen pixels, origin bottom-left.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/App.h"
#include "engine/math/Vec.h"

namespace Engine {

/// What happened to the primary pointer between two frames.
enum class PointerEventType { Down, Move, Up };

/// "down", "move" or "up": the word scripts and recordings use.
const char* PointerEventTypeName(PointerEventType type);
/// The type a word names, or nothing for another word.
std::optional<PointerEventType> PointerEventTypeFromName(std::string_view name);

/// One queued pointer event.
struct PointerEvent {
    PointerEventType type = PointerEventType::Move;
    Vec2 position;
};

/// The primary pointer's state for the current frame (an App service).
class Pointer : public Service {
public:
    explicit Pointer(App& app);

    /// True in the frame in which the pointer was pressed.
    bool WentDown() const { return wentDown_; }
    /// True while the pointer is pressed (false in a frame where it went down and up again).
    bool IsHeld() const { return held_; }
    /// True in the frame in which the pointer was released.
    bool WentUp() const { return wentUp_; }
    /// Last known position in screen pixels, origin bottom-left.
    Vec2 Position() const { return position_; }

    /// Queues a press at (x, y); applied in the next input phase.
    void QueueDown(float x, float y) { queue_.push_back({PointerEventType::Down, {x, y}}); }
    /// Queues a move (with or without the pointer held).
    void QueueMove(float x, float y) { queue_.push_back({PointerEventType::Move, {x, y}}); }
    /// Queues a release at (x, y).
    void QueueUp(float x, float y) { queue_.push_back({PointerEventType::Up, {x, y}}); }
    /// Queues an event of any type.
    void Queue(const PointerEvent& e) { queue_.push_back(e); }

    /// Adds a feeder that runs at the start of every input phase, before the queue is applied
    /// (scripted input queues the events of the frame it is in).
    void AddFeeder(std::function<void()> feeder) { feeders_.push_back(std::move(feeder)); }

    /// Adds an observer that hears, in every input phase, the events about to be applied in
    /// that frame, in order, after the feeders ran (a recorder keeps them; empty frames too).
    void AddObserver(std::function<void(const std::vector<PointerEvent>&)> observer) { observers_.push_back(std::move(observer)); }

    /// Applies the queued events: called by the input phase; tests may call it directly.
    void ApplyQueued();

private:
    std::vector<PointerEvent> queue_;
    std::vector<std::function<void()>> feeders_;
    std::vector<std::function<void(const std::vector<PointerEvent>&)>> observers_;
    Vec2 position_;
    bool wentDown_ = false;
    bool held_ = false;
    bool wentUp_ = false;
};

}  // namespace Engine
