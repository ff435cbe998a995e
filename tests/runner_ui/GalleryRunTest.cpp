// The built `orvekin` binary on the gallery scene: a scripted tap on the screen centre logs
// "button clicked" exactly once in the events file, on any screen size, headless or in a window.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/TempResources.h"

namespace fs = std::filesystem;

namespace {

// Single quotes keep the shell from splitting or expanding a path; `s` must not contain a single
// quote itself, since that would end the quoting early.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// `exitCode` stays -1 unless the process exited normally, so a run that never finished cannot pass
// for a success.
struct RunResult {
    int exitCode = -1;
    std::string stderrText;
    std::vector<nlohmann::json> events;

    /// Log lines of `level` whose text is exactly `text`.
    int LogLines(const std::string& level, const std::string& text) const {
        // `value` with a default lets events that lack a field be passed over instead of throwing.
        int n = 0;
        for (const auto& e : events)
            if (e.value("kind", "") == "log" && e.value("level", "") == level && e.value("text", "") == text) ++n;
        return n;
    }
    int LogLinesOfLevel(const std::string& level) const {
        int n = 0;
        for (const auto& e : events) n += e.value("kind", "") == "log" && e.value("level", "") == level;
        return n;
    }
};

/// Runs orvekin on the gallery with a pointer script of (frame, type, x, y) steps.
RunResult RunGallery(const TestSupport::TempResources& dir, const std::string& flags, const std::string& script) {
    // The script has to be on disk before the command starts, as the binary reads it by path.
    dir.Write("tap.jsonl", script);
    fs::path events = dir.Root() / "ev.jsonl", err = dir.Root() / "stderr.txt";
    // Every output goes into the test's own temporary folder, the save folder included, so no run
    // sees another's state. Stderr is kept for failure messages and stdout is thrown away.
    std::string cmd = Quote(ORVEKIN_BINARY) + " --scene UIGallery " + flags + " --script " + Quote((dir.Root() / "tap.jsonl").string()) +
                      " --events " + Quote(events.string()) + " --save-dir " + Quote((dir.Root() / "save").string()) + " 2>" +
                      Quote(err.string()) + " >/dev/null";
    int status = std::system(cmd.c_str());
    RunResult r;
    // `system` returns a wait status, not an exit code, and WEXITSTATUS has a meaning only after a
    // normal exit.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::stringstream e;
    e << std::ifstream(err).rdbuf();
    r.stderrText = e.str();
    std::ifstream in(events);
    for (std::string line; std::getline(in, line);) {
        // With exceptions off, a malformed line gives a discarded value: the test is marked
        // failed, the line is skipped and the remaining events are still collected.
        auto j = nlohmann::json::parse(line, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << "not JSON: " << line;
        if (!j.is_discarded()) {
            EXPECT_TRUE(j.contains("frame") && j.contains("kind")) << line;
            r.events.push_back(std::move(j));
        }
    }
    return r;
}

// Two script lines, a press and a release one frame later: Tap(10, 540, 960) presses at frame 10
// and releases at frame 11. Each line ends in a newline, so taps can be joined with +. y grows
// upwards, so a smaller y is lower on the screen.
std::string Tap(int downFrame, float x, float y) {
    std::ostringstream s;
    s << R"({"frame":)" << downFrame << R"(,"type":"down","x":)" << x << R"(,"y":)" << y << "}\n"
      << R"({"frame":)" << downFrame + 1 << R"(,"type":"up","x":)" << x << R"(,"y":)" << y << "}\n";
    return s.str();
}

struct TapCase {
    const char* name;
    const char* screen;  // --screen value, or "" for the headless default 1080x1920
    float x, y;
    int clicks;
};

// gtest finds this by argument type and prints the case's name instead of its raw bytes.
void PrintTo(const TapCase& c, std::ostream* os) { *os << c.name; }

class GalleryTapTest : public ::testing::TestWithParam<TapCase> {};

TEST_P(GalleryTapTest, LogsButtonClickedOnlyForTapsOnTheButton) {
    const TapCase& c = GetParam();
    TestSupport::TempResources dir;
    std::string flags = "--headless --frames 30";
    // An empty `screen` adds no flag, which leaves the default size in force.
    if (*c.screen) flags += std::string(" --screen ") + c.screen;
    RunResult r = RunGallery(dir, flags, Tap(10, c.x, c.y));
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(r.LogLines("info", "button clicked"), c.clicks);
    EXPECT_EQ(r.LogLinesOfLevel("error"), 0);
    EXPECT_EQ(r.LogLinesOfLevel("warning"), 0);
}

// The button reaches 180 pixels to each side of the centre and 70 up and down at the default size.
// An offset of (175, -65) is therefore just inside and 190 to the side is just outside. On the
// other screens the centre moves with the size: 2340 / 2 = 1170 on the tall one, and 270, 480 on
// the half-size one.
INSTANTIATE_TEST_SUITE_P(Taps, GalleryTapTest,
                         ::testing::Values(TapCase{"ScreenCentre", "", 540, 960, 1},
                                           TapCase{"InsideTheButtonsCorner", "", 540 + 175, 960 - 65, 1},
                                           TapCase{"BesideTheButton", "", 540 + 190, 960, 0},
                                           TapCase{"OnTheFadingPanel", "", 540, 960 + 200, 0},
                                           TapCase{"TallScreenCentre", "1080x2340", 540, 1170, 1},
                                           TapCase{"SmallScreenCentre", "540x960", 270, 480, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both events reach the same frame, so a pointer that kept only the latest state per frame would
// lose the press and log no click.
TEST(GalleryRunTest, DownAndUpInOneFrameClickOnce) {
    TestSupport::TempResources dir;
    RunResult r = RunGallery(dir, "--headless --frames 20",
                       R"({"frame":5,"type":"down","x":540,"y":960}
{"frame":5,"type":"up","x":540,"y":960}
)");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(r.LogLines("info", "button clicked"), 1);
}

// The press lands on the button and the release 440 pixels above its centre, far beyond its
// 70-pixel half height, so the press alone must not count as a click.
TEST(GalleryRunTest, PressThatLeavesTheButtonBeforeReleaseDoesNotClick) {
    TestSupport::TempResources dir;
    RunResult r = RunGallery(dir, "--headless --frames 20",
                       R"({"frame":5,"type":"down","x":540,"y":960}
{"frame":6,"type":"move","x":540,"y":1400}
{"frame":7,"type":"up","x":540,"y":1400}
)");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(r.LogLines("info", "button clicked"), 0);
}

TEST(GalleryRunTest, DropdownPickIsLoggedAndTheButtonStaysSilent) {
    TestSupport::TempResources dir;
    // The dropdown's centre is 300 units below the screen centre; its list hangs below it in
    // 90-unit entries, so the third entry's centre is 610 − 225.
    RunResult r = RunGallery(dir, "--headless --frames 30", Tap(5, 540, 660) + Tap(10, 540, 385));
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    // Indices start at zero, so the third entry is logged as 2. The first tap opens the list five
    // frames before the second one picks from it.
    EXPECT_EQ(r.LogLines("info", "dropdown picked 2"), 1);
    EXPECT_EQ(r.LogLines("info", "button clicked"), 0);
}

// The same click in a window: needs a display (the test run provides Xvfb).
TEST(GalleryRunTest, WindowedRunClicksTheButtonToo) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display: run the tests under Xvfb (xvfb-run ctest) to open a window";
    TestSupport::TempResources dir;
    // Leaving out --headless is what opens the window. The tap is at the centre of the 540x960
    // screen.
    RunResult r = RunGallery(dir, "--frames 20 --screen 540x960", Tap(5, 270, 480));
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(r.LogLines("info", "button clicked"), 1);
    EXPECT_EQ(r.LogLinesOfLevel("error"), 0);
}

}  // namespace
