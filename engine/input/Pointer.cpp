// Pointer: applies the events queued since the last frame.
#include "engine/input/Pointer.h"

namespace Engine {

Pointer::Pointer(App& app) {
    app.AddPhaseHook(Phase::Input, [this] { ApplyQueued(); });
}

void Pointer::ApplyQueued() {
    for (auto& feed : feeders_) feed();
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
