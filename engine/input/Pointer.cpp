// Pointer: applies the events queued since the last frame; the words of the event types.
#include "engine/input/Pointer.h"

namespace Engine {

const char* PointerEventTypeName(PointerEventType type) {
    switch (type) {
        case PointerEventType::Down: return "down";
        case PointerEventType::Up: return "up";
        case PointerEventType::Move: break;
    }
    return "move";
}

std::optional<PointerEventType> PointerEventTypeFromName(std::string_view name) {
    for (PointerEventType t : {PointerEventType::Down, PointerEventType::Move, PointerEventType::Up})
        if (name == PointerEventTypeName(t)) return t;
    return std::nullopt;
}

Pointer::Pointer(App& app) {
    app.AddPhaseHook(Phase::Input, [this] { ApplyQueued(); });
}

void Pointer::ApplyQueued() {
    for (auto& feed : feeders_) feed();
    for (auto& observe : observers_) observe(queue_);
    wentDown_ = false;
    wentUp_ = false;
    for (const PointerEvent& e : queue_) {
        position_ = e.position;
        switch (e.type) {
            case PointerEventType::Down:
                // A second press without a release (another device) only moves the pointer.
                if (!held_) wentDown_ = true;
                held_ = true;
                break;
            case PointerEventType::Up:
                // A release with nothing held (pressed outside the window) is no release.
                if (held_) wentUp_ = true;
                held_ = false;
                break;
            case PointerEventType::Move:
                break;
        }
    }
    queue_.clear();
}

}  // namespace Engine
