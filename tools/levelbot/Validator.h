// Validator: plays every level of a catalogue with both bots (in parallel processes), checks
// the catalogue's entries and its tail, replays the committed scripts, and reports each level
// as a table and as JSON. The exit code says whether every level can be won within its charges.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/levelbot/LevelRun.h"

namespace LevelBot {

/// The command line.
struct ValidatorOptions {
    std::filesystem::path resources;  ///< the resource folder
    std::filesystem::path catalogue;  ///< a LevelsSettings file to play instead of the resources' own
    std::vector<int> levels;          ///< 1-based catalogue positions (empty: all)
    int jobs = 2;
    bool losingBot = true;
    std::filesystem::path replays;    ///< scripts and events hashes (empty: no replays)
    bool update = false;              ///< rewrite the replays from this run instead of checking them
    std::filesystem::path goldens;    ///< level screenshots (empty: none)
    std::filesystem::path report;     ///< the JSON report (empty: none)
    std::filesystem::path work;       ///< runs' folders (empty: a temporary one, removed after)
    double stallSeconds = 30;
    double maxSeconds = 600;
    unsigned long long seed = 1;
    std::vector<Orvekin::Runner::FieldOverride> sets;  ///< --set overrides for every game, as the runner's
};

/// Runs everything and prints the table; returns the process's exit code (0: all levels won
/// within their charges, no stall, catalogue and replays in order).
int Validate(const ValidatorOptions& options);

/// Parses the command line (without the program's name) over `defaults` (whose replays and goldens
/// are dropped for a --catalogue of one's own unless named again); throws std::invalid_argument
/// naming the flag.
ValidatorOptions ParseValidatorOptions(const std::vector<std::string>& args, ValidatorOptions defaults);

/// The --help text.
const char* ValidatorUsage();

}  // namespace LevelBot
