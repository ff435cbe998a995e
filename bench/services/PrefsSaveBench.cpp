// What one durable preference save costs: one value written among the game's five keys, with the
// fsyncs of file and folder (as the game runs) and without them (the file work alone).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "engine/core/App.h"
#include "engine/services/PreferenceStore.h"

namespace {

/// A folder under the system temp folder for one run, removed afterwards.
struct BenchFolder {
    BenchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvekin-prefs-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~BenchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

void BM_PrefsSave(benchmark::State& state) {
    const bool fsync = state.range(0) != 0;
    BenchFolder folder;
    Engine::App app;
    Engine::PreferenceStore store(app);
    Engine::PreferenceStoreOptions options;
    options.skipSync = !fsync;
    store.Configure(folder.path, options);
    store.Set("Settings_SoundEnabled", true);
    store.Set("Settings_HapticEnabled", false);
    store.Set("Progression_Level", int32_t{0});
    store.Set("Progression_Tutorial", true);
    store.Set("Analytics_LevelsAttempts", Engine::IntMap{{1, 3}, {2, 1}, {3, 2}});

    int32_t level = 0;
    for (auto _ : state) store.Set("Progression_Level", ++level);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(fsync ? "durable (fsync file and folder)" : "no fsync");
}
BENCHMARK(BM_PrefsSave)->ArgName("fsync")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
