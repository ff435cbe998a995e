// Cost of zombies on the navigation benchmarks' field (BuildWalledField(app, 60, 40, 42): a walled
// 60 × 60 m floor with 40 random walls and a gate; the Game scene's navigation, maxAgents 1024)
// placed in the Game scene by the Bare fixture level:
// - BM_ZombieTargetChoice/200: one zombie's full target search over 200 humans, 100 of them on a
//   second floor (20 m square, 10 m east of the field) that no path reaches;
// - BM_BurstFrame: a burst turns 20 of 200 humans standing among 200 zombies, 40 of which chase
//   those 20: the burst (the turns and the chasers' new searches inside them) and the frame after
//   it (the 20 new zombies' first searches), with a breakdown;
// - BM_FrameAfterMultiply/100/3: the frame after the multiplier made 200 copies on Crowd200;
// - BM_LevelSim/200x200: 200 wandering, fleeing humans and 200 zombies chasing and infecting them,
//   10 s of game time, one frame per iteration, all but rendering.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/game/GameApp.h"
#include "engine/assets/Template.h"
#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "engine/nav/NavSampleLevels.h"
#include "engine/nav/NavWorld.h"
#include "engine/tween/Tweens.h"
#include "game/gameplay/Human.h"
#include "game/gameplay/TargetChoice.h"
#include "game/gameplay/UnitsRoster.h"
#include "game/gameplay/Zombie.h"
#include "game/settings/GameSettings.h"
#include "tests/support/TempResources.h"

namespace {

using Clock = std::chrono::steady_clock;
using Engine::Vec3;
using Orvekin::Gameplay::Human;
using Orvekin::Gameplay::TargetChoice;
using Orvekin::Gameplay::UnitsRoster;
using Orvekin::Gameplay::Zombie;

constexpr float kDt = 1.0f / 60.0f;
constexpr Vec3 kSecondFloor{50, 0, 0};

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

/// The Game scene on the Bare level with the field (and optionally the second floor) built in.
struct FieldGame {
    TestSupport::TempResources save;
    std::unique_ptr<Engine::App> app;
    Engine::NavWorld* nav = nullptr;
    Engine::RandomSource rng{42};
    std::shared_ptr<const Engine::Template> human;

    explicit FieldGame(bool secondFloor) {
        app = GameBench::MakeGameApp(save.Root(), false);
        GameBench::PlayFixture(*app, "Bare", 0);
        Build(secondFloor);
    }
    /// A new scene with the field: the old units and their navigation go with the old one.
    void Build(bool secondFloor) {
        app->LoadSceneNow("Game");
        Engine::BuildWalledField(*app, 60, 40, 42);
        if (secondFloor) Engine::AddFloor(*app, nullptr, "SecondFloor", kSecondFloor, 20, 20);
        nav = &app->GetService<Engine::NavWorld>();
        human = app->GetService<Engine::TemplateLibrary>().Get("templates/units/Human");
        app->Step(kDt, kDt);
    }
    Vec3 PointNear(Vec3 centre, float r) {
        for (;;)
            if (auto p = nav->NearestSurfacePoint(centre + Vec3{rng.Range(-r, r), 0, rng.Range(-r, r)}, 1.0f)) return *p;
    }
    Vec3 FieldPoint() { return PointNear({0, 0, 0}, 29); }
    Human& AddHuman(Vec3 at) { return *Engine::Instantiate(*human, at, Engine::Quat::Identity()).GetComponent<Human>(); }
    Zombie& AddZombie(Vec3 at) { return Orvekin::Settings::GameSettings::Instance()->ZombiePrefab().Instantiate(at, Engine::Quat::Identity()); }
};

// Arguments: the humans (half of them on the second floor), and 1 when every search may take the
// islands earlier searches found for humans still standing where they stood (as the zombies of one
// frame do), 0 when each search snaps every human afresh (a zombie's first search after the crowd
// moved).
void BM_ZombieTargetChoice(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool islandsKnown = state.range(1) != 0;
    FieldGame g(true);
    for (int i = 0; i < count; ++i) g.AddHuman(i % 2 == 0 ? g.FieldPoint() : g.PointNear(kSecondFloor, 9));
    g.app->Step(kDt, kDt);  // they register
    const auto& humans = UnitsRoster::Instance()->Humans();
    if (humans.size() != static_cast<size_t>(count)) state.SkipWithError("the humans did not register");
    std::vector<Vec3> starts;
    for (int i = 0; i < 32; ++i) starts.push_back(g.FieldPoint());
    size_t i = 0, found = 0;
    for (auto _ : state) {
        if (!islandsKnown) TargetChoice::ForgetIslands();
        auto choice = TargetChoice::Find(*g.nav, starts[i++ % starts.size()], humans);
        found += choice.has_value();
        benchmark::DoNotOptimize(choice);
    }
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ZombieTargetChoice)->Args({200, 0})->Args({200, 1})->Unit(benchmark::kMicrosecond);

// Per iteration a fresh scene (outside the timing): 20 humans within 2 m of a burst point, 180
// more over the rest of the field, 40 zombies 4–9 m from the burst whose search picks one of the
// 20 and 160 elsewhere whose search does not, none within 3 m of a human; a frame so every zombie
// has chosen, then a plain frame (timed for comparison), the burst and the frame after it.
void BM_BurstFrame(benchmark::State& state) {
    FieldGame g(false);
    double burstTotal = 0, frameTotal = 0, plainTotal = 0, searchTotal = 0, startSearchTotal = 0;
    double chasing = 0, searches = 0;
    for (auto _ : state) {
        g.Build(false);
        const Vec3 burst = g.PointNear({-18, 0, -18}, 1);
        std::vector<Human*> ring;
        std::vector<Vec3> humansAt;
        for (int i = 0; i < 20; ++i) {
            Vec3 at = g.PointNear(burst, 2);
            humansAt.push_back(at);
            ring.push_back(&g.AddHuman(at));
        }
        auto farFromHumans = [&](Vec3 p) {
            for (Vec3 h : humansAt)
                if ((h - p).SqrLength() < 9) return false;
            return true;
        };
        for (int i = 0; i < 180;) {
            Vec3 at = g.FieldPoint();
            if ((at - burst).Length() < 14) continue;
            humansAt.push_back(at);
            g.AddHuman(at);
            ++i;
        }
        g.app->Step(kDt, kDt);  // the humans register
        // Zombies go where the search sends them to the ring (40) or elsewhere (160).
        auto choosesRing = [&](Vec3 at) {
            auto choice = TargetChoice::Find(*g.nav, at, UnitsRoster::Instance()->Humans());
            return choice && std::find(ring.begin(), ring.end(), choice->human) != ring.end();
        };
        for (int i = 0; i < 40;) {
            Vec3 at = g.PointNear(burst, 9);
            if ((at - burst).Length() < 4 || !farFromHumans(at) || !choosesRing(at)) continue;
            g.AddZombie(at);
            ++i;
        }
        for (int i = 0; i < 160;) {
            Vec3 at = g.FieldPoint();
            if (!farFromHumans(at) || choosesRing(at)) continue;
            g.AddZombie(at);
            ++i;
        }
        g.app->Step(kDt, kDt);  // the zombies choose
        int onRing = 0;
        for (const auto& z : UnitsRoster::Instance()->Zombies())
            if (z && std::find(ring.begin(), ring.end(), z->TargetHuman()) != ring.end()) ++onRing;
        chasing += onRing;

        // A plain frame of the same crowd, for comparison.
        auto start = Clock::now();
        g.app->Step(kDt, kDt);
        plainTotal += Seconds(start);

        const TargetChoice::Totals before = TargetChoice::Counts();
        start = Clock::now();
        for (Human* h : ring)
            if (!h->IsDead()) h->TurnToZombie();  // as the flask's burst does
        const double burstSeconds = Seconds(start);
        const TargetChoice::Totals mid = TargetChoice::Counts();
        start = Clock::now();
        g.app->Step(kDt, kDt);
        const double frameSeconds = Seconds(start);
        const TargetChoice::Totals after = TargetChoice::Counts();
        state.SetIterationTime(burstSeconds + frameSeconds);
        burstTotal += burstSeconds;
        frameTotal += frameSeconds;
        searchTotal += mid.seconds - before.seconds;
        startSearchTotal += after.seconds - mid.seconds;
        searches += static_cast<double>(after.searches - before.searches);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["burst_ms"] = 1000 * burstTotal / n;
    state.counters["burst_searches_ms"] = 1000 * searchTotal / n;
    state.counters["next_frame_ms"] = 1000 * frameTotal / n;
    state.counters["next_frame_paths_ms"] = 1000 * startSearchTotal / n;
    state.counters["plain_frame_ms"] = 1000 * plainTotal / n;
    state.counters["chasing_ring"] = chasing / n;
    state.counters["searches"] = searches / n;
}
BENCHMARK(BM_BurstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The frame after the zombie multiplier turned 100 zombies into 300 on Crowd200 (as
// BM_MultiplyZombies/100x3 does): the 200 copies' first target searches in its start pass, and the
// rest of the frame. The multiplication itself is outside the timing.
void BM_FrameAfterMultiply(benchmark::State& state) {
    const int zombies = static_cast<int>(state.range(0)), multiplier = static_cast<int>(state.range(1));
    TestSupport::TempResources save;
    std::unique_ptr<Engine::App> app = GameBench::MakeGameApp(save.Root(), false);
    GameBench::PlayFixture(*app, "Crowd200");
    const auto& prefab = Orvekin::Settings::GameSettings::Instance()->ZombiePrefab();
    double pathSeconds = 0, searches = 0;
    for (auto _ : state) {
        app->LoadSceneNow("Game");
        app->Step(kDt, kDt);
        for (int i = 0; i < zombies; ++i) prefab.Instantiate({-25.0f + 0.5f * static_cast<float>(i), 0, 25}, Engine::Quat::Identity());
        app->Step(kDt, kDt);  // the originals choose
        UnitsRoster::Instance()->MultiplyZombies(multiplier);
        const TargetChoice::Totals before = TargetChoice::Counts();
        auto start = Clock::now();
        app->Step(kDt, kDt);
        state.SetIterationTime(Seconds(start));
        pathSeconds += TargetChoice::Counts().seconds - before.seconds;
        searches += static_cast<double>(TargetChoice::Counts().searches - before.searches);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["paths_ms"] = 1000 * pathSeconds / n;
    state.counters["searches"] = searches / n;
}
BENCHMARK(BM_FrameAfterMultiply)->Args({100, 3})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

/// Marks the moments of a frame through phase hooks added after the engine's own, so the frame
/// can be split: game code (start pass, updates, routines), tweens, the crowd, the animators and
/// the rest, and the render phase left out.
struct FrameMarks {
    enum Mark { Start, BeforeStart, Tweens, Navigation, AfterPostUpdate, EndOfFrame, kCount };
    std::array<Clock::time_point, kCount> at;
    explicit FrameMarks(Engine::App& app) {
        app.AddPhaseHook(Engine::Phase::Input, [this] { at[Start] = Clock::now(); });
        app.AddPhaseHook(Engine::Phase::BeforeStart, [this] { at[BeforeStart] = Clock::now(); });
        app.AddPhaseHook(Engine::Phase::Tweens, [this] { at[Tweens] = Clock::now(); });
        app.AddPhaseHook(Engine::Phase::Navigation, [this] { at[Navigation] = Clock::now(); });
        app.AddPhaseHook(Engine::Phase::AfterPostUpdate, [this] { at[AfterPostUpdate] = Clock::now(); });
        app.AddPhaseHook(Engine::Phase::EndOfFrame, [this] { at[EndOfFrame] = Clock::now(); });
    }
    double Between(Mark a, Mark b) const { return std::chrono::duration<double>(at[b] - at[a]).count(); }
};

void BM_LevelSim(benchmark::State& state) {
    const int humans = static_cast<int>(state.range(0)), zombies = static_cast<int>(state.range(1));
    FieldGame g(false);
    Engine::App& app = *g.app;
    app.GetService<Engine::Tweens>();  // its phase hook comes before the marks'
    FrameMarks marks(app);
    struct Second {
        double frames = 0, humans = 0, zombies = 0, paths = 0, pathMs = 0, gameMs = 0, crowdMs = 0, frameMs = 0;
    };
    std::vector<Second> seconds(10);
    std::vector<double> frames;
    int frame = 0;
    TargetChoice::Totals last{};
    auto populate = [&] {
        g.Build(false);
        for (int i = 0; i < humans; ++i) g.AddHuman(g.FieldPoint());
        for (int i = 0; i < zombies; ++i) g.AddZombie(g.FieldPoint());
        frame = 0;
        last = TargetChoice::Counts();
    };
    populate();
    for (auto _ : state) {
        if (frame == 600) {
            state.PauseTiming();
            populate();
            state.ResumeTiming();
        }
        auto start = Clock::now();
        app.Step(kDt, kDt);
        const double total = Seconds(start);
        // Everything but the render phase (after post-update's followers, before the end of frame).
        const double render = marks.Between(FrameMarks::AfterPostUpdate, FrameMarks::EndOfFrame);
        const double noRender = total - render;
        state.SetIterationTime(noRender);
        frames.push_back(noRender);
        const TargetChoice::Totals now = TargetChoice::Counts();
        Second& s = seconds[static_cast<size_t>(frame / 60)];
        s.frames += 1;
        s.humans += static_cast<double>(std::count_if(UnitsRoster::Instance()->Humans().begin(), UnitsRoster::Instance()->Humans().end(),
                                                      [](const auto& h) { return static_cast<bool>(h); }));
        s.zombies += static_cast<double>(UnitsRoster::Instance()->Zombies().size());
        s.paths += static_cast<double>(now.paths - last.paths);
        s.pathMs += 1000 * (now.seconds - last.seconds);
        s.gameMs += 1000 * marks.Between(FrameMarks::BeforeStart, FrameMarks::Tweens);
        s.crowdMs += 1000 * marks.Between(FrameMarks::Tweens, FrameMarks::Navigation);
        s.frameMs += 1000 * noRender;
        last = now;
        ++frame;
    }
    std::sort(frames.begin(), frames.end());
    state.counters["p99_ms"] = frames.empty() ? 0 : 1000 * frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
    state.counters["max_ms"] = frames.empty() ? 0 : 1000 * frames.back();
    // The per-second table: counts are means over the second's frames, times means per frame.
    std::printf("\n%-6s %8s %8s %10s %10s %10s %10s %10s\n", "second", "humans", "zombies", "paths/fr", "paths_ms", "game_ms",
                "crowd_ms", "frame_ms");
    for (size_t i = 0; i < seconds.size(); ++i) {
        const Second& s = seconds[i];
        if (s.frames == 0) continue;
        std::printf("%-6zu %8.0f %8.0f %10.1f %10.3f %10.3f %10.3f %10.3f\n", i, s.humans / s.frames, s.zombies / s.frames, s.paths / s.frames,
                    s.pathMs / s.frames, s.gameMs / s.frames, s.crowdMs / s.frames, s.frameMs / s.frames);
    }
}
BENCHMARK(BM_LevelSim)->Args({200, 200})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1200);

}  // namespace
