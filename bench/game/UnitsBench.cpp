// Cost of the crowd's events on the Crowd200 fixture (200 humans on a walled 60 × 60 m floor):
// turning one human (its zombie, its infection icon and the roster's bookkeeping; the new zombie's
// first target search runs in the next frame and is not counted) and the zombie multiplier.
// Only the call itself is timed (manual time); frames between calls and reloads are not.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "bench/game/GameApp.h"
#include "engine/core/App.h"
#include "game/gameplay/Human.h"
#include "game/gameplay/UnitsRoster.h"
#include "game/settings/GameSettings.h"
#include "tests/support/TempResources.h"

namespace {

using Orvekin::Gameplay::Human;
using Orvekin::Gameplay::UnitsRoster;
using Clock = std::chrono::steady_clock;

/// The Game scene on Crowd200, its first frame run (the humans registered).
std::unique_ptr<Engine::App> CrowdApp(const TestSupport::TempResources& save) {
    std::unique_ptr<Engine::App> app = GameBench::MakeGameApp(save.Root(), false);
    GameBench::PlayFixture(*app, "Crowd200");
    app->LoadSceneNow("Game");
    app->Step(1.0f / 60.0f, 1.0f / 60.0f);
    return app;
}

void Restart(Engine::App& app) {
    app.LoadSceneNow("Game");
    app.Step(1.0f / 60.0f, 1.0f / 60.0f);
}

void BM_TurnToZombie(benchmark::State& state) {
    TestSupport::TempResources save;
    std::unique_ptr<Engine::App> app = CrowdApp(save);
    size_t next = 0;
    for (auto _ : state) {
        const auto& humans = UnitsRoster::Instance()->Humans();
        // The last human wins the round: a cost of its own, measured by the round tests, not here.
        if (humans.size() < 2) {
            Restart(*app);
            next = 0;
        }
        Human& human = *UnitsRoster::Instance()->Humans()[0];
        auto start = Clock::now();
        human.TurnToZombie();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        // Let the turned humans go and the new zombies start, as frames do between bursts.
        if (++next % 25 == 0) app->Step(1.0f / 60.0f, 1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TurnToZombie)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_MultiplyZombies(benchmark::State& state, int zombies, int multiplier) {
    TestSupport::TempResources save;
    std::unique_ptr<Engine::App> app = CrowdApp(save);
    const auto& prefab = Orvekin::Settings::GameSettings::Instance()->ZombiePrefab();
    for (auto _ : state) {
        Restart(*app);
        for (int i = 0; i < zombies; ++i)
            prefab.Instantiate({-25.0f + 0.5f * static_cast<float>(i), 0, 25}, Engine::Quat::Identity());
        auto start = Clock::now();
        UnitsRoster::Instance()->MultiplyZombies(multiplier);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (UnitsRoster::Instance()->Zombies().size() != static_cast<size_t>(zombies * multiplier)) state.SkipWithError("wrong zombie count");
    }
    state.counters["copies"] = zombies * (multiplier - 1);
}
BENCHMARK_CAPTURE(BM_MultiplyZombies, 100x3, 100, 3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
