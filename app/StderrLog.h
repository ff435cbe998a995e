// StderrLog: the runner's own warnings and errors on standard error, one line each
// ("orvekin: warning: …"), so a user sees what went wrong without an events file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace Orvekin::Runner {

/// A log sink that prints warning and error lines (never info) to a stream, each on one line.
class StderrLog : public Engine::LogSink {
public:
    explicit StderrLog(std::FILE* out = stderr) : out_(out) {}
    void Write(Engine::LogLevel level, std::string_view text) override;
    /// The text of the last error line printed ("" before the first).
    const std::string& LastError() const { return lastError_; }
    /// Prints no more error lines in frame `frame`: once a data error ends the run, the errors
    /// that follow it in the same frame (other readers of the same broken file) are its echoes.
    /// They still reach the other log sinks.
    void MuteErrorsOfFrame(uint64_t frame) { mutedFrame_ = frame; }

private:
    std::FILE* out_;
    std::string lastError_;
    uint64_t mutedFrame_ = UINT64_MAX;
};

/// `text` on one line: line breaks become the two characters "\n", trailing ones are dropped.
std::string OneLine(std::string_view text);

}  // namespace Orvekin::Runner
