// Navigation benchmarks on a 60 × 60 m field with 40 random walls (cell 0.2, cell height 0.1,
// agent radius 0.4, 32-cell tiles): mesh build with the tile cache, path queries (one target or
// many), crowd frames, a gate toggle and a gate re-carving as it moves. Avoidance runs at the default NavSettings::avoidanceQuality (0, docs/nav.md).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/math/Quat.h"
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

/// A second floor beside the field, 20 m square, 10 m east of its east wall: no path joins them.
constexpr Vec3 kSecondFloorCentre{50, 0, 0};
constexpr float kSecondFloorSize = 20;

struct Field {
    std::unique_ptr<App> app = std::make_unique<App>();
    NavWorld& nav = app->GetService<NavWorld>();
    WalledField field;
    explicit Field(bool secondFloor = false) {
        nav.Configure(BenchSettings());
        field = BuildWalledField(*app, kFieldSize, kWalls, kSeed);
        field.gate->GetComponent<NavObstacle>()->SetEnabled(false);
        if (secondFloor) AddFloor(*app, nullptr, "SecondFloor", kSecondFloorCentre, kSecondFloorSize, kSecondFloorSize);
        app->Step(kDt, kDt);
    }
    /// A surface point at a random spot of the field.
    Vec3 RandomSurfacePoint(RandomSource& rng) { return RandomPointNear(rng, {0, 0, 0}, kFieldSize * 0.5f - 1); }
    /// A surface point at a random spot of the second floor.
    Vec3 RandomSecondFloorPoint(RandomSource& rng) {
        return RandomPointNear(rng, kSecondFloorCentre, kSecondFloorSize * 0.5f - 1);
    }
    Vec3 RandomPointNear(RandomSource& rng, Vec3 centre, float r) {
        for (;;)
            if (auto p = nav.NearestSurfacePoint(centre + Vec3{rng.Range(-r, r), 0, rng.Range(-r, r)}, 1.0f)) return *p;
    }
};

/// Starts on the field, each with `count` targets: half on the field, half on the second floor
/// (so half the paths are partial), mixed in turn.
struct TargetSets {
    std::vector<Vec3> starts;
    std::vector<std::vector<Vec3>> targets;
    TargetSets(Field& f, int count, int sets) {
        RandomSource rng(13);
        for (int s = 0; s < sets; ++s) {
            starts.push_back(f.RandomSurfacePoint(rng));
            targets.emplace_back();
            for (int i = 0; i < count; ++i)
                targets.back().push_back(i % 2 == 0 ? f.RandomSurfacePoint(rng) : f.RandomSecondFloorPoint(rng));
        }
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

void BM_FindPaths(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Field f(true);
    TargetSets sets(f, count, 32);
    size_t i = 0, complete = 0, corners = 0;
    for (auto _ : state) {
        const size_t set = i++ % sets.starts.size();
        std::vector<NavPath> paths = f.nav.FindPaths(sets.starts[set], sets.targets[set]);
        for (const NavPath& p : paths) {
            complete += p.status == NavPathStatus::Complete ? 1 : 0;
            corners += p.corners.size();
        }
        benchmark::DoNotOptimize(paths);
    }
    state.SetItemsProcessed(state.iterations() * count);
    const auto paths = static_cast<double>(state.iterations()) * count;
    state.counters["complete_share"] = static_cast<double>(complete) / paths;
    state.counters["corners_per_path"] = static_cast<double>(corners) / paths;
}
BENCHMARK(BM_FindPaths)->Arg(200)->Unit(benchmark::kMicrosecond);

/// The same queries, the targets on another island first left out by SameIsland.
void BM_FindPathsSameIsland(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Field f(true);
    TargetSets sets(f, count, 32);
    size_t i = 0;
    std::vector<Vec3> kept;
    for (auto _ : state) {
        const size_t set = i++ % sets.starts.size();
        kept.clear();
        for (const Vec3& t : sets.targets[set])
            if (f.nav.SameIsland(sets.starts[set], t)) kept.push_back(t);
        benchmark::DoNotOptimize(f.nav.FindPaths(sets.starts[set], kept));
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FindPathsSameIsland)->Arg(200)->Unit(benchmark::kMicrosecond);

/// The same queries as BM_FindPaths, one FindPath per target (range 1 = 1: the targets on
/// another island left out by SameIsland first, so only the complete paths are searched).
void BM_FindPathEach(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool sameIslandFirst = state.range(1) != 0;
    Field f(true);
    TargetSets sets(f, count, 32);
    size_t i = 0;
    for (auto _ : state) {
        const size_t set = i++ % sets.starts.size();
        for (const Vec3& target : sets.targets[set])
            if (!sameIslandFirst || f.nav.SameIsland(sets.starts[set], target))
                benchmark::DoNotOptimize(f.nav.FindPath(sets.starts[set], target));
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FindPathEach)->Args({200, 0})->Args({200, 1})->Unit(benchmark::kMicrosecond);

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

/// One gate re-carving every frame as it travels: slid along x at 1.5 m/s (range 0) or tipped
/// about its long axis at 90°/s (range 1), the whole frame timed (the tile cache rebuilding the
/// touched tiles, then the search graph copied anew for the crowd and the path queries).
void BM_ObstacleMoveCarve(benchmark::State& state) {
    const bool tip = state.range(0) != 0;
    Field f;
    Transform& gate = f.field.gate->GetTransform();
    NavObstacle& obstacle = *f.field.gate->GetComponent<NavObstacle>();
    obstacle.SetEnabled(true);
    f.app->Step(kDt, kDt);
    const Vec3 home = gate.Position();
    const uint32_t before = f.nav.SurfaceVersion();
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        const float t = static_cast<float>(frame % 240) * kDt;  // there and back every 4 s
        const float phase = t < 2 ? t : 4 - t;
        if (tip)
            gate.SetLocalRotation(Quat::Euler(phase * 45, 0, 0));
        else
            gate.SetPosition(home + Vec3{phase * 1.5f, 0, 0});
        f.app->Step(kDt, kDt);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["carves_per_frame"] =
        static_cast<double>(f.nav.SurfaceVersion() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ObstacleMoveCarve)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
