// Whole headless runs as `orvekin` makes them, in-process: the committed windowed play of the
// Throw fixture (7 humans) replayed, and the fixture's win script played for 10 s of game time.
// The counter `frame_ms_mean` is what --stats reports (App::Step alone, load excluded), averaged
// over the iterations; the iteration time is the whole run, scene load included.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/RunnerOptions.h"
#include "app/Session.h"

namespace {

namespace fs = std::filesystem;
using namespace Orvekin::Runner;

const fs::path kSource = ORVEKIN_SOURCE_DIR;

/// A folder under the system temp folder for one run, removed afterwards.
struct BenchFolder {
    BenchFolder() {
        std::string pattern = (fs::temp_directory_path() / "orvekin-replay-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~BenchFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

/// Runs the runner with `args` (plus --quiet and --stats) once per iteration; `fresh` gives each
/// run a new empty save folder as its last argument.
void RunEach(benchmark::State& state, std::vector<std::string> args, bool fresh) {
    BenchFolder folder;
    const std::string stats = (folder.path / "stats.json").string();
    args.insert(args.end(), {"--quiet", "--stats", stats});
    double meanSum = 0, frames = 0;
    int run = 0;
    for (auto _ : state) {
        std::vector<std::string> these = args;
        if (fresh) these.insert(these.end(), {"--save-dir", (folder.path / ("save" + std::to_string(run++))).string()});
        Session session(Parse(these));
        if (session.Run() != kExitOk) {
            state.SkipWithError("the run failed (see standard error)");
            return;
        }
        state.PauseTiming();
        const nlohmann::json s = nlohmann::json::parse(std::ifstream(stats));
        meanSum += s.at("frame_ms_mean").get<double>();
        frames = s.at("frames").get<double>();
        state.ResumeTiming();
    }
    state.counters["frame_ms_mean"] = meanSum / static_cast<double>(state.iterations());
    state.counters["frames"] = frames;
}

void BM_ReplayThrowWindowPlay(benchmark::State& state) {
    RunEach(state, {"--headless", "--replay", (kSource / "tests/replays/throw_win.window.replay").string()}, false);
}
BENCHMARK(BM_ReplayThrowWindowPlay)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ScriptThrowFixture600(benchmark::State& state) {
    RunEach(state,
            {"--headless", "--frames", "600", "--set", R"(Settings/LevelsSettings:levels=[{"prefab":"levels/fixtures/Throw","charges":3}])",
             "--script", (kSource / "tests/scripts/throw_win.jsonl").string()},
            true);
}
BENCHMARK(BM_ScriptThrowFixture600)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
