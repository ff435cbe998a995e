// A zombie's infections and its end: bosses that cost a zombie per contact, dying after an
// infection or not, the last infection's dance, one death however often it is asked for, no death
// while celebrating, the lifespan on scaled time, the decaying body, the explosion, the loss when
// the last zombie goes — and deaths from tweens, routines and signal handlers.
#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/WorldSprite.h"
#include "engine/tween/Tween.h"
#include "game/gameplay/Boss.h"
#include "game/gameplay/Flask.h"
#include "game/gameplay/GameState.h"
#include "game/gameplay/PlayerAim.h"
#include "game/gameplay/UnitRecords.h"
#include "game/gameplay/UnitsRoster.h"
#include "game/settings/GameSettings.h"
#include "tests/game/RoundFixtures.h"
#include "tests/game/ZombieFixtures.h"

using namespace Engine;
using namespace TestSupport;
using Orvekin::Enums::RoundState;
using Orvekin::Gameplay::Boss;
using Orvekin::Gameplay::GameState;
using Orvekin::Gameplay::Human;
using Orvekin::Gameplay::ObjectId;
using Orvekin::Gameplay::UnitsRoster;
using Orvekin::Gameplay::Zombie;
using State = Orvekin::Gameplay::Zombie::State;

namespace {

constexpr float kDt = 1.0f / 60.0f;

size_t Deaths(const GameHarness& game) { return EventsWhere(game, "unit", "event", "die").size(); }
size_t DeathIcons(const GameHarness& game) { return EventsWhere(game, "icon", "name", "zombie_die").size(); }
RoundState Round() { return GameState::Instance()->State(); }
bool InRoster(const Zombie& zombie) {
    for (const Ref<Zombie>& z : UnitsRoster::Instance()->Zombies())
        if (z.Get() == &zombie) return true;
    return false;
}

// An arena with one human far off: the zombies have someone to chase and the round goes on.
Arena FarHuman(const nlohmann::json& tuning = nlohmann::json::object()) {
    Arena a = QuietArena();
    a.zombieSettings.merge_patch(tuning);
    a.humans = {{"Far", {6, 0, 6}}};
    return a;
}

TEST(ZombieInfectionTest, ABossWithHealthThreeCostsThreeZombies) {
    Arena a = QuietArena();
    a.humans = {{"Boss", {0, 0, 0}, 3}, {"Bystander", {6, 0, 6}}};
    GameHarness game(ArenaGame(a));
    game.Step();
    Boss& boss = dynamic_cast<Boss&>(HumanNamed("Boss"));
    const std::string bossId = ObjectId(boss.GetObject());
    Ref<Boss> alive(&boss);
    for (int contact = 1; contact <= 3; ++contact) {
        Ref<Zombie> zombie(&SpawnZombie({-0.6f, 0, 0}));
        game.Step();
        EXPECT_FALSE(zombie) << "contact " << contact;  // each contact kills its zombie (exploded, gone)
        EXPECT_EQ(Deaths(game), static_cast<size_t>(contact));
        EXPECT_EQ(!alive || boss.IsDead(), contact == 3) << "contact " << contact;
        auto infects = game.Events("infect");
        ASSERT_EQ(infects.size(), static_cast<size_t>(contact));
        EXPECT_EQ(infects.back()["boss_health"], 3 - contact);
        EXPECT_EQ(infects.back()["human"], bossId);
    }
    EXPECT_EQ(Deaths(game), 3u);
    EXPECT_EQ(ZombieCount(), 1u);  // the boss's own zombie
}

class KillAfterInfectTest : public ::testing::TestWithParam<bool> {};

TEST_P(KillAfterInfectTest, OneZombieInfectsHumanAfterHumanOnlyWhenItSurvivesItsInfections) {
    const bool kill = GetParam();
    Arena a = QuietArena();
    a.zombieSettings["killZombiesAfterInfect"] = kill;
    a.humans = {{"First", {0, 0, 0}}, {"Second", {6, 0, 6}}};
    GameHarness game(ArenaGame(a));
    game.Step();
    Ref<Zombie> zombie(&SpawnZombie({-0.6f, 0, 0}));
    game.Step();
    ASSERT_FALSE(HumanNamed("Second").IsDead());
    ASSERT_EQ(game.Events("infect").size(), 1u);
    EXPECT_EQ(static_cast<bool>(zombie), !kill);  // killed: exploded and gone at the frame's end
    EXPECT_EQ(Deaths(game), kill ? 1u : 0u);
    if (!kill) {
        EXPECT_TRUE(zombie->IsActive());
        EXPECT_TRUE(InRoster(*zombie));
        EXPECT_EQ(zombie->TargetHuman(), &HumanNamed("Second"));  // on to the next one
    }
    // The victim is the next zombie either way.
    EXPECT_EQ(ZombieCount(), kill ? 1u : 2u);
}

INSTANTIATE_TEST_SUITE_P(Tuning, KillAfterInfectTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "KillOn" : "KillOff"); });

TEST(ZombieInfectionTest, InfectingTheLastHumanWinsAndTheInfectorDancesAndLives) {
    Arena a = QuietArena();
    a.zombieSettings["killZombiesAfterInfect"] = true;
    a.humans = {{"Last", {0, 0, 0}}};
    GameHarness game(ArenaGame(a));
    game.Step();
    Zombie& zombie = SpawnZombie({-0.6f, 0, 0});
    game.Step();
    EXPECT_EQ(Round(), RoundState::Completed);
    EXPECT_EQ(zombie.CurrentState(), State::Celebrating);
    EXPECT_TRUE(InRoster(zombie));
    EXPECT_EQ(Deaths(game), 0u);
    EXPECT_EQ(EventsWhere(game, "anim", "param", "Dance").size(), 1u);
    game.Step(30);
    EXPECT_TRUE(InRoster(zombie));
    EXPECT_TRUE(game.HookErrors().empty());
}

TEST(ZombieDeathTest, DyingTwiceInOneFrameIsOneDeathWithOneIcon) {
    GameHarness game(ArenaGame(FarHuman()));
    game.Step();
    Zombie& zombie = SpawnZombie({-5, 0, -5});
    Zombie& other = SpawnZombie({-5, 0, 5});
    game.Step();
    zombie.Die();  // its lifespan ran out …
    zombie.Die();  // … and a projectile reached it in the same frame
    EXPECT_EQ(Deaths(game), 1u);
    EXPECT_EQ(DeathIcons(game), 1u);
    EXPECT_EQ(ZombieCount(), 1u);
    EXPECT_EQ(EventsWhere(game, "zombie", "state", "dead").size(), 1u);
    EXPECT_EQ(zombie.Lifespan(), 0.0f);
    EXPECT_FALSE(zombie.Agent().IsEnabled());
    EXPECT_FALSE(zombie.GetComponent<Collider>()->IsEnabled());
    EXPECT_TRUE(other.IsActive());
}

TEST(ZombieDeathTest, ACelebratingZombieCannotDie) {
    Arena a = QuietArena();
    a.humans = {{"Last", {6, 0, 6}}};
    GameHarness game(ArenaGame(a));
    game.Step();
    Zombie& zombie = SpawnZombie({-5, 0, -5});
    game.Step();
    TurnEveryHuman();
    ASSERT_EQ(zombie.CurrentState(), State::Celebrating);
    zombie.Die();
    zombie.TakeDamage(100);
    EXPECT_EQ(zombie.CurrentState(), State::Celebrating);
    EXPECT_TRUE(InRoster(zombie));
    EXPECT_EQ(Deaths(game), 0u);
}

TEST(ZombieDeathTest, ALifespanCountsScaledTime) {
    Arena a;
    a.zombieSettings = {{"noLifespan", false}, {"lifespan", 10}};
    a.walls = Pen(4, 4);  // nobody to reach: the zombie waits out its life
    a.humans = {{"Penned", {4, 0, 4}}};
    GameHarness game(ArenaGame(a));
    game.Step();
    Zombie& zombie = SpawnZombie({-5, 0, -5});
    Ref<Object> body(&zombie.GetObject());
    Time::SetScale(2);
    game.Step();  // its first frame sets the lifespan
    EXPECT_NEAR(zombie.Lifespan(), 10 - 2 * kDt, 1e-4f);
    game.Step(static_cast<int>(4.9f / kDt) - 1);  // 4.9 real seconds
    ASSERT_TRUE(body);
    EXPECT_TRUE(zombie.IsActive());
    EXPECT_NEAR(zombie.Lifespan(), 0.2f, 0.01f);
    game.Step(static_cast<int>(0.1f / kDt) + 1);  // past 5 real seconds
    EXPECT_FALSE(body);  // exploded
    EXPECT_EQ(Deaths(game), 1u);
}

TEST(ZombieDeathTest, TheBarShowsWhatIsLeftOfTheLifespan) {
    GameHarness game(ArenaGame(FarHuman({{"noLifespan", false}, {"lifespan", 4}})));
    game.Step();
    Zombie& zombie = SpawnZombie({-5, 0, -5});
    game.Step(60);
    Object& bar = *zombie.GetObject().FindChild("LifespanBar");
    const WorldSprite* fill = bar.GetComponent<WorldSprite>("Fill");
    EXPECT_NEAR(fill->fillAmount, zombie.Lifespan() / 4, 1e-5f);
    EXPECT_NEAR(fill->fillAmount, 0.75f, 0.01f);
}

TEST(ZombieDeathTest, AnImmortalZombieHidesItsBarAndNeverAges) {
    GameHarness game(ArenaGame(FarHuman()));
    game.Step();
    Zombie& zombie = SpawnZombie({-5, 0, -5});
    game.Step(30);
    EXPECT_TRUE(zombie.Immortal());
    EXPECT_FALSE(zombie.GetObject().FindChild("LifespanBar")->IsActiveSelf());
    EXPECT_EQ(zombie.Lifespan(), 0.0f);
    EXPECT_TRUE(zombie.IsActive());
}

TEST(ZombieDeathTest, ADecayingBodySinksBetweenItsDelayAndItsEndThenGoes) {
    GameHarness game(ArenaGame(FarHuman({{"deathType", "Animation"}, {"decay", true}, {"decayDelay", 1}, {"decayDuration", 2}})));
    game.Step();
    Zombie& zombie = SpawnZombie({-5, 0, -5});
    game.Step();
    Ref<Object> body(&zombie.GetObject());
    MeshRenderer& renderer = *zombie.GetComponent<MeshRenderer>();
    const float ground = zombie.GetTransform().Position().y;
    zombie.Die();
    EXPECT_EQ(renderer.GetMaterial()->name, "materials/ZombieDead");
    EXPECT_EQ(EventsWhere(game, "anim", "param", "Die").size(), 1u);
    EXPECT_EQ(EventsWhere(game, "unit", "death", "animation").size(), 1u);
    // Frames of game time since the death (the tween's clock starts with the next frame).
    int frames = 0;
    auto stepTo = [&](float seconds) {
        const int to = static_cast<int>(std::lround(seconds / kDt));
        game.Step(to - frames);
        frames = to;
    };
    stepTo(0.95f);
    EXPECT_NEAR(zombie.GetTransform().Position().y, ground, 1e-4f);  // still lying there
    stepTo(2.0f);
    const float sinking = zombie.GetTransform().Position().y;
    EXPECT_LT(sinking, ground - 0.1f);
    EXPECT_GT(sinking, -2.0f);
    stepTo(2.95f);
    ASSERT_TRUE(body);
    stepTo(3.0f + kDt);
    EXPECT_FALSE(body);
    EXPECT_TRUE(game.HookErrors().empty());
}

TEST(ZombieDeathTest, AnAnimationDeathWithoutDecayLeavesTheBody) {
    GameHarness game(ArenaGame(FarHuman({{"deathType", "Animation"}, {"decay", false}})));
    game.Step();
    Zombie& zombie = SpawnZombie({-5, 0, -5});
    game.Step();
    Ref<Object> body(&zombie.GetObject());
    zombie.Die();
    game.Step(300);
    ASSERT_TRUE(body);
    EXPECT_EQ(zombie.CurrentState(), State::Dead);
    EXPECT_FALSE(InRoster(zombie));
}

TEST(ZombieDeathTest, AnExplosionIsPlacedAtTheDeathPointUnderTheZombiesParent) {
    GameHarness game(ArenaGame(FarHuman()));
    game.Step();
    Object& level = LevelObject("Arena");
    Zombie& zombie = Orvekin::Settings::GameSettings::Instance()->ZombiePrefab().Instantiate({-5, 0, -5}, Quat::Identity(), &level);
    game.Step(20);  // it runs a little way first
    Ref<Object> body(&zombie.GetObject());
    const Vec3 at = zombie.GetTransform().Position();
    zombie.Die();
    Object* burst = nullptr;
    for (Object* child : level.Children())
        if (child->Name() == "ZombieDeathBurst") burst = child;
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->GetTransform().Position(), at);
    EXPECT_EQ(burst->GetTransform().Rotation(), Quat::Identity());
    EXPECT_EQ(EventsWhere(game, "unit", "death", "explosion").size(), 1u);
    game.Step();
    EXPECT_FALSE(body);
    game.Step(static_cast<int>(1.5f / kDt));
    EXPECT_EQ(level.FindChild("ZombieDeathBurst"), nullptr);  // the effect ends itself
}

struct LossCase {
    const char* name;
    int charges;
    bool lost;
};

class LastZombieTest : public ::testing::TestWithParam<LossCase> {};

TEST_P(LastZombieTest, TheLastZombiesDeathLosesOnlyWithNoChargeOrFlaskLeft) {
    Arena a = QuietArena();
    a.charges = GetParam().charges;
    a.humans = {{"Survivor", {6, 0, 6}}};
    GameHarness game(ArenaGame(a));
    game.Step();
    Zombie& first = SpawnZombie({-5, 0, -5});
    Zombie& last = SpawnZombie({-5, 0, 5});
    game.Step();
    first.Die();
    EXPECT_EQ(Round(), RoundState::InProgress);
    size_t from = game.App().GetService<EventLog>().Events().size();
    last.Die();
    EXPECT_EQ(Round(), GetParam().lost ? RoundState::Failed : RoundState::InProgress);
    std::vector<std::string> trail = EventTrail(game, from);
    auto at = [&](const std::string& what) { return std::find(trail.begin(), trail.end(), what) - trail.begin(); };
    if (GetParam().lost) {
        EXPECT_LT(at("unit:die"), at("round:Failed"));
        EXPECT_LT(at("round:Failed"), at("analytics:level_fail"));
        EXPECT_LT(at("analytics:level_fail"), at("icon"));  // the death icon comes after the loss
    }
    EXPECT_TRUE(game.HookErrors().empty());
}

INSTANTIATE_TEST_SUITE_P(Charges, LastZombieTest,
                         ::testing::Values(LossCase{"NoChargeLeft", 0, true}, LossCase{"AChargeLeft", 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Deaths and destruction reach zombies from every kind of call: each must leave nothing dangling
// (run under ASan too).
// A level's own script that ends zombies from its routine: one dies, another is destroyed at once.
class Reaper : public Component {
public:
    Ref<Zombie> dies, vanishes;
    void OnStart() override { StartRoutine(Reap()); }

private:
    Routine Reap() {
        co_await WaitSeconds(0.1);
        if (dies) dies->Die();
        if (vanishes) DestroyNow(vanishes->GetObject());
    }
};

TEST(ZombieTeardownTest, DeathsFromTweensRoutinesAndSignalHandlersLeaveNothingBehind) {
    Arena a = QuietArena();
    a.zombieSettings.merge_patch({{"deathType", "Animation"}, {"decay", true}, {"decayDelay", 0.1}, {"decayDuration", 0.2}});
    a.humans = {{"Bait", {0, 0, 6}}, {"Far", {6, 0, -6}}};
    GameHarness game(ArenaGame(a));
    game.Step();
    Zombie& byTween = SpawnZombie({-5, 0, -5});
    Zombie& byHandler = SpawnZombie({-5, 0, 5});
    Zombie& destroyed = SpawnZombie({5, 0, 5});
    Reaper& reaper = game.App().CreateObject("Reaper").AddComponent<Reaper>();
    reaper.dies = &SpawnZombie({-6, 0, 0});
    reaper.vanishes = &SpawnZombie({6, 0, 0});
    game.Step();
    // A projectile's tween that ends on a zombie.
    Ref<Zombie> tweenTarget(&byTween);
    Tween::To<float>([] { return 0.0f; }, [](float) {}, 1.0f, 0.1f).SetTarget(byTween).OnComplete([tweenTarget] {
        if (tweenTarget) tweenTarget->Die();
    });
    // A signal handler: the bait's turn kills a zombie that chases it, inside the raise.
    Ref<Zombie> handlerTarget(&byHandler);
    HumanNamed("Bait").OnDeath.Subscribe([handlerTarget] {
        if (handlerTarget) handlerTarget->Die();
    });
    // A zombie destroyed at once while subscribed to its target's death and with routines waiting.
    ASSERT_NE(destroyed.TargetHuman(), nullptr);
    DestroyNow(destroyed.GetObject());
    game.Step(10);
    HumanNamed("Bait").TurnToZombie();
    game.Step(60);  // decays end and destroy the bodies from their tweens
    EXPECT_EQ(Deaths(game), 3u);
    EXPECT_FALSE(reaper.dies);
    EXPECT_FALSE(reaper.vanishes);
    HumanNamed("Far").TurnToZombie();  // the last human: every zombie left celebrates
    game.Step(5);
    EXPECT_EQ(Round(), RoundState::Completed);
    EXPECT_TRUE(game.HookErrors().empty());
}

TEST(ZombieTeardownTest, AReloadWithConfusedAndChasingZombiesEndsTheirRoutinesQuietly) {
    Arena a = QuietArena();
    a.walls = Pen(4, 0);
    a.humans = {{"Penned", {4, 0, 0}}};
    GameHarness game(ArenaGame(a));
    game.Step();
    for (int i = 0; i < 5; ++i) SpawnZombie({-5, 0, -4.0f + 2.0f * static_cast<float>(i)});
    game.Step(20);
    for (const Ref<Zombie>& z : UnitsRoster::Instance()->Zombies()) EXPECT_EQ(z->CurrentState(), State::Confused);
    game.Reload();
    game.Step(40);
    EXPECT_TRUE(game.HookErrors().empty());
}

}  // namespace

namespace {

// The Islands fixture: a flask that catches the whole square leaves zombies that can reach
// nobody; with a 3 s lifespan they stand confused, die, and the last death loses the round.
TEST(IslandsFixtureTest, ZombiesThatCanReachNobodyWaitConfusedUntilTheLastDeathLosesTheRound) {
    GameHarness game(FixtureGame("Islands", 0));  // the level's last charge is the flask below
    game.App().GetService<AssetCache>().SetField("Settings/GameSettings", "zombieSettings", R"({"lifespan": 3})");
    game.Step();
    Orvekin::Gameplay::Flask& flask = game.App().CreateObject("Flask").AddComponent<Orvekin::Gameplay::Flask>();
    for (Human* h : LiveHumans())
        if (h->GetObject().Parent()->Name() == "Square") h->TurnToZombie();
    Orvekin::Gameplay::PlayerAim::Instance()->RemoveProjectile(flask);  // it burst: zombies are left, no loss yet
    ASSERT_EQ(Round(), RoundState::InProgress);
    ASSERT_EQ(ZombieCount(), 4u);
    const size_t from = game.App().GetService<EventLog>().Events().size();
    for (int i = 0; i < 300 && Round() == RoundState::InProgress; ++i) game.Step();
    ASSERT_EQ(Round(), RoundState::Failed);
    EXPECT_EQ(LiveHumans().size(), 5u);  // the islanders were never reached
    std::vector<std::string> trail = EventTrail(game, from);
    auto first = [&](const std::string& what) { return std::find(trail.begin(), trail.end(), what) - trail.begin(); };
    EXPECT_EQ(std::count(trail.begin(), trail.end(), "zombie:confused"), 4);
    EXPECT_EQ(std::count(trail.begin(), trail.end(), "zombie:chasing"), 0);
    EXPECT_LT(first("zombie:confused"), first("unit:die"));
    EXPECT_LT(first("unit:die"), first("round:Failed"));
    EXPECT_LT(first("round:Failed"), first("analytics:level_fail"));
    const long failedAt = EventsWhere(game, "round", "state", "Failed")[0]["frame"];
    EXPECT_NEAR(static_cast<float>(failedAt - game.Events("zombie")[0]["frame"].get<long>()) * kDt, 3.0f, 2 * kDt);
    EXPECT_TRUE(game.HookErrors().empty());
}

}  // namespace
