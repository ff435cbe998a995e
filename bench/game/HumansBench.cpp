// Cost of a crowd that wanders and flees: whole frames (App::Step) of the Game scene on Crowd200
// (200 humans on a walled 60 × 60 m floor) with twelve zombie stand-ins — colliders on the zombies
// layer, which is all a human looks for — circling through the crowd, so humans keep starting
// and ending flights. The stand-ins are moved between frames, outside the timing. `/200/0` is the
// same frame with every HumanBehaviour and HumanAnimator switched off before it starts (the
// humans stand idle): the difference is what moving the crowd costs, behaviour and agents together.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/game/GameApp.h"
#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "engine/physics/SphereCollider.h"
#include "game/gameplay/Human.h"
#include "game/gameplay/HumanAnimator.h"
#include "game/gameplay/HumanBehaviour.h"
#include "game/gameplay/UnitsRoster.h"
#include "game/settings/GameSettings.h"
#include "tests/support/TempResources.h"

namespace {

using Clock = std::chrono::steady_clock;
using Orvekin::Gameplay::HumanAnimator;
using Orvekin::Gameplay::HumanBehaviour;
using Orvekin::Gameplay::UnitsRoster;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kStandIns = 12;

struct Circler {
    Engine::Object* object;
    float radius, speed, phase;
};

void Place(Circler& c, double time) {
    const double angle = c.phase + time * c.speed / c.radius;
    c.object->GetTransform().SetPosition({static_cast<float>(c.radius * std::cos(angle)), 0, static_cast<float>(c.radius * std::sin(angle))});
}

// Arguments: the crowd (200, the fixture's), and 1 to let it move or 0 to keep it standing.
void BM_HumansFrame(benchmark::State& state) {
    const bool moving = state.range(1) != 0;
    TestSupport::TempResources save;
    std::unique_ptr<Engine::App> app = GameBench::MakeGameApp(save.Root(), false);
    GameBench::PlayFixture(*app, "Crowd200");
    app->LoadSceneNow("Game");
    if (!moving)
        app->ForEachObject([](Engine::Object& o) {
            if (auto* b = o.GetComponent<HumanBehaviour>()) b->SetEnabled(false);
            if (auto* a = o.GetComponent<HumanAnimator>()) a->SetEnabled(false);
        });
    const int zombiesLayer = std::countr_zero(Orvekin::Settings::GameSettings::Instance()->ZombiesLayer().bits);
    std::vector<Circler> standIns;
    for (int i = 0; i < kStandIns; ++i) {
        Engine::Object& o = Engine::CreateObject("StandIn");
        o.SetLayer(zombiesLayer);
        o.AddComponent<Engine::SphereCollider>().radius = 0.3f;
        standIns.push_back({&o, 3.0f + 2.0f * static_cast<float>(i), 2.0f + 0.2f * static_cast<float>(i), 0.8f * static_cast<float>(i)});
    }
    double time = 0;
    auto step = [&] {
        for (Circler& c : standIns) Place(c, time);
        auto start = Clock::now();
        app->Step(kDt, kDt);
        time += kDt;
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    for (int i = 0; i < 600; ++i) step();  // 10 s: the crowd has spread and flights come and go
    if (UnitsRoster::Instance()->Humans().size() != 200) {
        state.SkipWithError("Crowd200 should hold 200 humans");
        return;
    }

    std::vector<double> frames;
    double fleeing = 0;
    int samples = 0;
    for (auto _ : state) {
        const double seconds = step();
        state.SetIterationTime(seconds);
        frames.push_back(seconds);
        if (frames.size() % 30 == 0) {  // twice a second is plenty to know how many flee
            ++samples;
            for (const auto& h : UnitsRoster::Instance()->Humans())
                if (h) fleeing += h->GetComponent<HumanBehaviour>()->IsFleeing();
        }
    }
    std::sort(frames.begin(), frames.end());
    state.counters["p99_ms"] = frames.empty() ? 0 : 1000 * frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
    state.counters["fleeing"] = fleeing / std::max(1, samples);
    state.counters["humans"] = static_cast<double>(UnitsRoster::Instance()->Humans().size());
}
BENCHMARK(BM_HumansFrame)->Args({200, 1})->Args({200, 0})->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
