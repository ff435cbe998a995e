// Cost of the tween update: one pass over N running world-position tweens (linear and default
// easing), each writing its transform. Tweens are long enough that none ends while measured.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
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

}  // namespace

BENCHMARK_MAIN();
