// RunnerOptions: the command line of `orvekin`, parsed and checked. A bad argument is a
// UsageError whose one-line message names the flag; main prints it and exits with code 2.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Orvekin::Runner {

/// The screen of a headless run without --screen: a phone held upright.
inline constexpr int kHeadlessScreenWidth = 1080, kHeadlessScreenHeight = 1920;

/// A bad command line; the message names the flag.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// One --set PATH:FIELD=VALUE override of a settings-asset field.
struct FieldOverride {
    std::string asset;  ///< "Settings/GeneralSettings"
    std::string field;  ///< "debugMode"
    std::string value;  ///< JSON text or a bare word
};

/// A rectangle in screen pixels, origin bottom-left.
struct PixelRect {
    float x = 0, y = 0, width = 0, height = 0;
};

/// Widest or tallest screen a run takes, in pixels (--screen, and a replay's screen).
inline constexpr int kMaxScreenSide = 16384;

/// Everything the command line can ask for.
struct Options {
    bool headless = false;
    std::optional<long long> frames;
    double dt = 1.0 / 60.0;
    unsigned long long seed = 1;
    std::string scene;  ///< empty: the first scene of the build list
    std::string resources;
    std::string saveDir;
    std::string platform;  ///< iphone | android | desktop (empty: the build's OS)
    int screenWidth = 0, screenHeight = 0;  ///< 0: window size, or 1080×1920 headless
    std::optional<PixelRect> safeArea;
    std::string script, events, stats, screenshot;
    std::string record;  ///< --record: the replay file this run writes
    std::string replay;  ///< --replay: the replay file this (headless) run plays
    int observe = 0;
    std::vector<FieldOverride> sets;
    bool pauseWhenUnfocused = true;  ///< a window in the background pauses (no flag: record-play turns it off)
    bool quiet = false;  ///< no warning and error lines on standard error (the failure line stays)
    bool help = false;
};

/// Parses argv (without the program name); throws UsageError naming the bad flag.
Options Parse(const std::vector<std::string>& args);

/// Checks that every output file (--events, --stats, --screenshot, --record) can be written: its folder
/// exists and takes files. Throws UsageError naming the flag, so a run fails at its start rather
/// than after all its frames.
void CheckOutputFiles(const Options& options);

/// The usage text printed by --help.
const char* UsageText();

}  // namespace Orvekin::Runner
