// LevelRun: one headless game of one level number, played by a Bot inside the runner's own
// session, and what it showed: the outcome, the charges spent, the time, the warnings, the
// script of the bot's taps and a hash of the events file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/RunnerOptions.h"
#include "tools/levelbot/Bot.h"

namespace LevelBot {

/// What to play.
struct RunSetup {
    std::string resources;                            ///< the resource folder (empty: the runner's default)
    std::vector<Orvekin::Runner::FieldOverride> sets;  ///< --set overrides (a catalogue given on the command line)
    int levelNumber = 0;                              ///< stored in the fresh save folder before the start
    Style style = Style::Densest;
    double dt = 1.0 / 60.0;
    unsigned long long seed = 1;
    double maxSeconds = 600;    ///< frames × dt after which the run ends unfinished
    double stallSeconds = 30;   ///< game seconds with nothing changing while the round goes on
    uint64_t loadOnlyFrames = 0;  ///< > 0: no bot, only this many frames (the catalogue's tail check)
    std::filesystem::path workDir;  ///< gets save/, events.jsonl and script.jsonl
};

/// How a run ended.
enum class Outcome { Won, Lost, Stalled, Unfinished, Error };
const char* OutcomeName(Outcome outcome);

/// A decision the bot took, on the record of frame `frame`.
struct Tap {
    uint64_t frame = 0;
    std::string kind;     ///< throw, button
    Engine::Vec3 target;  ///< where the marker should land, or the button pressed
    int expected = 0;     ///< humans the throw should catch
    std::string button;
};

/// What one run showed.
struct RunResult {
    int levelNumber = 0;
    int index = -1;        ///< the catalogue entry played (from `level_load`)
    std::string level;     ///< its template
    std::string description;
    int charges = 0;       ///< the entry's charges
    float fogStart = 0, fogEnd = 0;
    Outcome outcome = Outcome::Error;
    int used = 0;          ///< charges spent: drops less the misses that gave theirs back
    int throws = 0;
    uint64_t frames = 0;   ///< frames run (the replay's --frames)
    double seconds = 0;    ///< to the round's end, at the run's dt
    std::string stall;     ///< what stood still, for a stall
    int peakUnits = 0;     ///< most units at once
    std::vector<std::string> warnings;  ///< each once: logged warnings and errors, then the bot's own checks
    std::vector<std::string> problems;  ///< catalogue faults that fail the run (charges, fog)
    std::string error;
    std::string eventsHash;  ///< FNV-1a of the events file, hex
    std::vector<Tap> taps;

    nlohmann::json ToJson() const;
    static RunResult FromJson(const nlohmann::json& j);
};

/// Plays the run (the calling process hosts the App).
RunResult PlayLevel(const RunSetup& setup);

/// Replays a script as `orvekin --headless --frames N --script FILE` would, from a fresh save
/// folder at `setup.levelNumber`; returns the events file's hash (empty on a failed run).
std::string ReplayScript(const RunSetup& setup, const std::filesystem::path& script, uint64_t frames);

/// Plays `frames` frames with no input at 1080×1920 and writes the last one to `png`, as
/// `orvekin --headless --screen 1080x1920 --screenshot` would (a GL context is needed: a display
/// or Xvfb); returns the runner's exit code.
int Screenshot(const RunSetup& setup, const std::filesystem::path& png, uint64_t frames);

/// The 64-bit FNV-1a hash of a file's bytes, as 16 hex digits.
std::string HashFile(const std::filesystem::path& file);

/// Writes a save folder holding only the stored level number (the runner's --save-dir).
void SeedSaveFolder(const std::filesystem::path& dir, int levelNumber);

/// The runner options of a run (headless, quiet, the fresh save folder, the events file).
Orvekin::Runner::Options RunnerOptionsFor(const RunSetup& setup, uint64_t frames);

}  // namespace LevelBot
