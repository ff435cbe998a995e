// levelbot: the level validator (see --help and docs/levelbot.md).
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/levelbot/Validator.h"

// Sets the default folders under the source tree, runs the validator and turns its outcome into
// the exit code. A --help anywhere wins before the other flags are parsed, so it works beside a
// faulty one.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& a : args)
        if (a == "--help") {
            std::fputs(LevelBot::ValidatorUsage(), stdout);
            return 0;
        }
    const std::string source = ORVEKIN_SOURCE_DIR;
    LevelBot::ValidatorOptions defaults;
    defaults.resources = source + "/resources";
    defaults.replays = source + "/tests/replays";
    defaults.goldens = source + "/tests/replays/goldens";
    try {
        return LevelBot::Validate(LevelBot::ParseValidatorOptions(args, defaults));
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "levelbot: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "levelbot: %s\n", e.what());
        return 1;
    }
}
