// replay-check: plays replays (`orvekin --record` files) headless in a Debug and a Release build
// of the runner and compares their events files, machine lines left out (tools/EventsDiff.h).
// Equal events say both builds compute the same game from the same input. Exit 0 when every
// replay agrees, 1 when one differs or a run fails, 2 for a bad command line.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/EventsDiff.h"

// Turns each replay into two child processes run one after the other, the debug binary first, each
// told to write its events to a file of its own, and then has the two files compared. The
// arguments are settled first, and a mistake in them ends the program with code 2. Both binaries
// and the output folder are checked before the first replay starts. Exit codes are looked at
// before events, so files are compared only when both runs ended in the same way. With `--compare`
// no process is started and the two named files go straight to the comparison.
extern char** environ;

namespace fs = std::filesystem;
using Orvekin::Tools::CompareEventsFiles;
using Orvekin::Tools::EventsComparison;

namespace {

// The defaults named in this text are set in Args, so a change to one needs the same change in the
// other.
constexpr const char* kUsage = R"(replay-check: plays replays in a Debug and a Release build and compares their events.

  replay-check [--debug BIN] [--release BIN] [--observe N] [--keep DIR] REPLAY...
  replay-check --compare EVENTS_A EVENTS_B

  --debug BIN      the Debug runner (default build/debug/app/orvekin)
  --release BIN    the Release runner (default build/release/app/orvekin)
  --observe N      a world record every N frames in both runs, so units that drift apart
                   show even when no event does (default 10; 0 for none)
  --keep DIR       keep the events files in DIR (default: a temporary folder, removed)
  --compare A B    compare two events files the same way, and nothing else

Lines tied to the machine are left out: the audio device's verdict ("No audio device ..."),
sounds that stayed silent in it, and where build settings were read from.
Exit codes: 0 equal, 1 a difference or a failed run, 2 a bad command line.
)";

// After Parse exactly one of `replays` and `compare` is filled, and `compare` then holds two
// names. An empty `keep` asks for a temporary folder; an `observe` of 0 leaves the flag off both
// runs.
struct Args {
    std::string debug = "build/debug/app/orvekin", release = "build/release/app/orvekin", keep;
    int observe = 10;
    std::vector<std::string> replays;
    std::vector<std::string> compare;
};

// Ends the process through std::exit, so callers need no return after it and the catch in main
// never sees it.
[[noreturn]] void Usage(const std::string& why) {
    std::fprintf(stderr, "replay-check: %s (see --help)\n", why.c_str());
    std::exit(2);
}

Args Parse(int argc, char** argv) {
    Args a;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* flag) -> std::string {
            if (i + 1 >= argc) Usage(std::string(flag) + " needs a value");
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (arg == "--debug") {
            a.debug = value("--debug");
        } else if (arg == "--release") {
            a.release = value("--release");
        } else if (arg == "--keep") {
            a.keep = value("--keep");
        } else if (arg == "--observe") {
            const std::string v = value("--observe");
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            // `*end` refuses trailing text such as "10x". A number too big for long comes back
            // from strtol as LONG_MAX, which the upper bound refuses, so the cast to int below
            // can't overflow.
            if (v.empty() || *end || n < 0 || n > 1000000) Usage("--observe expects a whole number from 0 to 1000000, got '" + v + "'");
            a.observe = static_cast<int>(n);
        } else if (arg == "--compare") {
            // Braces evaluate their items from left to right, so the first name on the command
            // line becomes compare[0]. With one name missing, the second call ends in Usage.
            a.compare = {value("--compare"), value("--compare")};
        } else if (arg.rfind("-", 0) == 0) {
            Usage(arg + " is not a flag of replay-check");
        } else {
            a.replays.push_back(arg);
        }
    }
    if (!a.compare.empty() && !a.replays.empty()) Usage("--compare takes two events files and no replay");
    if (a.compare.empty() && a.replays.empty()) Usage("give at least one replay file");
    return a;
}

/// Runs `argv` and waits; its exit code, or -1 when it could not run or was killed.
int RunProgram(const std::vector<std::string>& args) {
    // The pointers borrow the strings in `args`, which must stay unchanged until the spawn; the
    // list has to end in a null pointer.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn takes argv[0] as a path and doesn't search PATH. The child gets this process's
    // environment and shares its output streams.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// Prints what comparing found; true when equal.
bool Report(const std::string& what, const EventsComparison& c, const std::string& nameA, const std::string& nameB) {
    if (c.equal) {
        std::printf("%s: equal (%zu events; machine lines left out: %zu and %zu)\n", what.c_str(), c.compared, c.leftOutA, c.leftOutB);
        return true;
    }
    std::printf("%s: DIFFERENT after %zu equal events\n", what.c_str(), c.compared);
    // A line number of 0 means that this side has no more events, so "(ended)" is printed in place
    // of text.
    std::printf("  %s line %zu: %s\n", nameA.c_str(), c.lineA, c.lineA ? c.textA.c_str() : "(ended)");
    std::printf("  %s line %zu: %s\n", nameB.c_str(), c.lineB, c.lineB ? c.textB.c_str() : "(ended)");
    return false;
}

bool CheckReplay(const Args& a, const std::string& replay, const fs::path& folder, size_t index) {
    // The index keeps replays of the same name apart: a/run.rec and b/run.rec, given in that
    // order, write 1-run.debug.jsonl and 2-run.debug.jsonl.
    const std::string stem = std::to_string(index) + "-" + fs::path(replay).stem().string();
    std::vector<std::pair<std::string, fs::path>> runs = {{a.debug, folder / (stem + ".debug.jsonl")},
                                                          {a.release, folder / (stem + ".release.jsonl")}};
    std::vector<int> codes;
    for (const auto& [binary, events] : runs) {
        std::vector<std::string> args = {binary, "--headless", "--quiet", "--replay", replay, "--events", events.string()};
        if (a.observe > 0) {
            args.push_back("--observe");
            args.push_back(std::to_string(a.observe));
        }
        codes.push_back(RunProgram(args));
    }
    // Must come before the test for equal codes: two runs that both gave -1 would pass that test
    // and go on to the comparison.
    if (codes[0] < 0 || codes[1] < 0) {
        std::printf("%s: a runner could not be started or was killed (debug %d, release %d): check --debug and --release\n", replay.c_str(),
                    codes[0], codes[1]);
        return false;
    }
    if (codes[0] != codes[1]) {
        std::printf("%s: DIFFERENT exit codes: debug %d, release %d\n", replay.c_str(), codes[0], codes[1]);
        return false;
    }
    // The same non-zero code on both sides is agreement, not failure, so the events still decide
    // the result.
    if (codes[0] != 0) std::printf("%s: both runs exit with %d (the replay ends in the recorded run's error)\n", replay.c_str(), codes[0]);
    return Report(replay, CompareEventsFiles(runs[0].second, runs[1].second), "debug", "release");
}

}  // namespace

int main(int argc, char** argv) {
    const Args a = Parse(argc, argv);
    try {
        if (!a.compare.empty())
            return Report(a.compare[0] + " and " + a.compare[1], CompareEventsFiles(a.compare[0], a.compare[1]), a.compare[0], a.compare[1]) ? 0 : 1;
        for (const std::string& binary : {a.debug, a.release})
            if (access(binary.c_str(), X_OK) != 0) Usage("no runner at '" + binary + "': build it, or name it with --debug / --release");
        fs::path folder = a.keep;
        std::string made;
        if (folder.empty()) {
            made = (fs::temp_directory_path() / "replay-check-XXXXXX").string();
            // mkdtemp writes the real name over the X's in place, so `made` holds the folder's
            // path afterwards.
            if (!mkdtemp(made.data())) Usage("can not make a temporary folder: give --keep DIR");
            folder = made;
        } else if (!fs::is_directory(folder)) {
            Usage("--keep expects an existing folder, got '" + a.keep + "'");
        }
        bool allEqual = true;
        // CheckReplay stands left of `&&` so that it runs for every replay, even after one has
        // differed.
        for (size_t i = 0; i < a.replays.size(); ++i) allEqual = CheckReplay(a, a.replays[i], folder, i + 1) && allEqual;
        // `made` is empty when `--keep` was given, so the user's own folder is never removed.
        if (!made.empty()) fs::remove_all(made);
        return allEqual ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "replay-check: %s\n", e.what());
        return 1;
    }
}
