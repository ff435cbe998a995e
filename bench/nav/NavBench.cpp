// Navigation benchmarks on a 60 × 60 m field with 40 random walls (cell 0.2, cell height 0.1,
// agent radius 0.4, 32-cell tiles): mesh build with the tile cache, path queries, crowd frames
// and a gate toggle. Avoidance runs at the default NavSettings::avoidanceQuality (0, docs/nav.md).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Random.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavObstacle.h"
#include "engine/nav/NavSampleLevels.h"
#include "engine/nav/NavWorld.h"

namespace {

using namespace Engine;

constexpr float kDt = 1.0f / 60.0f;
constexpr float kFieldSize = 60;
constexpr int kWalls = 40;
constexpr uint64_t kSeed = 42;

/// The benchmark settings: the defaults, with room for the largest crowd. Avoidance stays at the
/// default level (0: 5 directions × 1 ring × depth 1), the one every game agent gets. Agents keep
/// NavAgent's defaults (radius 0.5, speed 3.5), so the crowd runs the parameters every game agent
/// gets: collision query range 4 × radius (2 m), path optimisation range 30 × radius, the
/// visibility shortcut every fourth frame (docs/nav.md, "Crowd parameters per agent").
NavSettings BenchSettings() {
    NavSettings s;
    s.maxAgents = 1024;
    return s;
}

struct Field {
    std::unique_ptr<App> app = std::make_unique<App>();
    NavWorld& nav = app->GetService<NavWorld>();
    WalledField field;
    Field() {
        nav.Configure(BenchSettings());
        field = BuildWalledField(*app, kFieldSize, kWalls, kSeed);
        field.gate->GetComponent<NavObstacle>()->SetEnabled(false);
        app->Step(kDt, kDt);
    }
    /// A surface point at a random spot of the field.
    Vec3 RandomSurfacePoint(RandomSource& rng) {
        const float r = kFieldSize * 0.5f - 1;
        for (;;)
            if (auto p = nav.NearestSurfacePoint({rng.Range(-r, r), 0, rng.Range(-r, r)}, 1.0f)) return *p;
    }
};

void BM_NavBuild(benchmark::State& state) {
    Field f;
    for (auto _ : state) f.nav.Rebuild();
    state.SetItemsProcessed(state.iterations());
    const NavStats s = f.nav.Stats();
    state.counters["tiles"] = s.tiles;
    state.counters["polygons"] = s.polygons;
    state.counters["obstacle_boxes"] = s.obstacleBoxes;
}
BENCHMARK(BM_NavBuild)->Unit(benchmark::kMillisecond);

void BM_FindPath(benchmark::State& state) {
    Field f;
    RandomSource rng(7);
    std::vector<std::pair<Vec3, Vec3>> pairs;
    while (pairs.size() < 512) {
        Vec3 a = f.RandomSurfacePoint(rng), b = f.RandomSurfacePoint(rng);
        if (f.nav.FindPath(a, b).status == NavPathStatus::Complete) pairs.emplace_back(a, b);
    }
    size_t i = 0, corners = 0;
    for (auto _ : state) {
        const auto& [a, b] = pairs[i++ % pairs.size()];
        NavPath path = f.nav.FindPath(a, b);
        corners += path.corners.size();
        benchmark::DoNotOptimize(path);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["corners_per_path"] = static_cast<double>(corners) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FindPath)->Unit(benchmark::kMicrosecond);

void BM_CrowdUpdate(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Field f;
    RandomSource rng(11);
    std::vector<NavAgent*> agents;
    for (int i = 0; i < count; ++i) {
        NavAgent& a = AddAgent(*f.app, "Agent" + std::to_string(i), f.RandomSurfacePoint(rng));
        agents.push_back(&a);
    }
    f.app->Step(kDt, kDt);
    for (NavAgent* a : agents) a->SetDestination(f.RandomSurfacePoint(rng));
    for (int i = 0; i < 30; ++i) f.app->Step(kDt, kDt);  // up to speed
    for (auto _ : state) {
        f.app->Step(kDt, kDt);
        state.PauseTiming();
        for (NavAgent* a : agents)  // keep every agent on the move
            if (!a->HasPath()) a->SetDestination(f.RandomSurfacePoint(rng));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["on_surface"] = f.nav.Stats().agents;
}
BENCHMARK(BM_CrowdUpdate)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ObstacleToggle(benchmark::State& state) {
    Field f;
    NavObstacle& gate = *f.field.gate->GetComponent<NavObstacle>();
    const Vec3 north{0, 0, 1.5f}, south{0, 0, -1.5f};
    bool closed = false;
    for (auto _ : state) {
        closed = !closed;
        gate.SetEnabled(closed);
        f.nav.UpdateObstacles();  // returns once the tile cache is up to date
        state.PauseTiming();
        benchmark::DoNotOptimize(f.nav.FindPath(north, south));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ObstacleToggle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
