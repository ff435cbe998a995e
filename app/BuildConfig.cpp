// Lookup of build-config.json beside the binary and in the working folder.
#include "app/BuildConfig.h"

namespace Orvekin::Runner {

namespace fs = std::filesystem;

std::vector<fs::path> FindBuildConfigs(const fs::path& workDir, const fs::path& exeDir) {
    std::vector<fs::path> found;
    for (const fs::path& dir : {exeDir, workDir}) {
        if (dir.empty()) continue;
        fs::path file = dir / "build-config.json";
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) continue;
        bool seen = false;
        for (const fs::path& earlier : found) seen = seen || fs::equivalent(earlier, file, ec);
        if (!seen) found.push_back(file);
    }
    return found;
}

}  // namespace Orvekin::Runner
