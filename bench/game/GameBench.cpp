// Cost of the game's start-up scene: the real Game scene with its level from the repository's
// resources, headless, creation hooks included — the first load of a launch (settings assets
// and templates read for the first time) and the reload the game does after a round — and the
// per-frame cost of the display utilities on that scene.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "bench/game/GameApp.h"
#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "engine/events/EventLog.h"
#include "game/utilities/FixedWidthCamera.h"
#include "game/utilities/QualityChanger.h"
#include "tests/support/TempResources.h"

namespace {

namespace fs = std::filesystem;
using GameBench::LevelLoaded;
using GameBench::MakeGameApp;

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

// One frame's steps of the Game scene's FixedWidthCamera (post-update: has the camera changed?)
// and QualityChanger (update: ring write, 60-slot sum, slow check) when nothing changes: the
// camera and screen stay as they are and the frames are fast, after the watchdog's warm-up.
void BM_DisplayUtilitiesFrame(benchmark::State& state) {
    TestSupport::TempResources save;
    std::unique_ptr<Engine::App> app = MakeGameApp(save.Root());
    app->LoadSceneNow("Game");
    for (int i = 0; i < 120; ++i) app->Step(1.0f / 60.0f, 1.0f / 60.0f);
    Engine::Object* camera = app->ActiveScene().Find("MainCamera");
    Engine::Object* watchdog = app->ActiveScene().Find("QualityChanger");
    auto* fixedWidth = camera ? camera->GetComponent<Orvekin::Utilities::FixedWidthCamera>() : nullptr;
    auto* quality = watchdog ? watchdog->GetComponent<Orvekin::Utilities::QualityChanger>() : nullptr;
    if (!fixedWidth || !quality) {
        state.SkipWithError("the Game scene has no FixedWidthCamera on MainCamera or no QualityChanger");
        return;
    }
    Engine::Component* fixedStep = fixedWidth;
    Engine::Component* qualityStep = quality;
    const size_t eventsBefore = app->GetService<Engine::EventLog>().Events().size();
    for (auto _ : state) {
        fixedStep->OnPostUpdate(1.0f / 60.0f);
        qualityStep->OnUpdate(1.0f / 60.0f);
    }
    if (app->GetService<Engine::EventLog>().Events().size() != eventsBefore) state.SkipWithError("something changed: an event was written");
    if (quality->IsSlow()) state.SkipWithError("the watchdog found the frames slow");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DisplayUtilitiesFrame);

}  // namespace

BENCHMARK_MAIN();
