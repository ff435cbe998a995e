// The runner's console sink: warnings and errors, one line each, info never.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/StderrLog.h"

using namespace Orvekin::Runner;
using Engine::LogLevel;

namespace {

// Passes the lines through a real temporary stream and reads back the raw bytes, so the expected
// strings include each line's prefix and newline.
std::string Printed(const std::vector<std::pair<LogLevel, std::string>>& lines) {
    std::FILE* file = std::tmpfile();
    StderrLog log(file);
    for (const auto& [level, text] : lines) log.Write(level, text);
    // The position is at the end after writing, and a stream open for both must be repositioned
    // between a write and a read.
    std::rewind(file);
    std::string out;
    // `c` is an int so that EOF stays distinct from a byte of 0xFF.
    for (int c; (c = std::fgetc(file)) != EOF;) out += static_cast<char>(c);
    std::fclose(file);
    return out;
}

TEST(StderrLogTest, PrintsWarningsAndErrorsOneLineEachAndNoInfo) {
    std::string out = Printed({{LogLevel::Info, "Second analytics SDK started"},
                               {LogLevel::Warning, "No audio device: sounds are recorded"},
                               {LogLevel::Error, "levels/A.json: field 'x'\n  expects a number\r\n"}});
    // The inner line break becomes a backslash and an n, the spaces after it stay, and the
    // trailing "\r\n" is dropped.
    EXPECT_EQ(out,
              "orvekin: warning: No audio device: sounds are recorded\n"
              "orvekin: error: levels/A.json: field 'x'\\n  expects a number\n");
}

TEST(StderrLogTest, KeepsTextAsWrittenAndRemembersTheLastError) {
    std::FILE* file = std::tmpfile();
    StderrLog log(file);
    log.Write(LogLevel::Error, "first");
    log.Write(LogLevel::Warning, "<color=red>hot</color>");
    log.Write(LogLevel::Error, "second\n");
    // The warning in between does not count, and the trailing newline is kept here.
    EXPECT_EQ(log.LastError(), "second\n") << "the text as logged, to compare with the error that stops the run";
    std::fclose(file);
    EXPECT_EQ(OneLine("<color=red>hot</color>"), "<color=red>hot</color>");
    EXPECT_EQ(OneLine("a\rb\r\nc\n\n"), "a\\nb\\nc");
}

}  // namespace
