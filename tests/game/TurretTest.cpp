// Turrets: which zombie they pick (the nearest they can see, measured flat from where they stood
// at start), how they fire (cooldown on scaled time, the 5° rule, the recoil and the flash), and
// what their bolts do (home in, kill, vanish when their zombie is gone, never kill twice).
#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/ParticleSystem.h"
#include "game/gameplay/Projectile.h"
#include "game/gameplay/UnitRecords.h"
#include "tests/game/RoundFixtures.h"
#include "tests/game/TurretFixtures.h"

using namespace Engine;
using namespace TestSupport;
using Orvekin::Gameplay::ObjectId;
using Orvekin::Gameplay::Projectile;
using Orvekin::Gameplay::Turret;
using Orvekin::Gameplay::Zombie;

namespace {

// In these tests a block on this layer hides a zombie from a turret, while one on the default
// layer does not.
constexpr int kWallsLayer = 7;
constexpr int kDefaultLayer = 0;

/// A box collider on `layer` centred at `center`.
Object& Block(Vec3 center, Vec3 size, int layer) {
    Object& block = CreateObject("Block");
    block.SetLayer(layer);
    block.GetTransform().SetPosition(center);
    // The size belongs to the collider and the transform is left unscaled, so the numbers passed
    // in are metres.
    block.AddComponent<BoxCollider>().size = size;
    return block;
}

/// The frames of the turret's shots.
std::vector<int> ShotFrames(const GameHarness& game, const Turret& turret) {
    // One entry per logged shot, in the order of the log. Several tests use only the length of the
    // list as a shot counter.
    std::vector<int> frames;
    for (const auto& e : TurretEvents(game, turret, "shoot")) frames.push_back(e["frame"]);
    return frames;
}

// --- target choice -------------------------------------------------------------------------------

struct NearestCase {
    const char* name;
    // Heights above the ground. They change the distance in space but not the flat one, which is
    // what should decide.
    float nearHeight, farHeight;
    bool farFirst;  // the far zombie is created (and found by the overlap) first
};

class NearestTargetTest : public ::testing::TestWithParam<NearestCase> {};

TEST_P(NearestTargetTest, TheZombieAtThreeIsChosenOverTheOneAtFourWhateverTheirHeights) {
    const NearestCase& c = GetParam();
    GameHarness game(TurretGame());
    game.Step();
    // Walls are ignored so that sight plays no part and distance alone picks the target.
    Turret& turret = PlaceTurret({-6, 0, -6}, 0, {{"ignoreWalls", true}});
    // Seen from the turret the near zombie is 3 m east and the far one 4 m north. Raised by 3 m,
    // the near one is about 4.24 m away in space, so a turret measuring in three dimensions would
    // wrongly prefer the far one.
    auto place = [&](bool near) { return &StillZombie({near ? -3.0f : -6.0f, near ? c.nearHeight : c.farHeight, near ? -6.0f : -2.0f}); };
    // The creation order is varied so that taking simply the first zombie found cannot pass in
    // every case.
    Zombie* far = c.farFirst ? place(false) : nullptr;
    Zombie* near = place(true);
    if (!far) far = place(false);
    game.Step();
    ASSERT_EQ(turret.Target(), near);
    // A single target event shows that the near zombie was picked directly, not after a first
    // choice of the other.
    EXPECT_EQ(TurretEvents(game, turret, "target").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Heights, NearestTargetTest,
                         ::testing::Values(NearestCase{"Level", 0, 0, false}, NearestCase{"NearOneHigh", 3, 0, true},
                                           NearestCase{"FarOneHigh", 0, 3, true}, NearestCase{"FarOneLow", 0, -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TurretTargetTest, ATrackedZombieOutOfRangeStaysTheTargetAndIsFiredAtWhileVisible) {
    GameHarness game(TurretGame());
    game.Step();
    // With this projectile the zombie outlives the shots, so the turret can keep firing at it. A
    // rate of 4 means a shot about every 15 frames.
    Turret& turret = PlaceTurret({-6, 0, -6}, 0, {{"projectilePrefab", kStillBolt}, {"fireRate", 4}});
    Zombie& zombie = StillZombie({-6, 0, -1});
    game.Step(30);
    ASSERT_EQ(turret.Target(), &zombie);
    zombie.GetTransform().SetPosition({-6, 0, 9});  // 15 m away; the range is 7
    // Only shots after the move count. In 60 frames about four are due, and asking for three
    // leaves room for turning and rounding.
    const size_t before = ShotFrames(game, turret).size();
    game.Step(60);
    EXPECT_EQ(turret.Target(), &zombie);
    EXPECT_GE(ShotFrames(game, turret).size(), before + 3);
    // Still one event in total: the zombie was kept, not dropped and picked afresh.
    EXPECT_EQ(TurretEvents(game, turret, "target").size(), 1u);
}

struct SightCase {
    const char* name;
    int blockLayer;
    bool ignoreWalls;
    // Whether the zombie behind the block is still expected as the target.
    bool nearChosen;
};

class SightTest : public ::testing::TestWithParam<SightCase> {};

// The near zombie stands behind a block on the line from the muzzle to 1.5 m above it; the far one
// is in the open.
TEST_P(SightTest, OnlyABlockOnTheObstacleLayersHidesAZombie) {
    const SightCase& c = GetParam();
    GameHarness game(TurretGame());
    game.Step();
    Turret& turret = PlaceTurret({-6, 0, -6}, 0, {{"ignoreWalls", c.ignoreWalls}});
    // This zombie is 4 m away and the other 5 m, so the far one can only win when the near one
    // counts as hidden.
    Zombie& near = StillZombie({-6, 0, -2});
    Zombie& far = StillZombie({-1, 0, -6});
    // Across the sight line only: 1.2 m (muzzle) to 1.5 m high, between z = -3.6 and -3.
    Block({-6, 1.4f, -3.3f}, {1, 0.4f, 0.2f}, c.blockLayer);
    game.Step();
    EXPECT_EQ(turret.Target(), c.nearChosen ? &near : &far);
}

// A block hides only when it is on the walls layer and the turret does not ignore walls; the other
// two cases each change one of these conditions.
INSTANTIATE_TEST_SUITE_P(Blocks, SightTest,
                         ::testing::Values(SightCase{"WallsLayer", kWallsLayer, false, false},
                                           SightCase{"WallsLayerIgnored", kWallsLayer, true, true},
                                           SightCase{"AnotherLayer", kDefaultLayer, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TurretTargetTest, WithNobodyVisibleTheOldTargetIsKeptAndTheSearchRunsAgain) {
    GameHarness game(TurretGame());
    game.Step();
    Turret& turret = PlaceTurret({-6, 0, -6});
    Zombie& zombie = StillZombie({-6, 0, -2});
    game.Step();
    // The wall goes up after this single frame, before the first shot. That is why the empty shot
    // list further down can be checked for the whole game.
    ASSERT_EQ(turret.Target(), &zombie);
    Object& wall = Block({-6, 1, -3.3f}, {2, 2, 0.2f}, kWallsLayer);
    // Taken with the wall already in place, so any turn found later was made towards a hidden
    // zombie.
    const Quat facing = turret.GetTransform().Rotation();
    game.Step(20);
    EXPECT_EQ(turret.Target(), &zombie) << "kept, though hidden";
    EXPECT_EQ(turret.GetTransform().Rotation(), facing) << "a hidden target is not tracked";
    EXPECT_TRUE(ShotFrames(game, turret).empty());
    DestroyNow(wall);
    // A second is enough for the turret to see the zombie again, finish its turn and fire.
    game.Step(60);
    EXPECT_FALSE(ShotFrames(game, turret).empty()) << "seen again, it is fired at";
}

// --- firing --------------------------------------------------------------------------------------

struct RateCase {
    const char* name;
    float timeScale;
    // The gap in real frames. At rate 2 the cooldown is 0.5 s of game time: 30 frames at normal
    // speed, 15 when time runs twice as fast.
    int framesApart;  // at 60 frames a second
};

class FireRateTest : public ::testing::TestWithParam<RateCase> {};

TEST_P(FireRateTest, TwoShotsASecondAreHalfASecondOfGameTimeApart) {
    const RateCase& c = GetParam();
    GameHarness game(TurretGame());
    game.Step();
    Turret& turret = PlaceTurret({-6, 0, -6}, 0, {{"projectilePrefab", kStillBolt}, {"fireRate", 2}});
    StillZombie({-6, 0, -1});
    // The scale changes game time only. The harness still steps the same number of frames, so the
    // shots move closer together when counted in frames.
    Time::SetScale(c.timeScale);
    game.Step(200);
    std::vector<int> frames = ShotFrames(game, turret);
    // With gaps of up to 31 frames, 200 frames hold at least five shots even after some frames
    // spent on aiming.
    ASSERT_GE(frames.size(), 5u);
    for (size_t i = 1; i < frames.size(); ++i) {
        // The lower bound forbids an early shot. The upper one allows a single extra frame, for a
        // cooldown that rounding leaves a trace above zero at the frame where it should end.
        EXPECT_GE(frames[i] - frames[i - 1], c.framesApart) << "shot " << i;
        EXPECT_LE(frames[i] - frames[i - 1], c.framesApart + 1) << "shot " << i << ": fired as soon as it cooled down";
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, FireRateTest,
                         ::testing::Values(RateCase{"NormalSpeed", 1, 30}, RateCase{"DoubleSpeed", 2, 15}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TurretFiringTest, StartingThirtyDegreesOffItFiresInTheFirstFrameWithinFiveDegrees) {
    GameHarness game(TurretGame());
    game.Step();
    // The zombie due north; the turret faces 30° east of it.
    Turret& turret = PlaceTurret({-6, 0, -6}, 30, {{"projectilePrefab", kStillBolt}});
    Zombie& zombie = StillZombie({-6, 0, -1});
    // This frame only has to choose the target; the loop below then follows the turn frame by
    // frame.
    game.Step();
    ASSERT_EQ(turret.Target(), &zombie);
    int frame = 0;
    // The limit of 60 frames ends the loop if the turret never comes to bear, and the final shot
    // count then fails the test.
    while (ShotFrames(game, turret).empty() && frame < 60) {
        // The angle the previous frame ended with. It is needed afterwards to prove that the shot
        // did not come a frame late.
        const float before = AngleToTarget(turret);
        game.Step();
        ++frame;
        if (ShotFrames(game, turret).empty()) {
            // A frame that ends without a shot must still be outside the limit, so waiting while
            // already aimed is an error.
            EXPECT_GT(AngleToTarget(turret), Turret::kFireAngle) << "frame " << frame << ": not fired within 5°";
        } else {
            EXPECT_LE(AngleToTarget(turret), Turret::kFireAngle);
            EXPECT_GT(before, Turret::kFireAngle) << "it fired in the first frame that ended within 5°";
        }
    }
    EXPECT_GT(frame, 1) << "it had to turn first";
    // The loop ends in the frame of the first shot, so more than one here would mean two shots in
    // the same frame.
    EXPECT_EQ(ShotFrames(game, turret).size(), 1u);
}

TEST(TurretFiringTest, ARateOfZeroFiresOnceThenNeverAgain) {
    GameHarness game(TurretGame());
    game.Step();
    Turret& turret = PlaceTurret({-6, 0, -6}, 0, {{"projectilePrefab", kStillBolt}, {"fireRate", 0}});
    StillZombie({-6, 0, -1});
    game.Step(300);
    EXPECT_EQ(ShotFrames(game, turret).size(), 1u);
    // At rate 0 the cooldown after a shot is infinite, and no amount of elapsed time uses it up.
    // The first shot is free because no cooldown has started yet.
    EXPECT_TRUE(std::isinf(turret.Cooldown()));
    EXPECT_TRUE(game.HookErrors().empty());
}

TEST(TurretFiringTest, AnInterruptedRecoilEndsAtOnceAndTheNextStartsFromRest) {
    GameHarness game(TurretGame());
    game.Step();
    // Shots every 0.2 s; each half of the recoil takes 0.3 s.
    Turret& turret = PlaceTurret({-6, 0, -6}, 0,
                                 {{"projectilePrefab", kStillBolt}, {"fireRate", 5}, {"recoilDuration", 0.3}, {"recoilOffset", -0.6}});
    StillZombie({-6, 0, -1});
    Transform& barrel = turret.GetObject().FindChild("Intact/Barrel")->GetTransform();
    // Read before any frame is stepped, so no recoil has moved the barrel yet.
    const float rest = barrel.LocalPosition().z;
    // The offset of -0.6 spread over 0.3 s at 60 frames a second gives about -0.033 per frame.
    const float perFrame = -0.6f / 0.3f / 60.0f;  // the kick is linear
    std::vector<int> shots;
    for (int frame = 0; frame < 120 && shots.size() < 3; ++frame) {
        game.Step();
        std::vector<int> now = ShotFrames(game, turret);
        // Frames without a new shot are skipped; the position is only compared in the frame where
        // a recoil begins.
        if (now.size() == shots.size()) continue;
        shots = now;
        // The shot's frame already advanced the new recoil by one frame, from the rest position.
        EXPECT_NEAR(barrel.LocalPosition().z, rest + perFrame, 1e-4f) << "shot " << shots.size();
    }
    ASSERT_EQ(shots.size(), 3u);
    // A whole recoil lasts twice 0.3 s, which is 36 frames. A gap below that proves that the
    // recoil really was interrupted.
    EXPECT_LT(shots[1] - shots[0], 36) << "the second shot came before the first recoil's end";
    // Disabling the turret prevents further shots, while the last recoil still runs to its end
    // within the 60 frames.
    turret.SetEnabled(false);
    game.Step(60);
    EXPECT_NEAR(barrel.LocalPosition().z, rest, 1e-4f) << "the barrel is back at rest after its last shot";
}

struct PartsCase {
    const char* name;
    bool withBarrel, withFlash;
};

class MissingPartsTest : public ::testing::TestWithParam<PartsCase> {};

TEST_P(MissingPartsTest, WithoutABarrelOrAFlashThoseStepsAreSkipped) {
    const PartsCase& c = GetParam();
    GameHarness game(TurretGame());
    game.Step();
    nlohmann::json fields = {{"projectilePrefab", kStillBolt}, {"fireRate", 3}};
    // The field is explicitly set to null, so the turret has no barrel to move although the object
    // itself stays in the hierarchy.
    if (!c.withBarrel) fields["muzzleRoot"] = nullptr;
    if (!c.withFlash) fields["shotVFX"] = nullptr;
    Turret& turret = PlaceTurret({-6, 0, -6}, 0, fields);
    StillZombie({-6, 0, -1});
    // Barrel and flash are looked up in the hierarchy, not through the turret's fields, so the
    // test can watch them even when the turret does not know them.
    Transform& barrel = turret.GetObject().FindChild("Intact/Barrel")->GetTransform();
    ParticleSystem& flash = *turret.GetObject().FindChild("Intact/Barrel/Muzzle/Flash")->GetComponent<ParticleSystem>();
    const Vec3 rest = barrel.LocalPosition();
    game.Step(30);
    // Otherwise that first burst could still be alive at the next shot and pass for a flash in the
    // cases that expect none.
    flash.Stop(true);  // the flash played when the turret was placed
    bool moved = false;
    // The shot count starts from those already fired during the 30 frames above, so only new shots
    // trigger the check.
    for (size_t shots = ShotFrames(game, turret).size(), frames = 0; frames < 60; ++frames) {
        game.Step();
        // Sticky: one frame away from rest is enough, since the barrel may be back in place when
        // the loop ends.
        moved = moved || barrel.LocalPosition() != rest;
        if (ShotFrames(game, turret).size() == shots) continue;
        ++shots;
        EXPECT_EQ(flash.IsAlive(), c.withFlash) << "in the frame of shot " << shots;
    }
    EXPECT_GE(ShotFrames(game, turret).size(), 2u);
    // This works in both directions: with a barrel some movement must be seen, without one there
    // must be none in any frame.
    EXPECT_EQ(moved, c.withBarrel);
    EXPECT_TRUE(game.HookErrors().empty());
}

INSTANTIATE_TEST_SUITE_P(Parts, MissingPartsTest,
                         ::testing::Values(PartsCase{"Both", true, true}, PartsCase{"NoBarrel", false, true},
                                           PartsCase{"NoFlash", true, false}, PartsCase{"Neither", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TurretFiringTest, AZombieStraightBelowLeavesTheRotationAsItIsAndIsShot) {
    GameHarness game(TurretGame());
    game.Step();
    Turret& turret = PlaceTurret({-6, 0, -6}, 40, {{"projectilePrefab", kStillBolt}, {"ignoreWalls", true}});
    game.Step();
    // Recorded before the zombie exists, so the turret has had nothing to turn to.
    const Quat facing = turret.GetTransform().Rotation();
    // Same x and z as the turret, only 3 m lower: the flat distance is 0 and the flat direction
    // has no length.
    StillZombie({-6, -3, -6});
    game.Step(10);
    const Quat now = turret.GetTransform().Rotation();
    EXPECT_EQ(now, facing);
    // Normalising a vector of zero length can divide 0 by 0, and a rotation built from that would
    // hold NaN in its components.
    EXPECT_FALSE(std::isnan(now.x) || std::isnan(now.y) || std::isnan(now.z) || std::isnan(now.w));
    EXPECT_EQ(ShotFrames(game, turret).size(), 1u) << "no direction to turn to counts as aimed";
}

// --- projectiles ---------------------------------------------------------------------------------

TEST(ProjectileTest, ABoltHomesInOnARunningZombieAndKillsItOnArrival) {
    GameHarness game(TurretGame());
    game.Step();
    // Rate 0 gives exactly one bolt, so every projectile event in the log belongs to it.
    Turret& turret = PlaceTurret({-6, 0, -6}, 0, {{"fireRate", 0}});
    Ref<Zombie> zombie(&StillZombie({-6, 0, 0}));
    for (int i = 0; i < 10 && ShotFrames(game, turret).empty(); ++i) game.Step();
    std::vector<Projectile*> bolts = Bolts();
    ASSERT_EQ(bolts.size(), 1u);
    Ref<Projectile> bolt(bolts[0]);
    // The distance the bolt has to cover in each frame, as a velocity per second divided by 60
    // frames.
    const float step = bolt->Velocity() / 60.0f;
    int frames = 0;
    // The zombie is tested first, so frames only counts while it lives. If the limit of 120 ends
    // the loop instead, the check below it fails.
    while (zombie && zombie->IsActive() && frames++ < 120) {
        // The zombie runs east at 3 m/s; the bolt turns after it every frame.
        Transform& body = zombie->GetTransform();
        body.SetPosition(body.Position() + Vec3{0.05f, 0, 0});
        // The aim point is computed after the zombie has moved and before the step, because the
        // bolt steers to where its target is in that frame, not to where it was at the shot.
        const Vec3 aim = body.Position() + Vec3{0, Projectile::kAimHeight, 0};
        const Vec3 from = bolt->GetTransform().Position();
        game.Step();
        // The frame of the arrival is left out: the last stretch may be shorter than a full step,
        // and the zombie is already gone.
        if (!zombie || !zombie->IsActive()) break;
        const Vec3 to = bolt->GetTransform().Position();
        EXPECT_NEAR((to - from).Length(), step, 1e-4f);
        // The dot product of two unit vectors is 1 only when they point the same way, so this
        // compares the direction flown with the direction to the aim point.
        EXPECT_NEAR(Dot((to - from).Normalized(), (aim - from).Normalized()), 1.0f, 1e-5f) << "straight at the zombie's chest";
    }
    EXPECT_LT(frames, 120);
    EXPECT_FALSE(zombie) << "the explosion death removed it";
    EXPECT_EQ(EventsWhere(game, "projectile", "event", "hit").size(), 1u);
    EXPECT_EQ(EventsWhere(game, "unit", "event", "die").size(), 1u);
    // The bolt is checked one frame after the hit, not in the frame of the hit itself.
    game.Step();
    EXPECT_FALSE(bolt) << "gone with its hit";
}

TEST(ProjectileTest, ABoltWhoseZombieExplodedGoesTheNextFrameWithoutEffect) {
    GameHarness game(TurretGame());
    game.Step();
    Turret& turret = PlaceTurret({-6, 0, -6}, 0, {{"fireRate", 0}});
    Zombie& zombie = StillZombie({-6, 0, 0.5f});
    // About 6.8 m from the turret against 6.5 m for the target: in range but not chosen. It stands
    // 2 m beside the target, so it would show if the bolt looked for another victim.
    Zombie& bystander = StillZombie({-4, 0, 0.5f});
    for (int i = 0; i < 10 && ShotFrames(game, turret).empty(); ++i) game.Step();
    // A few more frames put the bolt well on its way without letting it arrive.
    game.Step(5);
    ASSERT_EQ(ShotFrames(game, turret).size(), 1u);
    Ref<Projectile> bolt(Bolts().at(0));
    DestroyNow(zombie.GetObject());  // blown up by something else
    game.Step();
    EXPECT_FALSE(bolt);
    // The log tells this end apart from a hit: the bolt reports itself lost, and no hit may
    // appear.
    EXPECT_EQ(EventsWhere(game, "projectile", "event", "lost").size(), 1u);
    EXPECT_TRUE(EventsWhere(game, "projectile", "event", "hit").empty());
    EXPECT_TRUE(bystander.IsActive());
}

TEST(ProjectileTest, ABoltArrivingAtADeadBodyCausesNoSecondDeath) {
    Arena arena = TurretArena();
    // With this death and no decay the body stays in the scene, so the bolt still has something to
    // fly to after the zombie has died.
    arena.zombieSettings.merge_patch({{"deathType", "Animation"}, {"decay", false}});
    GameHarness game(TurretGame(arena));
    game.Step();
    Turret& turret = PlaceTurret({-6, 0, -6}, 0, {{"fireRate", 0}});
    // Exactly 7 m from the turret, the limit of its range, which gives the bolt a long flight for
    // the death to fall into.
    Zombie& zombie = StillZombie({-6, 0, 1});
    game.Step(20);
    ASSERT_EQ(ShotFrames(game, turret).size(), 1u);
    zombie.Die();  // its lifespan ran out while the bolt was on its way
    game.Step(60);
    EXPECT_EQ(EventsWhere(game, "projectile", "event", "hit").size(), 1u) << "the bolt reached the body";
    // The direct call to Die accounts for this one event. The bolt's hit on the body is logged as
    // a hit but must add no death.
    EXPECT_EQ(EventsWhere(game, "unit", "event", "die").size(), 1u);
    // The icon is counted separately, since a second one would be visible to the player even if
    // the unit's own event stayed single.
    EXPECT_EQ(EventsWhere(game, "icon", "name", "zombie_die").size(), 1u);
    EXPECT_TRUE(Bolts().empty());
}

}  // namespace
