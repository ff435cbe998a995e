// Replay: the file `--record` writes and `--replay` plays, JSON lines (docs/replays.md): a header
// (format, version, seed, platform, scene, screen, safe area, stored preferences, --set overrides),
// then each frame's real delta with the pointer events applied in it, pauses and resumes between
// frames, and an end line. Reading checks every line and names the file, line and field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/RunnerOptions.h"
#include "engine/input/PointerScript.h"
#include "engine/services/PreferenceStore.h"

namespace Orvekin::Runner {

/// The version this build writes and reads.
inline constexpr int kReplayVersion = 1;
/// Longest header line (it holds the stored preferences and the --set values), in bytes.
inline constexpr size_t kMaxReplayHeaderBytes = size_t{1} << 20;
/// Longest frame, pause or end line, in bytes (a frame with many pointer events takes a few KB).
inline constexpr size_t kMaxReplayLineBytes = 16384;
/// Most frames a replay holds (over four hours and a half at 60 frames a second).
inline constexpr size_t kMaxReplayFrames = 1000000;
/// Most pointer events in one frame (a fast mouse gives about 16 at 60 frames a second).
inline constexpr size_t kMaxReplayPointerEventsPerFrame = 256;
/// Most pauses and resumes a replay holds.
inline constexpr size_t kMaxReplayPauses = 1000000;
/// Longest real delta of one frame, in seconds (a day: a stall, never a pause, which is no frame).
inline constexpr double kMaxReplayDelta = 86400;

/// What a run started from: everything besides input and time that decides what happens.
struct ReplayHeader {
    unsigned long long seed = 1;
    std::string platform;  ///< iphone | android | desktop
    std::string scene;     ///< the start scene's name
    int screenWidth = 0, screenHeight = 0;
    PixelRect safeArea;
    Engine::PreferenceValues prefs;  ///< every value the save folder held when the run started
    std::vector<FieldOverride> sets; ///< the --set overrides, in order
};

/// A pause (true) or resume (false) delivered after frame `beforeFrame` − 1 and before frame `beforeFrame`.
struct ReplayPause {
    uint64_t beforeFrame = 1;
    bool paused = true;
};

/// The screen as it stood from frame `frame` on (a resized window).
struct ReplayScreen {
    uint64_t frame = 1;
    int width = 0, height = 0;
    PixelRect safeArea;
};

/// A whole replay, read and checked.
struct Replay {
    std::string file;  ///< the path, for messages
    ReplayHeader header;
    std::vector<float> deltas;     ///< real delta of frame i + 1, in seconds
    Engine::PointerScript pointer; ///< every pointer event at the frame it was applied in (screen pixels)
    std::vector<ReplayPause> pauses;
    std::vector<ReplayScreen> screens;
    bool complete = false;  ///< it has its end line (false: the recorded run stopped while writing)

    /// Parses replay text; a bad line throws Error(Data) "FILE:LINE: field 'f' …".
    static Replay Parse(std::string_view text, std::string file);
    /// Reads a file line by line (an endless one stops at the limits); an unreadable file throws
    /// Error(Argument) naming it.
    static Replay Load(const std::filesystem::path& path);
};

/// The header line (no line break).
std::string ReplayHeaderLine(const ReplayHeader& header);
/// A frame's line: its number, real delta, the pointer events applied in it, and the screen when
/// it changed in this frame (`screen` null otherwise).
std::string ReplayFrameLine(uint64_t frame, float delta, const std::vector<Engine::PointerEvent>& pointer,
                            const ReplayScreen* screen);
/// A pause (true) or resume (false) line.
std::string ReplayPauseLine(bool paused);
/// The last line: how many frames the run had.
std::string ReplayEndLine(uint64_t frames);

}  // namespace Orvekin::Runner
