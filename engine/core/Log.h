// The engine log: information, warning and error lines sent to every attached sink.
// Text is kept exactly as written (rich-text markers included); lines carry no wall-clock time.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// Severity of a log line.
enum class LogLevel { Info, Warning, Error };

/// The lower-case name of a level: "info", "warning", "error".
const char* LogLevelName(LogLevel level);

/// Receives every log line.
class LogSink {
public:
    virtual ~LogSink() = default;
    /// Called once per line, on the main thread.
    virtual void Write(LogLevel level, std::string_view text) = 0;
};

/// Writes lines to standard error ("[warning] text").
class ConsoleLogSink : public LogSink {
public:
    void Write(LogLevel level, std::string_view text) override;
};

/// Keeps every line in memory; tests read them back.
class CaptureLogSink : public LogSink {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    void Write(LogLevel level, std::string_view text) override { lines.push_back({level, std::string(text)}); }
    /// How many lines of `level` contain `fragment`.
    int Count(LogLevel level, std::string_view fragment = {}) const;
    std::vector<Line> lines;
};

/// The list of sinks. The App owns one; Log::Info and friends write to the running App's log.
class Logger {
public:
    /// Attaches a sink; the logger does not own it. Detach it before it dies.
    void Attach(LogSink* sink);
    void Detach(LogSink* sink);
    void Write(LogLevel level, std::string_view text);

private:
    std::vector<LogSink*> sinks_;
};

/// Static entry points to the running App's logger (standard error when no App runs).
namespace Log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);
}  // namespace Log

}  // namespace Engine
