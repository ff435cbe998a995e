// DebugConsole: a bounded copy of the log and the open flag.
#include "engine/services/DebugConsole.h"

namespace Engine {

DebugConsole::DebugConsole(App& app) : app_(app) { app_.Logs().Attach(this); }

DebugConsole::~DebugConsole() { app_.Logs().Detach(this); }

void DebugConsole::Open() {
    if (open_) return;
    open_ = true;
    OnOpen.Raise();
}

void DebugConsole::SetCapacity(size_t lines) {
    capacity_ = lines;
    Trim();
}

void DebugConsole::Write(LogLevel level, std::string_view text) {
    lines_.push_back({level, std::string(text)});
    Trim();
}

void DebugConsole::Trim() {
    while (lines_.size() > capacity_) lines_.pop_front();
}

}  // namespace Engine
