// Cost of gates on the Gates fixture (two zombies waiting behind a gate and a barrier, four
// humans, one button switching three carving obstacles), zombies without a lifespan so the level
// stays as it is:
// - BM_ButtonPress: one press until paths see it: the button switches its three obstacles, the
//   navigation applies the changes to the tile cache, and a path query across the wall runs on
//   the new surface (the zombies' next check). Presses alternate opening and closing, each from
//   rest; the frames between them are not timed.
// - BM_MovingObstacle/1: whole frames while the gate closes, its navigation box re-carved where
//   the gate stands in every frame; /0 the same frames with the gate at rest, for the difference.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "bench/game/GameApp.h"
#include "engine/assets/Assets.h"
#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "engine/nav/NavWorld.h"
#include "engine/tween/Tweens.h"
#include "game/gameplay/InteractiveObstacle.h"
#include "game/gameplay/Level.h"
#include "game/gameplay/ObstaclesButton.h"
#include "tests/support/TempResources.h"

namespace {

using Clock = std::chrono::steady_clock;
using Orvekin::Gameplay::InteractiveObstacle;
using Orvekin::Gameplay::ObstaclesButton;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kFramesPerMove = 40;  // a move of 0.6 s, and a little more
const Engine::Vec3 kZombieSide{0, 0, -6}, kHumanSide{0, 0, 6};

std::unique_ptr<Engine::App> GatesApp(const TestSupport::TempResources& save) {
    std::unique_ptr<Engine::App> app = GameBench::MakeGameApp(save.Root(), false);
    GameBench::PlayFixture(*app, "Gates");
    app->GetService<Engine::AssetCache>().SetField("Settings/GameSettings", "zombieSettings", R"({"noLifespan": true})");
    app->LoadSceneNow("Game");
    app->Step(kDt, kDt);
    return app;
}

template <class T>
T* Find(const char* name) {
    for (T* c : Orvekin::Gameplay::Level::Instance()->GetObject().GetComponentsInChildren<T>(true))
        if (c->GetObject().Name() == name) return c;
    return nullptr;
}

void BM_ButtonPress(benchmark::State& state) {
    TestSupport::TempResources save;
    std::unique_ptr<Engine::App> app = GatesApp(save);
    Engine::NavWorld& nav = app->GetService<Engine::NavWorld>();
    ObstaclesButton* button = Find<ObstaclesButton>("Button");
    if (!button || button->Obstacles().size() != 3) {
        state.SkipWithError("the Gates fixture should hold a button switching three obstacles");
        return;
    }
    int seen = 0;
    for (auto _ : state) {
        const uint32_t version = nav.SurfaceVersion();
        const auto start = Clock::now();
        button->Activate();
        nav.UpdateObstacles();
        benchmark::DoNotOptimize(nav.FindPath(kZombieSide, kHumanSide));
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        seen += nav.SurfaceVersion() != version;
        for (int i = 0; i < kFramesPerMove; ++i) app->Step(kDt, kDt);
    }
    // Every press changes the surface that paths search (a share of 1).
    state.counters["seen"] = static_cast<double>(seen) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ButtonPress)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(400);

void BM_MovingObstacle(benchmark::State& state) {
    const bool moving = state.range(0) != 0;
    TestSupport::TempResources save;
    std::unique_ptr<Engine::App> app = GatesApp(save);
    Engine::NavWorld& nav = app->GetService<Engine::NavWorld>();
    InteractiveObstacle* gate = Find<InteractiveObstacle>("Gate");
    if (!gate) {
        state.SkipWithError("the Gates fixture should hold a gate");
        return;
    }
    // Opens the gate at once and starts its close, between two frames: paths never see the way
    // open, so the zombies keep waiting and the level stays the same from move to move.
    auto startClosing = [&] {
        gate->SwitchState();
        Engine::Tweens::Running().Kill(*gate->Root(), true);
        gate->SwitchState();
    };
    int frame = 0;
    double carves = 0;
    for (auto _ : state) {
        if (moving && frame % kFramesPerMove == 0) startClosing();
        ++frame;
        const uint32_t version = nav.SurfaceVersion();
        const auto start = Clock::now();
        app->Step(kDt, kDt);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        carves += nav.SurfaceVersion() != version;
    }
    state.counters["carves_per_frame"] = carves / static_cast<double>(state.iterations());
    state.counters["closed"] = nav.FindPath(kZombieSide, kHumanSide).status == Engine::NavPathStatus::Partial;
}
BENCHMARK(BM_MovingObstacle)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
