// Cost of the core's per-frame work: the update dispatch against plain virtual calls, one signal
// raise to many subscribers (with an allocation count), and resuming routines that wait a frame.
// Objects are made once per benchmark; only the frame work is timed.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/core/AllocationCounter.h"
#include "engine/core/App.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

/// The smallest useful per-frame body: it accumulates the delta.
struct Accumulator : Engine::Component {
    float total = 0;
    void OnUpdate(float dt) override { total += dt; }
};

/// Makes `count` objects with one Accumulator each and runs the frame that starts them.
std::vector<Accumulator*> MakeAccumulators(Engine::App& app, int count) {
    std::vector<Accumulator*> out;
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) out.push_back(&app.CreateObject("Unit").AddComponent<Accumulator>());
    app.Step(kDt, kDt);
    return out;
}

float Sum(const std::vector<Accumulator*>& items) {
    float total = 0;
    for (const Accumulator* a : items) total += a->total;
    return total;
}

// One whole App::Step with nothing in the scene but the ticked components: the start pass,
// the update and post-update passes, the routine passes and deferred destruction, all included.
void BM_UpdateDispatch(benchmark::State& state) {
    Engine::App app;
    std::vector<Accumulator*> items = MakeAccumulators(app, static_cast<int>(state.range(0)));
    const float before = Sum(items);
    for (auto _ : state) app.Step(kDt, kDt);
    if (Sum(items) == before) state.SkipWithError("no component was updated");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UpdateDispatch)->Arg(10000);

// The floor under BM_UpdateDispatch: the same components, the same bodies, called as plain
// virtual calls from a vector of base pointers.
void BM_UpdateBaseline(benchmark::State& state) {
    Engine::App app;
    std::vector<Accumulator*> items = MakeAccumulators(app, static_cast<int>(state.range(0)));
    std::vector<Engine::Component*> bases(items.begin(), items.end());
    for (auto _ : state) {
        for (Engine::Component* c : bases) c->OnUpdate(kDt);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UpdateBaseline)->Arg(10000);

/// A subscriber that can die (signals skip dead owners, so the check is part of the cost).
struct Listener : Engine::Handled {
    float received = 0;
    void OnValue(float v) { received += v; }
};

// One raise to N member-function subscribers; `allocs` is heap allocations per raise.
void BM_SignalRaise(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<Listener>> listeners;
    Engine::Signal<float> signal;
    for (int i = 0; i < count; ++i) {
        listeners.push_back(std::make_unique<Listener>());
        signal.Subscribe(listeners.back().get(), &Listener::OnValue);
    }
    signal.Raise(1.0f);
    const long long allocationsBefore = Bench::AllocationCount();
    for (auto _ : state) signal.Raise(0.5f);
    const long long allocations = Bench::AllocationCount() - allocationsBefore;
    if (listeners.back()->received <= 1.0f) state.SkipWithError("the last subscriber was not called");
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SignalRaise)->Arg(1000);

// The floor under BM_SignalRaise: the same subscribers called through a member-function pointer
// from a plain vector, with no liveness check and no snapshot.
void BM_SignalBaseline(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<Listener>> listeners;
    for (int i = 0; i < count; ++i) listeners.push_back(std::make_unique<Listener>());
    void (Listener::*method)(float) = &Listener::OnValue;
    benchmark::DoNotOptimize(method);
    for (auto _ : state) {
        for (auto& l : listeners) (l.get()->*method)(0.5f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SignalBaseline)->Arg(1000);

/// Owns one routine that waits a frame at a time, forever.
struct Ticker : Engine::Component {
    long long steps = 0;
    Engine::Routine Loop() {
        while (true) {
            ++steps;
            co_await Engine::NextFrame();
        }
    }
};

// One frame in which N routines wait one frame and are resumed (App::Step with nothing else
// to do, so the end-of-frame pass over the same routines is counted too).
void BM_RoutineResume(benchmark::State& state) {
    Engine::App app;
    const int count = static_cast<int>(state.range(0));
    std::vector<Ticker*> tickers;
    for (int i = 0; i < count; ++i) {
        Ticker& t = app.CreateObject("Ticker").AddComponent<Ticker>();
        t.StartRoutine(t.Loop());
        tickers.push_back(&t);
    }
    app.Step(kDt, kDt);
    const long long before = tickers.back()->steps;
    for (auto _ : state) app.Step(kDt, kDt);
    if (tickers.back()->steps - before != static_cast<long long>(state.iterations()))
        state.SkipWithError("a routine missed a frame");
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RoutineResume)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
