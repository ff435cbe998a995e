// Warning and error lines of the run on standard error.
#include "app/StderrLog.h"

#include "engine/core/Time.h"

namespace Orvekin::Runner {

// Trailing breaks are cut from the view first, so "a\r\nb\n" becomes a\nb on one line, and text
// made only of breaks gives "".
std::string OneLine(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    std::string line;
    line.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // CRLF is one break
        if (text[i] == '\n' || text[i] == '\r') {
            line += "\\n";
        } else {
            line += text[i];
        }
    }
    return line;
}

void StderrLog::Write(Engine::LogLevel level, std::string_view text) {
    if (level == Engine::LogLevel::Info) return;
    // Warnings of the muted frame still print. A muted error returns here, so LastError() keeps
    // the earlier one.
    if (level == Engine::LogLevel::Error && Engine::Time::Frame() == mutedFrame_) return;
    std::string line = OneLine(text);
    std::fprintf(out_, "orvekin: %s: %s\n", Engine::LogLevelName(level), line.c_str());
    std::fflush(out_);
    // Keeps the raw text, line breaks included, not the flattened line.
    if (level == Engine::LogLevel::Error) lastError_ = std::string(text);
}

}  // namespace Orvekin::Runner
