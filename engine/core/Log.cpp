// Logger, console and capture sinks, and the static Log entry points.
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/App.h"

namespace Engine {

// Sends each log line from the static entry points to the running App's logger, which passes it to
// its sinks in the order they were attached. With no App running, a temporary console sink writes
// the line to standard error instead.
const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void ConsoleLogSink::Write(LogLevel level, std::string_view text) {
    // The explicit length is needed because a string_view need not end in a null character.
    std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
}

int CaptureLogSink::Count(LogLevel level, std::string_view fragment) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const Line& l) {
        // An empty fragment is found in every text, so the default argument counts all lines of
        // the level.
        return l.level == level && l.text.find(fragment) != std::string::npos;
    }));
}

void Logger::Attach(LogSink* sink) {
    // Attaching a sink twice keeps one entry, so it gets each line once.
    if (std::find(sinks_.begin(), sinks_.end(), sink) == sinks_.end()) sinks_.push_back(sink);
}

void Logger::Detach(LogSink* sink) { std::erase(sinks_, sink); }

void Logger::Write(LogLevel level, std::string_view text) {
    // Copy: a sink may detach itself (or another) while writing.
    auto sinks = sinks_;
    // A sink detached during this pass still gets the current line, so it must stay alive until
    // the pass ends.
    for (LogSink* s : sinks) s->Write(level, text);
}

namespace Log {
void Write(LogLevel level, std::string_view text) {
    if (App* app = App::Current()) {
        app->Logs().Write(level, text);
    } else {
        ConsoleLogSink().Write(level, text);
    }
}
void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }
}  // namespace Log

}  // namespace Engine
