// DebugConsole: the in-game log viewer's model. It keeps the last lines of the App's log from its
// creation on and knows whether it is open; drawing it is the UI layer's job.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Signal.h"

namespace Engine {

/// App::GetService<DebugConsole>(); listens to the App's log for its whole life.
class DebugConsole : public Service, private LogSink {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };

    explicit DebugConsole(App& app);
    ~DebugConsole() override;

    /// Shows the console; raises OnOpen when it was closed.
    void Open();
    /// Hides the console.
    void Close() { open_ = false; }
    bool IsOpen() const { return open_; }

    /// How many lines are kept (default 200); older ones are dropped first.
    void SetCapacity(size_t lines);
    size_t Capacity() const { return capacity_; }
    /// The kept lines, oldest first.
    const std::deque<Line>& Lines() const { return lines_; }

    /// Raised when the console opens.
    Signal<> OnOpen;

private:
    void Write(LogLevel level, std::string_view text) override;
    void Trim();

    App& app_;
    std::deque<Line> lines_;
    size_t capacity_ = 200;
    bool open_ = false;
};

}  // namespace Engine
