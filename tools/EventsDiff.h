// EventsDiff: compares two events files (the runner's --events) line by line, leaving out the
// lines tied to the machine a run happened on rather than to the run: the audio device's
// verdict (its frame depends on how long the device took to answer, and headless runs have none),
// a sound that stayed silent in that device, and where build settings were read from.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace Orvekin::Tools {

/// True for an events line that depends on the machine, not on the run (see above).
bool IsMachineLine(std::string_view line);

/// What comparing two events files found.
struct EventsComparison {
    bool equal = false;
    size_t compared = 0;           ///< lines compared (machine lines left out)
    size_t leftOutA = 0, leftOutB = 0;  ///< machine lines left out of each file
    size_t lineA = 0, lineB = 0;   ///< 1-based lines of the first difference (0: that file had ended)
    std::string textA, textB;      ///< those lines ("" where the file had ended)
};

/// Compares `a` and `b`; an unreadable file is a std::runtime_error naming it.
EventsComparison CompareEventsFiles(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace Orvekin::Tools
