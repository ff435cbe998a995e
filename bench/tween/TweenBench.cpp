// Cost of the tween update: one pass over N running world-position tweens (linear and default
// easing), each writing its transform; tweens are long enough that none ends while measured.
// And one frame of tween players built from data, whose steps loop endlessly.
#include <benchmark/benchmark.h>

#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/Template.h"
#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/registry/EngineTypes.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweens.h"

namespace {

void BM_TweenUpdate(benchmark::State& state) {
    Engine::App app;
    auto& tweens = app.GetService<Engine::Tweens>();
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        Engine::Object& o = app.CreateObject("Unit");
        o.GetTransform().SetPosition({static_cast<float>(i), 0, 0});
        auto t = Engine::Tween::Move(o.GetTransform(), {static_cast<float>(i), 10, 5}, 1e9f);
        if (i % 2 == 0) t.SetEase(Engine::Ease::Linear);
    }
    for (auto _ : state) tweens.Update(1e-4f, 1e-4f);
    state.SetItemsProcessed(state.iterations() * count);
    if (tweens.ActiveCount() != count) state.SkipWithError("tweens ended during the benchmark");
}
BENCHMARK(BM_TweenUpdate)->Arg(10000);

// The floor under BM_TweenUpdate: the same transform writes with no tween around them.
void BM_TransformWrite(benchmark::State& state) {
    Engine::App app;
    const int count = static_cast<int>(state.range(0));
    std::vector<Engine::Transform*> transforms;
    for (int i = 0; i < count; ++i) {
        Engine::Object& o = app.CreateObject("Unit");
        transforms.push_back(&o.GetTransform());
    }
    float y = 0;
    for (auto _ : state) {
        y += 1e-4f;
        for (Engine::Transform* t : transforms) t->SetPosition({0, y, 5});
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TransformWrite)->Arg(10000);

// A frame of 200 tween players, each playing three endless steps in parallel on its object (a
// bob, a pulse and a turn with mixed easings), built from data as a designer would write them.
void BM_TweenPlayer(benchmark::State& state) {
    Engine::App app;
    Engine::RegisterEngineTypes();
    auto& tweens = app.GetService<Engine::Tweens>();
    const Engine::Template unit("templates/BenchUnit", nlohmann::json::parse(R"({"name": "Unit", "components": [
        {"type": "Engine.TweenPlayer", "parallel": [
            {"property": "LocalPosition", "to": [0, 1, 0], "duration": 0.8, "ease": "InOutQuad", "loops": -1, "loopType": "Yoyo"},
            {"property": "Scale", "from": 1, "to": 1.2, "duration": 0.5, "ease": "OutBack", "loops": -1, "loopType": "Yoyo"},
            {"property": "LocalRotation", "to": [0, 180, 0], "duration": 2, "ease": "Linear", "loops": -1}]}]})"));
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i)
        Engine::Instantiate(unit, Engine::Vec3{static_cast<float>(i % 20), 0, static_cast<float>(i / 20)}, Engine::Quat());
    tweens.Update(1.0f / 60, 1.0f / 60);  // every step begins (takes its start values) outside the measurement
    for (auto _ : state) tweens.Update(1.0f / 60, 1.0f / 60);
    state.SetItemsProcessed(state.iterations() * count);
    if (tweens.ActiveCount() != 3 * count) state.SkipWithError("the players' steps are not all running");
}
BENCHMARK(BM_TweenPlayer)->Arg(200);

}  // namespace

BENCHMARK_MAIN();
