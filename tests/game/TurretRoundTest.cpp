// Turrets and the round: the win breaks every turret that no human carries, the loss stops them,
// a gunner's turret ignores both and goes with its human; the gunner's shots, its skull icon, its
// rotation under pushes and its missing turret; the Turrets fixture played through; and bolts,
// turrets and zombies torn down from tweens, routines and signal handlers (run under ASan too).
#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/events/EventLog.h"
#include "engine/nav/NavAgent.h"
#include "engine/tween/Tween.h"
#include "game/enums/RoundState.h"
#include "game/gameplay/GameState.h"
#include "game/gameplay/GunnerAnimator.h"
#include "game/gameplay/Projectile.h"
#include "game/gameplay/UnitRecords.h"
#include "tests/game/RoundFixtures.h"
#include "tests/game/TurretFixtures.h"

using namespace Engine;
using namespace TestSupport;
using Orvekin::Enums::RoundState;
using Orvekin::Gameplay::GameState;
using Orvekin::Gameplay::GunnerAnimator;
using Orvekin::Gameplay::Human;
using Orvekin::Gameplay::ObjectId;
using Orvekin::Gameplay::Projectile;
using Orvekin::Gameplay::Turret;
using Orvekin::Gameplay::Zombie;

namespace {

// The name is that of the placed level object, and the turret component is looked up below it. The
// result is dereferenced unchecked, so a name the level lacks is a crash and not a failed
// expectation.
Turret& TurretNamed(const std::string& name) { return *LevelObject(name).GetComponentInChildren<Turret>(true); }
// Unlike the placed turrets, the gunner carries the component on its own object, which is why it
// disappears together with the human.
Turret& GunnersTurret() { return *LevelObject("Gunner").GetComponent<Turret>(); }
// The looks are children of the object that holds the Turret, so the path starts there and not at
// the named level object.
Object& Look(const std::string& turret, const char* look) { return *TurretNamed(turret).GetObject().FindChild(look); }

/// The Turrets fixture after `frames` frames: its two zombies have been shot by then.
struct TurretsLevel {
    // The default 90 frames are 1.5 s at 60 frames a second. Three charges keep the round open
    // after both zombies are dead; with none, the last death already loses it before the
    // constructor returns.
    explicit TurretsLevel(int charges = 3, int frames = 90) : game(FixtureGame("Turrets", charges)) { game.Step(frames); }
    GameHarness game;
};

// --- the round's end -----------------------------------------------------------------------------

TEST(TurretRoundTest, TheWinBreaksEveryTurretNoHumanCarriesAndStopsIt) {
    TurretsLevel level;
    // Guards the starting point: a fixture zombie still alive would draw further shots and spoil
    // the counts below.
    ASSERT_EQ(EventsWhere(level.game, "unit", "event", "die").size(), 2u) << "the fixture's zombies were shot";
    const Quat westFacing = TurretNamed("TurretWest").GetTransform().Rotation();
    // This turns the gunner too. No frame is stepped before the checks that follow, so the win has
    // to break the turrets within this very call.
    TurnEveryHuman();
    ASSERT_EQ(GameState::Instance()->State(), RoundState::Completed);
    for (const char* name : {"TurretWest", "TurretEast"}) {
        Turret& turret = TurretNamed(name);
        EXPECT_TRUE(turret.IsBroken()) << name;
        EXPECT_FALSE(turret.IsEnabled()) << name;
        EXPECT_FALSE(Look(name, "Intact").IsActiveSelf()) << name;
        EXPECT_TRUE(Look(name, "Broken").IsActiveSelf()) << name;
        EXPECT_EQ(TurretEvents(level.game, turret, "broken").size(), 1u) << name;
    }
    // The log is counted across all turrets here. Two were accounted for one by one in the loop,
    // so a third could only come from the gunner.
    EXPECT_EQ(EventsWhere(level.game, "turret", "event", "broken").size(), 2u) << "not the gunner's";
    // The baseline is read after the win. Comparing with it shows that the 2 s stepped below add
    // no shot, whatever was fired earlier.
    const size_t shots = EventsWhere(level.game, "turret", "event", "shoot").size();
    SpawnZombie({-4.5f, 0, 2});  // in reach of the west turret, which no longer looks
    level.game.Step(120);
    EXPECT_EQ(EventsWhere(level.game, "turret", "event", "shoot").size(), shots);
    // Exact equality is meant: a stopped turret does not turn at all, not even by a small step
    // towards the new zombie.
    EXPECT_EQ(TurretNamed("TurretWest").GetTransform().Rotation(), westFacing);
}

TEST(TurretRoundTest, TheLossStopsTheTurretsInTheirLookWhileTheGunnerShootsOn) {
    // No charge: the death of the fixture's last zombie, shot by a turret, loses the round.
    TurretsLevel level(0);
    ASSERT_EQ(GameState::Instance()->State(), RoundState::Failed);
    for (const char* name : {"TurretWest", "TurretEast"}) {
        Turret& turret = TurretNamed(name);
        EXPECT_FALSE(turret.IsEnabled()) << name;
        // This is where a loss differs from a win: the component is disabled in both cases, but
        // after a loss the turret is unbroken and its Intact look stays on.
        EXPECT_FALSE(turret.IsBroken()) << name;
        EXPECT_TRUE(Look(name, "Intact").IsActiveSelf()) << name;
        EXPECT_FALSE(Look(name, "Broken").IsActiveSelf()) << name;
        EXPECT_EQ(TurretEvents(level.game, turret, "stop").size(), 1u) << name;
    }
    // Fetched after the loss, which shows that the gunner's human and its turret both outlived the
    // end of the round.
    Turret& gunner = GunnersTurret();
    EXPECT_TRUE(gunner.IsEnabled());
    StillZombie({0, 0, 2});  // 4 m before the gunner, 5.4 m from the west turret
    level.game.Step(60);
    EXPECT_FALSE(TurretEvents(level.game, gunner, "shoot").empty());
    // The log covers the whole game, so the shot at the fixture's own zombie counts as well. A
    // second one would have been aimed at the zombie placed after the loss.
    EXPECT_TRUE(TurretEvents(level.game, TurretNamed("TurretWest"), "shoot").size() <= 1u) << "its one shot came before the loss";
}

TEST(TurretRoundTest, AGunnersTurretGoesWithItsHumanAndItsBoltFliesOn) {
    TurretsLevel level;
    // A Ref tests false once its object is destroyed, so it can be asked about the turret after
    // the human is gone, where a plain reference would dangle.
    Ref<Turret> gunner(&GunnersTurret());
    Ref<Zombie> zombie(&StillZombie({0, 0, 2.5f}));
    // Stepping stops in the very frame of the first shot, which leaves the bolt still in flight
    // when its shooter is removed. The limit of 30 frames ends the loop if no shot comes.
    for (int i = 0; i < 30 && TurretEvents(level.game, *gunner, "shoot").empty(); ++i) level.game.Step();
    ASSERT_EQ(Bolts().size(), 1u);
    HumanNamed("Gunner").TurnToZombie();
    // The removal is checked after one more frame, not straight after the turn.
    level.game.Step();
    EXPECT_FALSE(gunner);
    // Half a second lets the bolt cover the rest of its way with no turret left behind it.
    level.game.Step(30);
    EXPECT_EQ(EventsWhere(level.game, "projectile", "event", "hit").size(), 3u) << "two at the fixture's zombies, one from the gunner";
    EXPECT_FALSE(zombie);
    EXPECT_TRUE(level.game.HookErrors().empty());
}

// --- the gunner ----------------------------------------------------------------------------------

TEST(GunnerTest, EveryShotOfItsTurretPlaysShootOnce) {
    TurretsLevel level;
    Turret& turret = GunnersTurret();
    const std::string gunner = ObjectId(turret.GetObject());
    // Several targets are needed because a shot zombie dies; with only one, the turret might fire
    // once and the minimum of two shots below would not be met.
    StillZombie({-1, 0, 1.5f});
    StillZombie({1, 0, 1.5f});
    StillZombie({0, 0, 2.5f});
    level.game.Step(240);
    size_t shoots = 0;
    // The comparison yields 0 or 1, so the sum counts the Shoot triggers among all animation
    // events of this gunner.
    for (const auto& e : EventsWhere(level.game, "anim", "id", gunner)) shoots += e["param"] == "Shoot";
    EXPECT_GE(TurretEvents(level.game, turret, "shoot").size(), 2u);
    // Equality rules out both a shot without its animation and an animation played twice or
    // without a shot.
    EXPECT_EQ(shoots, TurretEvents(level.game, turret, "shoot").size());
    EXPECT_EQ(turret.GetComponent<GunnerAnimator>()->TurretComponent(), &turret);
}

struct SkullCase {
    const char* name;
    const char* human;
    bool skullSet;
    // The number of skull icons expected, which is also 0 for a human that is not a gunner
    // although the template is set.
    size_t skulls;
};

class SkullIconTest : public ::testing::TestWithParam<SkullCase> {};

TEST_P(SkullIconTest, AGunnerTurnsWithASkullBesideItsInfectionIcon) {
    const SkullCase& c = GetParam();
    GameHarness::Options o = FixtureGame("Turrets");
    // The setting has to be replaced in the options before the harness is built from them, so the
    // game starts with a null skull icon.
    if (!c.skullSet)
        o.replacedFiles["Settings/GameSettings.json"] =
            EditedSourceResource("Settings/GameSettings.json", R"("skullIcon": "templates/hud/SkullIcon")", R"("skullIcon": null)");
    GameHarness game(o);
    game.Step();
    // Read before the turn, because the human may no longer be there to ask afterwards.
    const Vec3 at = HumanNamed(c.human).GetTransform().Position();
    HumanNamed(c.human).TurnToZombie();
    const std::vector<nlohmann::json> infections = EventsWhere(game, "icon", "name", "infection");
    const std::vector<nlohmann::json> skulls = EventsWhere(game, "icon", "name", "skull");
    // The infection icon is expected once in every case, with or without a skull, and the lines
    // below index into this list.
    ASSERT_EQ(infections.size(), 1u);
    ASSERT_EQ(skulls.size(), c.skulls);
    // With no skull expected this loop has nothing to check; the count above is then the whole
    // test.
    for (const auto& icon : skulls) EXPECT_EQ(icon["position"], infections[0]["position"]);
    EXPECT_NEAR(infections[0]["position"][0].get<float>(), at.x, 1e-4f);
    EXPECT_TRUE(game.HookErrors().empty());
}

// Only the gunner with the template set gets a skull. The other two cases each take away one
// condition: the template, or being a gunner.
INSTANTIATE_TEST_SUITE_P(Humans, SkullIconTest,
                         ::testing::Values(SkullCase{"Gunner", "Gunner", true, 1}, SkullCase{"GunnerWithoutSkull", "Gunner", false, 0},
                                           SkullCase{"PlainHuman", "HumanA", true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GunnerTest, PushedByPassersByTheGunnerKeepsTheTurretsRotation) {
    TurretsLevel level;
    Transform& gunner = LevelObject("Gunner").GetTransform();
    const Vec3 stood = gunner.Position();
    const Quat facing = gunner.Rotation();
    // Bodies without a zombie's collider: the turret does not look at them, so only pushes act.
    // One stands where the gunner stands, the other runs through it.
    for (float x : {0.1f, -0.05f}) {
        NavAgent& passer = CreateObject("Passer").AddComponent<NavAgent>();
        passer.radius = 0.5f;
        passer.speed = 3;
        // The passer at x = 0.1 starts level with the gunner, overlapping it. The one at x = -0.05
        // starts 2 m behind and has 5 m to its goal, about 1.7 s at speed 3, which fits in the 120
        // frames below.
        passer.GetTransform().SetPosition(stood + Vec3{x, 0, x > 0 ? 0.0f : -2.0f});
        level.game.Step();
        passer.SetDestination(stood + Vec3{x, 0, 3});
    }
    float pushed = 0;
    for (int i = 0; i < 120; ++i) {
        level.game.Step();
        // The largest distance is kept, since the gunner could be pushed back towards its place
        // before the loop ends.
        pushed = std::max(pushed, (gunner.Position() - stood).Length());
        // Checked in every frame and exactly, so a rotation that is disturbed and then restored is
        // caught too. The assertion stops at the first frame that differs.
        ASSERT_EQ(gunner.Rotation(), facing) << "frame " << i;
    }
    // Without a real push the rotation check would pass for no reason, so the test insists on more
    // than 5 cm of movement.
    EXPECT_GT(pushed, 0.05f) << "the passers-by did push the gunner";
    // The turret's own position is the one recorded at the start with its height set to 0, so
    // moving the gunner does not shift its range.
    EXPECT_EQ(GunnersTurret().SelfPosition(), (Vec3{stood.x, 0, stood.z})) << "the turret still measures from where it stood";
}

TEST(GunnerTest, AGunnerWithoutItsTurretIsADataErrorNamingTheField) {
    GameHarness::Options o = FixtureGame("Turrets");
    // The text cut out begins with the comma before the field, so what remains is still valid JSON
    // and the error comes from the missing field, not from parsing.
    o.replacedFiles["templates/units/Gunner.json"] = EditedSourceResource(
        "templates/units/Gunner.json", R"(,
     "turretComponent": {"object": ".", "component": "Orvekin.Gameplay.Turret"})", "");
    GameHarness game(o);
    game.Step();
    // One error exactly: the missing field is reported once and causes no follow-up failure in the
    // same frame.
    ASSERT_EQ(game.HookErrors().size(), 1u);
    const auto& error = game.HookErrors()[0];
    EXPECT_EQ(error.kind, ErrorKind::Data);
    EXPECT_NE(error.message.find("Turrets/Units/Gunner"), std::string::npos) << error.message;
    EXPECT_NE(error.message.find("field 'turretComponent' is not set"), std::string::npos) << error.message;
}

// --- the fixture ---------------------------------------------------------------------------------

TEST(TurretsFixtureTest, TurretsTargetShootAndKillThenBreakAfterTheWin) {
    TurretsLevel level;
    GameHarness& game = level.game;
    for (const char* name : {"TurretWest", "TurretEast"}) {
        Turret& turret = TurretNamed(name);
        // These two are assertions because the next lines take the first element of the shoot
        // list.
        ASSERT_EQ(TurretEvents(game, turret, "target").size(), 1u) << name;
        ASSERT_EQ(TurretEvents(game, turret, "shoot").size(), 1u) << name;
        const nlohmann::json victim = TurretEvents(game, turret, "shoot")[0]["target"];
        // Two events per victim also show that the turrets chose different zombies. Had both fired
        // at the same one, its id would appear in the events of two bolts.
        EXPECT_EQ(EventsWhere(game, "projectile", "target", victim).size(), 2u) << name << ": spawn and hit";
        EXPECT_EQ(EventsWhere(game, "unit", "id", victim).back()["event"], "die") << name;
    }
    // Writes a snapshot of the world into the event log. The last world event is then the current
    // one, which is why back() is used here and after the win.
    game.App().GetService<EventLog>().EmitWorld();
    const nlohmann::json world = game.Events("world").back();
    // The gunner's turret is listed with the two placed ones.
    ASSERT_EQ(world["turrets"].size(), 3u);
    for (const auto& t : world["turrets"]) {
        EXPECT_TRUE(t["target"].is_string() || t["target"].is_null());
        EXPECT_TRUE(t["cooldown"].is_number()) << t;
        EXPECT_FALSE(t["broken"].get<bool>());
        EXPECT_EQ(t["position"].size(), 3u);
    }
    EXPECT_EQ(world["turrets"][0]["name"], TurretNamed("TurretWest").GetObject().Path());
    TurnEveryHuman();
    // One frame passes before the second snapshot, so that the gunner turned above is gone from
    // the list.
    game.Step();
    EXPECT_EQ(EventsWhere(game, "turret", "event", "broken").size(), 2u);
    game.App().GetService<EventLog>().EmitWorld();
    const nlohmann::json after = game.Events("world").back();
    ASSERT_EQ(after["turrets"].size(), 2u) << "the gunner went with its human";
    for (const auto& t : after["turrets"]) EXPECT_TRUE(t["broken"].get<bool>());
}

// --- teardown ------------------------------------------------------------------------------------

class Remover : public Component {
public:
    // Held as Refs because a bolt may hit and vanish in the frame between being listed and being
    // removed; such an entry is then empty and skipped.
    std::vector<Ref<Object>> inRoutine;
    Routine RemoveNextFrame() {
        co_await NextFrame();
        for (Ref<Object>& o : inRoutine)
            if (o) DestroyNow(*o);
    }
};

TEST(TurretTeardownTest, BoltsTurretsAndZombiesDestroyedFromTweensRoutinesAndHandlersLeaveNothingBehind) {
    GameHarness game(TurretGame());
    game.Step();
    // A turret whose own shot handler destroys it at once, inside the raise.
    Turret& selfDestroying = PlaceTurret({-8, 0, -8}, 0, {{"fireRate", 4}});
    // The parent is taken so that the whole placed turret goes, not just the child that carries
    // the component.
    Ref<Object> selfObject(&*selfDestroying.GetObject().Parent());
    // The Ref is captured by value, so the handler can test it on its own. The destruction takes
    // down the owner of the signal while that signal is still calling its handlers.
    selfDestroying.OnShoot.Subscribe([selfObject] {
        if (selfObject) DestroyNow(*selfObject);
    });
    // A turret destroyed while its recoil runs, and one whose zombie a tween destroys mid-flight.
    Turret& recoiling = PlaceTurret({8, 0, -8}, 0, {{"fireRate", 4}, {"recoilDuration", 1}});
    // A rate of 0 gives this turret a single shot. Its zombie stands 6 m away and the other two
    // about 9.4 m, beyond the range of 7, so each turret has only its own target.
    Turret& tweened = PlaceTurret({0, 0, -8}, 0, {{"fireRate", 0}});
    StillZombie({-8, 0, -3});
    StillZombie({8, 0, -3});
    Ref<Zombie> tweenVictim(&StillZombie({0, 0, -2}));
    Ref<Turret> recoilingRef(&recoiling), tweenedRef(&tweened);
    for (int i = 0; i < 10; ++i) game.Step();
    ASSERT_FALSE(selfObject) << "destroyed by its own shot";
    // Both halves matter: the turret must still exist and must have fired, otherwise there would
    // be no running recoil to interrupt.
    ASSERT_TRUE(recoilingRef && !TurretEvents(game, recoiling, "shoot").empty());
    DestroyNow(*recoiling.GetObject().Parent());
    // The tween animates nothing; only its completion counts. At 0.02 s it outlasts one frame of
    // about 0.017 s, so the zombie is destroyed from within the tween update of a later frame.
    Tween::To<float>([] { return 0.0f; }, [](float) {}, 1.0f, 0.02f).OnComplete([tweenVictim] {
        if (tweenVictim) DestroyNow(tweenVictim->GetObject());
    });
    // A routine that removes a bolt in flight.
    Remover& remover = CreateObject("Remover").AddComponent<Remover>();
    // Takes whatever bolts are flying at this moment; the routine removes them one frame later.
    for (Projectile* bolt : Bolts()) remover.inRoutine.push_back(Ref<Object>(&bolt->GetObject()));
    remover.StartRoutine(remover.RemoveNextFrame());
    game.Step(60);
    EXPECT_FALSE(tweenVictim);
    EXPECT_TRUE(Bolts().empty());
    // Losing its target and its bolt must not take the turret along.
    EXPECT_TRUE(tweenedRef);
    game.Reload();  // bolts and turrets in the middle of the round go with the scene
    // A few frames after the reload give leftover callbacks of the old scene the chance to run and
    // show up as hook errors.
    game.Step(3);
    EXPECT_TRUE(game.HookErrors().empty());
}

TEST(TurretTeardownTest, ABoltThatKillsTheLastZombieLosesTheRoundAndStopsEveryTurretFromInsideItsFlight) {
    Arena arena = TurretArena();
    // With no charge left, the death of the only zombie loses the round at once.
    arena.charges = 0;
    GameHarness game(TurretGame(arena));
    game.Step();
    Turret& a = PlaceTurret({-6, 0, -6}, 0);
    // This one stands 13 m from the zombie, beyond its range, so it is stopped by the loss without
    // having taken part in the fight.
    Turret& b = PlaceTurret({6, 0, -6}, 0);
    StillZombie({-6, 0, -1});
    game.Step(60);
    EXPECT_EQ(GameState::Instance()->State(), RoundState::Failed);
    EXPECT_FALSE(a.IsEnabled());
    EXPECT_FALSE(b.IsEnabled());
    EXPECT_TRUE(game.HookErrors().empty());
}

}  // namespace
