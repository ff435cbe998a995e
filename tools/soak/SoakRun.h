// SoakRun: a long headless game in one process. A Player plays level after level, pressing
// Continue or Restart on the end screens, so the scene reloads hundreds of times. The run checks
// what a long session must not do: leave counts growing from one load of a level to the next,
// put a non-finite number in a world record, or log an error.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/soak/Player.h"

namespace Soak {

/// What to play.
struct Options {
    std::filesystem::path resources;  ///< the resource folder (empty: the source tree's)
    std::filesystem::path saveDir;    ///< where the preference file goes (must exist)
    nlohmann::json levels;            ///< a catalogue as LevelsSettings' `levels` (null: the shipped one)
    uint64_t frames = 216000;         ///< an hour at 1/60 s
    double dt = 1.0 / 60.0;
    unsigned long long seed = 1;
    /// A round still going after this many game seconds (or an end screen with no button to
    /// press) is reloaded by the soak itself and counted as a stall.
    double stallSeconds = 240;
    /// Called after every frame with the frames run so far (memory samples, progress lines).
    std::function<void(uint64_t frames)> afterFrame;
};

/// The live counts of one level's scene loads: the first, and each later load that differed.
struct LevelCounts {
    std::string level;        ///< "index template" of the catalogue entry
    nlohmann::json first;     ///< the counts of its first load
    int loads = 0;
    int differing = 0;        ///< loads whose counts were not those of the first
    nlohmann::json firstDifference;  ///< the counts of the first load that differed
};

/// What a run showed.
struct Report {
    uint64_t frames = 0;
    int reloads = 0;  ///< scene loads after the first
    int wins = 0, losses = 0, stalls = 0, throws = 0;
    LevelCounts launch;               ///< the launch's own load (not compared: see SoakRun.cpp)
    std::vector<LevelCounts> levels;  ///< every reload, per level, in the order of their first
    int nonFinite = 0;                ///< world-record numbers that were NaN or infinite
    std::vector<std::string> nonFiniteSamples;  ///< the first few, "frame F: path"
    int errors = 0;                   ///< error lines logged (failed hooks among them)
    std::vector<std::string> errorSamples;
    int saveSubscribersMin = 0, saveSubscribersMax = 0;  ///< over every frame of play

    /// Every reload of every level showed the counts of its first, one save subscriber played
    /// along, no non-finite number and no error.
    bool Clean() const;
    nlohmann::json ToJson() const;
};

/// The counted fields of a `scene_load` event.
const std::vector<std::string>& CountFields();

/// Plays the whole run in this process (which must host no other App).
Report Run(const Options& options, Player& player);

/// This process's resident memory, in kilobytes (0 where /proc is missing).
long ResidentKb();

}  // namespace Soak
