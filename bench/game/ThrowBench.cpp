// Cost of the throw on the Crowd200 fixture (200 humans 2 m apart on a walled 60 × 60 m floor):
// the aim marker's outline update as it crosses the crowd, and a flask's burst turning 30 humans
// (their zombies, infection icons, the pop-up and the burst effect; the new zombies' first target
// searches run in the next frame and are not counted). Only the calls themselves are timed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "bench/game/GameApp.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "game/gameplay/AimObject.h"
#include "game/gameplay/Flask.h"
#include "game/gameplay/UnitsRoster.h"
#include "tests/support/TempResources.h"

namespace {

using Orvekin::Gameplay::AimObject;
using Orvekin::Gameplay::Flask;
using Orvekin::Gameplay::UnitsRoster;
using Clock = std::chrono::steady_clock;
constexpr float kDt = 1.0f / 60.0f;

/// The Game scene on Crowd200, its first frame run (the humans registered).
std::unique_ptr<Engine::App> CrowdApp(const TestSupport::TempResources& save) {
    std::unique_ptr<Engine::App> app = GameBench::MakeGameApp(save.Root(), false);
    GameBench::PlayFixture(*app, "Crowd200");
    app->LoadSceneNow("Game");
    app->Step(kDt, kDt);
    return app;
}

template <class T>
Engine::TemplateRef<T> Shipped(Engine::App& app, const char* path) {
    return Engine::TemplateRef<T>{app.GetService<Engine::TemplateLibrary>().Get(path)};
}

// The marker sweeps diagonally across the crowd and back in steps of 0.25 m, each more than the
// 0.1 that triggers an update: humans enter and leave its reach at every few steps.
void BM_HighlightUpdate(benchmark::State& state) {
    TestSupport::TempResources save;
    std::unique_ptr<Engine::App> app = CrowdApp(save);
    if (UnitsRoster::Instance()->Humans().size() != static_cast<size_t>(state.range(0))) {
        state.SkipWithError("Crowd200 should hold 200 humans");
        return;
    }
    const Engine::Vec3 from{-22, 0, -10}, to{22, 0, 10};
    AimObject& marker = Shipped<AimObject>(*app, "templates/aim/AimMarker").Instantiate(from, Engine::Quat::Identity());
    app->Step(kDt, kDt);  // its first frame: the radius visual is scaled, nothing outlined yet
    Engine::Transform& transform = marker.GetTransform();
    const int steps = static_cast<int>((to - from).Length() / 0.25f);
    int step = 0, direction = 1;
    size_t outlined = 0;
    for (auto _ : state) {
        step += direction;
        if (step == steps || step == 0) direction = -direction;
        transform.SetPosition(from + (to - from) * (static_cast<float>(step) / static_cast<float>(steps)));
        auto start = Clock::now();
        marker.OnUpdate(kDt);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        outlined += marker.HighlightedUnits().size();
    }
    state.counters["outlined"] = benchmark::Counter(static_cast<double>(outlined), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HighlightUpdate)->Arg(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A burst at (1, 0, 0), between two humans of the grid, with the infection radius widened to
// 5.95 so that exactly 30 capsules lie in reach (the 30th at 6.08 m across the ground, the 31st
// at 6.40 m).
void BM_FlaskBurst(benchmark::State& state) {
    TestSupport::TempResources save;
    std::unique_ptr<Engine::App> app = CrowdApp(save);
    app->GetService<Engine::AssetCache>().SetField("Settings/GameSettings", "infectionRadius", "5.95");
    const Engine::TemplateRef<Flask> flask = Shipped<Flask>(*app, "templates/aim/Flask");
    const size_t caught = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        app->LoadSceneNow("Game");
        app->Step(kDt, kDt);
        Flask& f = flask.Instantiate({1, 0, 0}, Engine::Quat::Identity());
        const size_t before = UnitsRoster::Instance()->Humans().size();
        auto start = Clock::now();
        f.Explode();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (before - UnitsRoster::Instance()->Humans().size() != caught) {
            state.SkipWithError("the burst did not catch the 30 humans it should");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FlaskBurst)->Arg(30)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
