// Where the runner finds build-config.json, the untracked file with a published build's SDK
// secrets: beside the binary (an installed or packaged game) and in the working folder.
#pragma once

#include <filesystem>
#include <vector>

namespace Orvekin::Runner {

/// The build-config.json files that exist, in the order they are read: the one beside the binary
/// in `exeDir`, then the one in `workDir`, so a field set in both takes the working folder's
/// value. A folder given twice (the game run from its own folder) is read once.
std::vector<std::filesystem::path> FindBuildConfigs(const std::filesystem::path& workDir, const std::filesystem::path& exeDir);

}  // namespace Orvekin::Runner
