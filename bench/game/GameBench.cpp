// Cost of the game's start-up scene: the real Game scene with its level from the repository's
// resources, headless, creation hooks included — the first load of a launch (settings assets
// and templates read for the first time) and the reload the game does after a round.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/ModuleSetup.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/assets/SceneFiles.h"
#include "engine/core/App.h"
#include "engine/events/EventLog.h"
#include "engine/services/AnalyticsSink.h"
#include "engine/services/Device.h"
#include "engine/services/PreferenceStore.h"
#include "tests/support/TempResources.h"

namespace {

namespace fs = std::filesystem;

/// True when the scene placed a level (the level loader reports it).
bool LevelLoaded(Engine::App& app) {
    for (const auto& e : app.GetService<Engine::EventLog>().Events())
        if (e["kind"] == "level_load") return true;
    return false;
}

/// A headless App on the real resources with a fresh save folder, ready to load its first scene.
std::unique_ptr<Engine::App> MakeGameApp(const fs::path& saveDir) {
    auto app = std::make_unique<Engine::App>();
    app->GetService<Engine::ResourceFolder>().SetRoot(fs::path(ORVEKIN_SOURCE_DIR) / "resources");
    app->GetService<Engine::EventLog>().KeepInMemory(true);
    app->GetService<Engine::PreferenceStore>().Configure(saveDir, {.skipSync = true});
    app->GetService<Engine::Device>().Configure(saveDir, "android");
    app->GetService<Engine::AnalyticsSink>().Configure(saveDir);
    Orvekin::Runner::InstallModules(*app);
    app->SetSceneSource(std::make_unique<Engine::SceneFiles>(*app));
    return app;
}

// The first load of a launch: every settings asset, template and level file is read and parsed
// here. The App and its services are made outside the timed part.
void BM_GameSceneLoad(benchmark::State& state) {
    TestSupport::TempResources save;
    std::unique_ptr<Engine::App> app;
    for (auto _ : state) {
        state.PauseTiming();
        app.reset();
        app = MakeGameApp(save.Root());
        state.ResumeTiming();
        app->LoadSceneNow("Game");
    }
    if (!LevelLoaded(*app)) state.SkipWithError("the Game scene placed no level");
    state.counters["objects"] = static_cast<double>(app->ObjectCount());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GameSceneLoad)->Unit(benchmark::kMillisecond);

// A reload in a running game: the scene's objects are destroyed and built again; settings
// assets and templates come from the caches.
void BM_GameSceneReload(benchmark::State& state) {
    TestSupport::TempResources save;
    std::unique_ptr<Engine::App> app = MakeGameApp(save.Root());
    app->LoadSceneNow("Game");
    app->Step(1.0f / 60.0f, 1.0f / 60.0f);
    for (auto _ : state) app->LoadSceneNow("Game");
    state.counters["objects"] = static_cast<double>(app->ObjectCount());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GameSceneReload)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
