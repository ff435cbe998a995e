// Physics query costs on a crowded 60×60 m level: sphere overlaps (grid against brute force),
// ray casts, and the same queries while a share of the colliders moves every frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"

using namespace Engine;

namespace {

constexpr float kLevelSize = 60.0f;
constexpr int kQueries = 1024;

// A level of `count` colliders: a floor, turned boxes (walls, props), spheres and standing
// capsules (units), on four layers, plus fixed query points and 5 m horizontal rays.
struct Level {
    App app;
    std::vector<Collider*> colliders;
    std::vector<Vec3> centers;
    std::vector<Ray> rays;
    std::mt19937 rng{12345};

    float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }

    explicit Level(int count) {
        Object& floor = app.CreateObject("floor");
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<BoxCollider>().size = {kLevelSize, 1, kLevelSize};
        colliders.push_back(floor.GetComponent<Collider>());
        const float h = kLevelSize / 2;
        for (int i = 1; i < count; ++i) {
            Object& o = app.CreateObject(std::string("c").append(std::to_string(i)));
            o.SetLayer(i % 4);
            o.GetTransform().SetPosition({Uniform(-h, h), Uniform(0, 1), Uniform(-h, h)});
            switch (i % 3) {
                case 0: {
                    auto& b = o.AddComponent<BoxCollider>();
                    b.size = {Uniform(0.3f, 2), Uniform(0.3f, 2), Uniform(0.3f, 2)};
                    o.GetTransform().SetEulerAngles({0, Uniform(0, 360), 0});
                    colliders.push_back(&b);
                    break;
                }
                case 1: {
                    auto& s = o.AddComponent<SphereCollider>();
                    s.radius = Uniform(0.2f, 0.8f);
                    colliders.push_back(&s);
                    break;
                }
                default: {
                    auto& c = o.AddComponent<CapsuleCollider>();
                    c.radius = 0.3f;
                    c.height = 1.8f;
                    colliders.push_back(&c);
                    break;
                }
            }
        }
        for (int q = 0; q < kQueries; ++q) {
            centers.push_back({Uniform(-h, h), 1, Uniform(-h, h)});
            float a = Uniform(0, 6.2831853f);
            rays.push_back(Ray{{Uniform(-h, h), Uniform(0.5f, 1.5f), Uniform(-h, h)}, {std::sin(a), 0, std::cos(a)}});
        }
        // Two frames: the first re-reads the colliders turned after they were added, the second
        // finds them at rest, as a level is after its first frames.
        Step();
        Step();
    }
    void Step() { app.Step(1 / 60.f, 1 / 60.f); }
    // Units walk: every `stride`-th collider takes a small step.
    void MoveShare(int moved) {
        int stride = std::max(1, int(colliders.size()) / std::max(1, moved));
        for (size_t i = 1; i < colliders.size(); i += size_t(stride)) {
            Transform& t = colliders[i]->GetTransform();
            Vec3 p = t.Position() + Vec3{Uniform(-0.05f, 0.05f), 0, Uniform(-0.05f, 0.05f)};
            p.x = std::clamp(p.x, -kLevelSize / 2, kLevelSize / 2);
            p.z = std::clamp(p.z, -kLevelSize / 2, kLevelSize / 2);
            t.SetPosition(p);
        }
    }
};

void BM_SphereOverlap(benchmark::State& state) {
    Level level(int(state.range(0)));
    size_t q = 0, found = 0;
    for (auto _ : state) {
        auto hits = Physics::SphereOverlap(level.centers[q++ % kQueries], 3, LayerBits::Everything());
        found += hits.size();
        benchmark::DoNotOptimize(hits.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["found_per_query"] = benchmark::Counter(double(found) / double(state.iterations()));
}
BENCHMARK(BM_SphereOverlap)->Arg(2000);

// The same queries, testing every collider (cached world shapes, live enable and layer reads).
void BM_SphereOverlapBrute(benchmark::State& state) {
    Level level(int(state.range(0)));
    std::vector<WorldShape> shapes;
    for (Collider* c : level.colliders) shapes.push_back(c->ComputeWorldShape());
    std::vector<Collider*> hits;
    size_t q = 0;
    LayerBits mask = LayerBits::Everything();
    for (auto _ : state) {
        Vec3 center = level.centers[q++ % kQueries];
        hits.clear();
        for (size_t i = 0; i < shapes.size(); ++i) {
            Collider* c = level.colliders[i];
            if (c->IsActiveAndEnabled() && mask.Contains(c->GetObject().Layer()) && OverlapsSphere(shapes[i], center, 3))
                hits.push_back(c);
        }
        benchmark::DoNotOptimize(hits.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_SphereOverlapBrute)->Arg(2000);

void BM_RaycastHits(benchmark::State& state) {
    Level level(int(state.range(0)));
    size_t q = 0, found = 0;
    for (auto _ : state) {
        auto hits = Physics::RaycastHits(level.rays[q++ % kQueries], 5);
        found += hits.size();
        benchmark::DoNotOptimize(hits.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["hits_per_ray"] = benchmark::Counter(double(found) / double(state.iterations()));
}
BENCHMARK(BM_RaycastHits)->Arg(2000);

void BM_Raycast(benchmark::State& state) {
    Level level(int(state.range(0)));
    size_t q = 0;
    for (auto _ : state) {
        auto hit = Physics::Raycast(level.rays[q++ % kQueries], 5);
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_Raycast)->Arg(2000);

// A frame of a busy level: range(1) colliders move, the frame starts (the physics re-read runs
// in it), then 100 overlaps and 100 rays. Items are queries, so the per-query time carries the
// whole broad-phase upkeep, the moves and the frame step.
void BM_QueriesWhileMoving(benchmark::State& state) {
    Level level(int(state.range(0)));
    const int moved = int(state.range(1));
    constexpr int kPerKind = 100;
    size_t q = 0;
    for (auto _ : state) {
        level.MoveShare(moved);
        level.Step();
        for (int i = 0; i < kPerKind; ++i, ++q) {
            auto overlaps = Physics::SphereOverlap(level.centers[q % kQueries], 3, LayerBits::Everything());
            auto hits = Physics::RaycastHits(level.rays[q % kQueries], 5);
            benchmark::DoNotOptimize(overlaps.data());
            benchmark::DoNotOptimize(hits.data());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * kPerKind);
}
BENCHMARK(BM_QueriesWhileMoving)->Args({2000, 0})->Args({2000, 200})->Args({2000, 2000});

// The start-of-frame re-read alone, with range(1) colliders moved before it.
void BM_FrameSync(benchmark::State& state) {
    Level level(int(state.range(0)));
    auto& world = level.app.GetService<PhysicsWorld>();
    const int moved = int(state.range(1));
    for (auto _ : state) {
        level.MoveShare(moved);
        world.SyncAll();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_FrameSync)->Args({2000, 0})->Args({2000, 200});

}  // namespace

BENCHMARK_MAIN();
