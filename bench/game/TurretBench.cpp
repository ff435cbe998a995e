// Cost of the turrets' frame: 20 turrets on a 60 m walled field (40 random walls, each with a
// box collider on the walls layer as in levels) among 200 zombies, 10 within the range of each.
// Every turret has cooled down and tracks a visible zombie but points more than 5° away, so every
// frame it turns and searches again: one overlap and its sight lines, walls in the way included.
// Only the 20 turret updates are timed (manual time); the zombies stand still (agents and
// behaviour off) and each turret is turned away again between frames, outside the timed part.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/game/GameApp.h"
#include "engine/assets/Template.h"
#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/events/EventLog.h"
#include "engine/nav/NavObstacle.h"
#include "engine/nav/NavSampleLevels.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "game/gameplay/Turret.h"
#include "game/settings/GameSettings.h"
#include "tests/support/TempResources.h"

namespace {

using Clock = std::chrono::steady_clock;
using Orvekin::Gameplay::Turret;
using Orvekin::Gameplay::Zombie;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kZombiesPerTurret = 10;
constexpr int kWallsLayer = 7;

/// Points the turret's head `degrees` away from its target (or anywhere, before it has one).
void TurnAway(Turret& turret, float degrees) {
    Engine::Transform& head = turret.GetTransform();
    Engine::Vec3 to{0, 0, 1};
    if (const Zombie* z = turret.Target()) to = z->GetTransform().Position() - head.Position();
    head.SetRotation(Engine::Quat::Euler(0, std::atan2(to.x, to.z) * 57.2957795f + degrees, 0));
}

void BM_TurretFrame(benchmark::State& state) {
    const int turretCount = static_cast<int>(state.range(0));
    TestSupport::TempResources save;
    std::unique_ptr<Engine::App> app = GameBench::MakeGameApp(save.Root(), false);
    GameBench::PlayFixture(*app, "Field");
    app->LoadSceneNow("Game");
    app->Step(kDt, kDt);

    Engine::WalledField field = Engine::BuildWalledField(*app, 60, 40, 42);
    for (Engine::Object* wall : field.walls) {
        wall->SetLayer(kWallsLayer);
        wall->AddComponent<Engine::BoxCollider>().size = wall->GetComponent<Engine::NavObstacle>()->size;
    }
    auto turretTemplate = app->GetService<Engine::TemplateLibrary>().Get("templates/hazards/Turret");
    const auto& zombiePrefab = Orvekin::Settings::GameSettings::Instance()->ZombiePrefab();
    Engine::RandomSource rng(7);
    std::vector<Turret*> turrets;
    for (int i = 0; i < turretCount; ++i) {
        // A 5 × 4 grid 12 m apart, each turret with its own ring of zombies 2.5 to 4.5 m out: the
        // neighbours' stand more than its 7 m range away.
        const Engine::Vec3 at{-24.0f + 12.0f * static_cast<float>(i % 5), 0, -18.0f + 12.0f * static_cast<float>(i / 5)};
        Engine::Object& placed = Engine::Instantiate(*turretTemplate, at, Engine::Quat::Identity());
        turrets.push_back(placed.GetComponentInChildren<Turret>());
        for (int k = 0; k < kZombiesPerTurret; ++k) {
            const float angle = rng.Range(0.0f, 6.2831853f), distance = rng.Range(2.5f, 4.5f);
            Zombie& zombie = zombiePrefab.Instantiate(at + Engine::Vec3{std::sin(angle) * distance, 0, std::cos(angle) * distance},
                                                      Engine::Quat::Identity());
            zombie.Agent().SetEnabled(false);
            zombie.SetEnabled(false);  // stands there, alive: it never starts or pursues
        }
    }
    app->Step(kDt, kDt);  // the turrets start, pick their first targets and begin to turn
    size_t shotsBefore = 0;
    for (const auto& e : app->GetService<Engine::EventLog>().Events()) shotsBefore += e["kind"] == "turret" && e["event"] == "shoot";

    int withTarget = 0;
    for (auto _ : state) {
        for (Turret* t : turrets) TurnAway(*t, 90);
        const auto start = Clock::now();
        for (Turret* t : turrets) t->OnUpdate(kDt);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        withTarget = 0;
        for (Turret* t : turrets) withTarget += t->Target() != nullptr && t->Cooldown() == 0;
    }
    size_t shots = 0;
    for (const auto& e : app->GetService<Engine::EventLog>().Events()) shots += e["kind"] == "turret" && e["event"] == "shoot";
    if (shots != shotsBefore) state.SkipWithError("a turret fired: it was meant to stay more than 5 degrees off");
    double inRange = 0;
    for (Turret* t : turrets)
        inRange += static_cast<double>(Engine::Physics::SphereOverlap(t->SelfPosition(), t->Range(),
                                                                      Orvekin::Settings::GameSettings::Instance()->ZombiesLayer()).size());
    state.counters["ready_with_target"] = withTarget;
    state.counters["zombies_in_range"] = inRange / turretCount;
    state.SetItemsProcessed(state.iterations() * turretCount);
}
BENCHMARK(BM_TurretFrame)->Arg(20)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
