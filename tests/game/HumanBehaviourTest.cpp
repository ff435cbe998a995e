// Human behaviour on an open walled field (levels/fixtures/Field, one human at the centre):
// noticing zombies and the range that grows after a first flight, flight destinations renewed
// every half second, the turns past walls, the zombies' centre, wandering and standing, humans
// that can not run, and humans removed while they wander or flee. The zombies are stand-ins: a
// small sphere collider on the zombies layer, which is all a human looks for.
#include <bit>
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/core/Object.h"
#include "engine/nav/NavObstacle.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "game/gameplay/HumanBehaviour.h"
#include "game/gameplay/UnitRecords.h"
#include "game/settings/GameSettings.h"
#include "tests/game/RoundFixtures.h"

using namespace Engine;
using namespace TestSupport;
using Orvekin::Gameplay::Human;
using Orvekin::Gameplay::HumanBehaviour;

namespace {

constexpr float kStandInRadius = 0.05f;

/// The Field level with `human` merged into the game's human tuning (before any human starts).
struct Field {
    // The defaults switch wandering off, so a runner moves only to flee unless a test asks for
    // more. `update` replaces whole top-level keys: a test that passes only `fleeSpeed` keeps the
    // other three defaults, and a list such as `wanderingCooldown` is taken as a whole.
    explicit Field(const nlohmann::json& human = nlohmann::json::object(), GameHarness::Options options = FixtureGame("Field")) : game(options) {
        nlohmann::json tuning = {{"wanderingRange", 0}, {"zombieDetectRange", 4}, {"wanderingSpeed", 1.2}, {"fleeSpeed", 2.8}};
        tuning.update(human);
        game.App().GetService<AssetCache>().SetField("Settings/GameSettings", "humanSettings", tuning.dump());
    }
    // Looked up anew on each call, and `at` throws if no human is alive, so a missing runner is an
    // exception and not a read past the end.
    HumanBehaviour& Runner() const { return *LiveHumans().at(0)->GetComponent<HumanBehaviour>(); }
    Vec3 RunnerAt() const { return Runner().GetTransform().Position(); }
    NavAgent& Agent() const { return *Runner().GetComponent<NavAgent>(); }

    GameHarness game;
};

// Turns the layer mask into the index SetLayer wants: a mask of binary 1000 gives 3. It counts on
// a mask with one bit set; with several, the lowest one would be used.
int ZombiesLayer() { return std::countr_zero(Orvekin::Settings::GameSettings::Instance()->ZombiesLayer().bits); }

/// A zombie as a human sees it: a collider on the zombies layer.
Object& StandIn(Vec3 at) {
    Object& zombie = CreateObject("StandIn");
    zombie.SetLayer(ZombiesLayer());
    zombie.GetTransform().SetPosition(at);
    zombie.AddComponent<SphereCollider>().radius = kStandInRadius;
    return zombie;
}

/// A box on the walls layer standing on the floor; with `obstacle`, a NavObstacle makes it a wall.
Object& Block(Vec3 center, Vec3 size, bool obstacle, bool carve = true) {
    // The collider keeps its own default size, and the transform's scale stretches it. The callers
    // use a height of 1.6 with the centre at 0.8, which puts the underside on the floor at y = 0.
    Object& block = CreateObject("Block");
    block.SetLayer(7);  // "Walls"
    block.GetTransform().SetPosition(center);
    block.GetTransform().SetLocalScale(size);
    block.AddComponent<BoxCollider>();
    if (obstacle) block.AddComponent<NavObstacle>().carve = carve;
    return block;
}

// Destinations and positions lie on the navigation surface, slightly off y = 0, so comparisons in
// the plane drop the height first.
Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }

// Runs frames until the runner's fleeing flag is `fleeing` (at most `limit`); the frames it took.
int FramesUntilFleeing(Field& field, bool fleeing, Object& stalker, Vec3 offset, int limit = 60) {
    // The stalker is moved before each step, so the distance stays the same while the runner runs
    // off. Counting starts at 1, the number of steps taken, and -1 means the limit passed without
    // the wanted flag.
    for (int frame = 1; frame <= limit; ++frame) {
        stalker.GetTransform().SetPosition(field.RunnerAt() + offset);
        field.game.Step();
        if (field.Runner().IsFleeing() == fleeing) return frame;
    }
    return -1;
}

// Keeps `stalker` at `offset` from the runner for `frames` frames; false if the flag ever changed.
bool KeepsFleeing(Field& field, bool fleeing, Object& stalker, Vec3 offset, int frames) {
    // Stops at the first frame with the wrong flag, so a short flicker is caught even if the flag
    // is right again at the end.
    for (int i = 0; i < frames; ++i) {
        stalker.GetTransform().SetPosition(field.RunnerAt() + offset);
        field.game.Step();
        if (field.Runner().IsFleeing() != fleeing) return false;
    }
    return true;
}

Vec3 Behind(float distance) { return {0, 0, -(distance + kStandInRadius)}; }

// Walks one zombie through distances on both sides of the two ranges. The first sighting raises
// the range from 4 to 6, one and a half times, and it stays there, so the same zombie is judged
// differently before and after the first flight.
TEST(HumanBehaviourTest, FleesWithinATenthOfASecondAndStaysAlertAtOneAndAHalfTimesTheRange) {
    Field field;
    field.game.Step();
    EXPECT_FLOAT_EQ(field.Runner().CurrentZombiesDetectRange(), 4.0f);
    Object& stalker = StandIn(field.RunnerAt() + Behind(4.5f));
    // Sixty frames are a second, long enough for about ten detections, each of which must leave
    // the human calm.
    EXPECT_TRUE(KeepsFleeing(field, false, stalker, Behind(4.5f), 60)) << "a zombie 4.5 m away is not seen with a range of 4";

    // A detection every 0.1 s is one every 6 frames, so the flight has to start within that many.
    EXPECT_LE(FramesUntilFleeing(field, true, stalker, Behind(3.9f)), 6) << "a detection every 0.1 s";
    EXPECT_FLOAT_EQ(field.Runner().CurrentZombiesDetectRange(), 6.0f);
    // 5.9 m is outside the first range of 4 and inside the enlarged one of 6, so only the enlarged
    // range can explain a flight that goes on.
    EXPECT_TRUE(KeepsFleeing(field, true, stalker, Behind(5.9f), 90)) << "a zombie within 6 m keeps it fleeing";

    const int stopped = FramesUntilFleeing(field, false, stalker, Behind(6.2f));
    // A flight that does not end gives -1, which this lower bound rejects.
    EXPECT_GE(stopped, 1);
    EXPECT_LE(stopped, 6);
    EXPECT_FLOAT_EQ(field.Runner().CurrentZombiesDetectRange(), 6.0f) << "the range stays enlarged after the flight";
    EXPECT_TRUE(KeepsFleeing(field, false, stalker, Behind(6.2f), 30));

    // 5.5 m lies between the two ranges: before the first flight it would not have been noticed.
    EXPECT_LE(FramesUntilFleeing(field, true, stalker, Behind(5.5f)), 6) << "5.5 m is close enough once it has fled";

    std::vector<std::string> flights;
    for (const auto& e : field.game.Events("flee")) {
        EXPECT_EQ(e["id"], Orvekin::Gameplay::ObjectId(field.Runner().GetObject()));
        flights.push_back(e["event"]);
    }
    // One event for each change of the flag; the long stretches in between add none.
    EXPECT_EQ(flights, (std::vector<std::string>{"start", "stop", "start"}));
    EXPECT_TRUE(field.game.HookErrors().empty());
}

TEST(HumanBehaviourTest, AFleeingHumanTakesItsSpeedsFromTheTuningAndTheWorldShowsItFleeing) {
    // The speeds differ from Field's defaults, so a value left over from there would not pass.
    Field field({{"wanderingSpeed", 0.9}, {"fleeSpeed", 3.1}, {"acceleration", 7}, {"maxRotateSpeed", 250}});
    field.game.Step();
    EXPECT_FLOAT_EQ(field.Agent().acceleration, 7.0f);
    EXPECT_FLOAT_EQ(field.Agent().angularSpeed, 250.0f);
    auto fleeingInWorld = [&] {
        field.game.App().GetService<EventLog>().EmitWorld();
        return field.game.Events("world").back()["units"][0]["fleeing"].get<bool>();
    };
    EXPECT_FALSE(fleeingInWorld());
    Object& stalker = StandIn(field.RunnerAt() + Behind(2));
    ASSERT_GT(FramesUntilFleeing(field, true, stalker, Behind(2)), 0);
    EXPECT_FLOAT_EQ(field.Agent().speed, 3.1f);
    EXPECT_TRUE(fleeingInWorld());
    DestroyNow(stalker);
    // Seven frames cover a full detection interval of six and one more, whatever the phase of the
    // detections was when the zombie vanished.
    field.game.Step(7);
    EXPECT_FALSE(field.Runner().IsFleeing());
    EXPECT_FLOAT_EQ(field.Agent().speed, 0.9f);
    EXPECT_FALSE(fleeingInWorld());
}

// Notes the frames in which the agent's destination changes. As the runner moves on, the point
// ahead of it moves too, so each renewal shows up as a different destination.
TEST(HumanBehaviourTest, AFlightRenewsItsDestinationEveryHalfSecond) {
    Field field;
    field.game.Step();
    Object& stalker = StandIn(field.RunnerAt() + Behind(2));
    int started = -1;
    std::vector<int> renewals;
    Vec3 destination = field.Agent().Destination();
    for (int frame = 0; frame < 200; ++frame) {
        stalker.GetTransform().SetPosition(field.RunnerAt() + Behind(2));
        field.game.Step();
        // Only the first fleeing frame counts as the start; the flag stays set in the frames after
        // it.
        if (started < 0 && field.Runner().IsFleeing()) started = frame;
        if (field.Agent().Destination() != destination) {
            renewals.push_back(frame);
            destination = field.Agent().Destination();
        }
    }
    ASSERT_GE(started, 0);
    // After a start within the first few frames, 200 frames leave room for at least five renewals
    // 30 frames apart.
    ASSERT_GE(renewals.size(), 5u);
    EXPECT_LE(renewals[0] - started, 1) << "the first destination comes at the latest in the frame after the flight starts";
    // Half a second is 30 frames. The test asks for equality, so a timer that drifted by even one
    // frame would fail.
    for (size_t i = 1; i < renewals.size(); ++i) EXPECT_EQ(renewals[i] - renewals[i - 1], 30) << "renewal " << i;
    EXPECT_GT(field.RunnerAt().z, 6.0f) << "it ran away from the zombie behind it";
}

// The obstacles are built by a function because the case list exists before any game does, and
// objects can only be created inside a running one.
struct WallCase {
    const char* name;
    std::function<void()> build;  ///< what stands 3 m ahead of the runner (+z); the zombie is behind it
    Vec3 destination;             ///< where the first flight destination lies (height not compared)
};
void PrintTo(const WallCase& c, std::ostream* os) { *os << c.name; }

// Twenty directions 18° apart, turning +z towards +x; a 4 m wide wall 3 m ahead blocks 0, 18 and 36°.
Vec3 Turned(float degrees) { return Vec3{std::sin(degrees * 3.14159265f / 180), 0, std::cos(degrees * 3.14159265f / 180)} * 4.0f; }

class FleeWallTest : public ::testing::TestWithParam<WallCase> {};

// The runner stands at the origin and has not moved when the flight starts, so the first
// destination is the chosen direction times four metres.
TEST_P(FleeWallTest, TheFirstDestination) {
    Field field;
    // This step starts the human before anything is placed around it.
    field.game.Step();
    GetParam().build();
    field.game.Step(2);  // obstacles reach the surface
    StandIn({0, 0, -2});
    // The agent's destination is zero until something sets it, and wandering is off, so the first
    // other value is the flight's. Ten frames leave time for a detection and the flight step after
    // it.
    for (int i = 0; i < 10 && field.Agent().Destination() == Vec3{}; ++i) field.game.Step();
    ASSERT_TRUE(field.Runner().IsFleeing());
    const Vec3 got = Flat(field.Agent().Destination());
    EXPECT_NEAR(got.x, GetParam().destination.x, 0.05f);
    EXPECT_NEAR(got.z, GetParam().destination.z, 0.05f);
    EXPECT_TRUE(field.game.HookErrors().empty());
}

// The 4 m wall spans x from -2 to 2 with its front at z = 2.5. At 36° the way crosses that front
// at x = 1.82 and hits; at 54° it ends at (3.24, 2.35) and is clear. The 9 m wall refuses 54° too,
// although that end lies 0.15 m before its front, so more than the bare 4 m line is looked at.
// Turning goes towards +x only: -54° would be just as free.
INSTANTIATE_TEST_SUITE_P(
    Walls, FleeWallTest,
    ::testing::Values(WallCase{"NothingInTheWay", [] {}, {0, 0, 4}},
                      WallCase{"ObstacleWallTurnsTowardsPlusXByEighteenDegreeSteps", [] { Block({0, 0.8f, 3}, {4, 1.6f, 1}, true); }, Turned(54)},
                      WallCase{"AWiderWallTurnsFurther", [] { Block({0, 0.8f, 3}, {9, 1.6f, 1}, true); }, Turned(72)},
                      WallCase{"AnUncarvingObstacleStillMarksAWall", [] { Block({0, 0.8f, 3}, {4, 1.6f, 1}, true, false); }, Turned(54)},
                      WallCase{"APlainColliderIsNoWall", [] { Block({0, 0.8f, 3}, {4, 1.6f, 1}, false); }, {0, 0, 4}},
                      WallCase{"APlainColliderInTheFirstFreeWayDoesNotBlockIt",
                               [] {
                                   // The wall takes away 0, 18 and 36 degrees, which leaves 54° as
                                   // the first free way.
                                   Block({0, 0.8f, 3}, {4, 1.6f, 1}, true);
                                   // Three quarters of the 4 m way puts this plain box 3 m along
                                   // it. If plain colliders counted as walls, the search would go
                                   // on to 72°.
                                   Block(Turned(54) * 0.75f + Vec3{0, 0.8f, 0}, {1, 1.6f, 1}, false);
                               },
                               Turned(54)},
                      WallCase{"AWallWithItsColliderOffIsNotSeen",
                               [] {
                                   // The gate has the same shape and place as the blocking wall of
                                   // the earlier case, so only the two switched-off components
                                   // explain the straight destination.
                                   Object& gate = Block({0, 0.8f, 3}, {4, 1.6f, 1}, true);
                                   gate.GetComponent<BoxCollider>()->SetEnabled(false);
                                   gate.GetComponent<NavObstacle>()->SetEnabled(false);
                               },
                               {0, 0, 4}},
                      WallCase{"AWallPastTheLookAheadIsNotSeen", [] { Block({0, 0.8f, 6.2f}, {4, 1.6f, 1}, true); }, {0, 0, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

// With no free direction among the twenty, the human falls back to the straight way from the
// zombie and does not stay without a destination.
TEST(HumanBehaviourTest, BoxedInOnEverySideItStillHeadsStraightAway) {
    Field field;
    field.game.Step();
    // The walls' inner faces are at 2.5 m on each side. These two are 7 m long and cover the
    // corners; the side pair is 5 m long and fits between them.
    for (Vec3 c : {Vec3{0, 0.8f, 3}, Vec3{0, 0.8f, -3}}) Block(c, {7, 1.6f, 1}, true);
    for (Vec3 c : {Vec3{3, 0.8f, 0}, Vec3{-3, 0.8f, 0}}) Block(c, {1, 1.6f, 5}, true);
    field.game.Step(2);
    // The zombie stands inside the box, one metre behind the runner, so the straight way is +z.
    StandIn({0, 0, -1});
    for (int i = 0; i < 10 && field.Agent().Destination() == Vec3{}; ++i) field.game.Step();
    ASSERT_TRUE(field.Runner().IsFleeing());
    const Vec3 got = field.Agent().Destination();
    EXPECT_NEAR(got.x, 0, 0.05f);
    EXPECT_GT(got.z, 1.0f) << "4 m straight on, settled inside the walls";
    // Four metres on would lie beyond the wall, so the destination is pulled back to the surface
    // inside; the bound is the inner face at 2.5 plus a little slack.
    EXPECT_LT(got.z, 2.6f);
}

// With zombies on opposite sides, their centre is the runner's own position, and the direction
// away from it has no length. Dividing by that length must not put a NaN into the destination.
TEST(HumanBehaviourTest, AtTheZombiesCentreTheDestinationIsTheSurfaceUnderItsFeet) {
    Field field;
    field.game.Step();
    // The wait below takes a zero destination for none yet. At the origin the expected destination
    // would look just like that, so the runner is moved to (1, 0, 1) first.
    ASSERT_TRUE(field.Agent().Warp({1, 0, 1}));
    const Vec3 at = field.RunnerAt();  // on the surface, a millimetre up
    Block({1, 0.8f, 4}, {4, 1.6f, 1}, true);  // a zero direction finds no wall
    // Offsets of +2 and -2 along x average to zero, which puts the centre on the runner itself.
    StandIn(at + Vec3{2, 0, 0});
    StandIn(at + Vec3{-2, 0, 0});
    for (int i = 0; i < 10 && field.Agent().Destination() == Vec3{}; ++i) field.game.Step();
    ASSERT_TRUE(field.Runner().IsFleeing());
    const Vec3 got = Flat(field.Agent().Destination());
    EXPECT_NEAR(got.x, at.x, 0.02f);
    EXPECT_NEAR(got.z, at.z, 0.02f);
    EXPECT_TRUE(std::isfinite(got.x) && std::isfinite(got.z));
}

// If each zombie counted once, the centre would be (1.5, 0, -1.5) and the destination about
// (-2.83, 2.83). Counting each collider gives about (-1.79, 3.58), far outside the tolerance of
// 0.05 from the other.
TEST(HumanBehaviourTest, TwoCollidersOfOneZombieCountTwiceInTheCentre) {
    Field field;
    field.game.Step();
    Object& twoColliders = StandIn({0, 0, -3});
    twoColliders.AddComponent<SphereCollider>().radius = kStandInRadius;
    StandIn({3, 0, 0});
    for (int i = 0; i < 10 && field.Agent().Destination() == Vec3{}; ++i) field.game.Step();
    ASSERT_TRUE(field.Runner().IsFleeing());
    // Centre (2 × (0, 0, -3) + (3, 0, 0)) / 3 = (1, 0, -2): away is (-1, 0, 2) / √5.
    const Vec3 expected = Vec3{-1, 0, 2} * (4.0f / std::sqrt(5.0f));
    const Vec3 got = Flat(field.Agent().Destination());
    EXPECT_NEAR(got.x, expected.x, 0.05f);
    EXPECT_NEAR(got.z, expected.z, 0.05f);
}

TEST(HumanBehaviourTest, AFlightStepWhoseZombiesAreAllGoneKeepsTheDestination) {
    // At 0.03 s a frame detections come every 4 frames and flight steps every 17, so a flight step
    // can fall after the zombies of the latest detection are gone and before the next detection.
    GameHarness::Options o = FixtureGame("Field");
    // 0.1 s over 0.03 s is 3.3, so a detection takes 4 frames; 0.5 s over 0.03 s is 16.7, so a
    // flight step takes 17. At sixty frames a second both would come out whole, 6 and 30, and keep
    // falling on common frames.
    o.dt = 0.03f;
    Field field(nlohmann::json::object(), o);
    field.game.Step();
    Object& stalker = StandIn(field.RunnerAt() + Behind(2));
    auto follow = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            stalker.GetTransform().SetPosition(field.RunnerAt() + Behind(2));
            field.game.Step();
        }
    };
    // Counts the frames up to the next change of destination, giving up at 40 so that a flight
    // without renewals ends in a failed check and not in an endless loop.
    auto untilRenewed = [&] {
        const Vec3 before = field.Agent().Destination();
        int frames = 0;
        while (field.Agent().Destination() == before && frames < 40) {
            follow(1);
            ++frames;
        }
        return frames;
    };
    // The first call only waits for the flight's first destination; the second measures one full
    // interval from there.
    untilRenewed();
    ASSERT_TRUE(field.Runner().IsFleeing());
    ASSERT_EQ(untilRenewed(), 17);
    // Sixteen of the next seventeen frames pass with the zombie still in place, so the frame after
    // its removal is the one with the flight step.
    follow(16);
    const Vec3 destination = field.Agent().Destination();
    DestroyNow(stalker);
    field.game.Step();  // the flight step: its only zombie is gone
    // A detection in this same frame would have ended the flight, and the unchanged destination
    // would then prove nothing about the flight step.
    ASSERT_TRUE(field.Runner().IsFleeing()) << "no detection ran in this frame";
    EXPECT_EQ(field.Agent().Destination(), destination);
    // Four frames are one full detection interval at this frame length.
    field.game.Step(4);
    EXPECT_FALSE(field.Runner().IsFleeing()) << "the next detection ends the flight";
    EXPECT_TRUE(field.game.HookErrors().empty());
}

TEST(HumanBehaviourTest, WithAWanderingRangeOfZeroItStandsUntilItFleesAndStaysWhereTheFlightEnded) {
    // The short cooldown would give many trips in the five seconds below if a range of zero did
    // not switch wandering off.
    Field field({{"wanderingRange", 0}, {"wanderingCooldown", {0.1, 0.2}}});
    field.game.Step();
    const Vec3 start = field.RunnerAt();
    field.game.Step(300);
    EXPECT_LT((field.RunnerAt() - start).Length(), 0.001f);
    EXPECT_FALSE(field.Agent().HasPath());

    Object& stalker = StandIn(field.RunnerAt() + Behind(2));
    ASSERT_GT(FramesUntilFleeing(field, true, stalker, Behind(2)), 0);
    // Half a second of flight gives the runner a destination and some speed before the zombie
    // goes.
    field.game.Step(30);
    DestroyNow(stalker);
    field.game.Step(7);
    ASSERT_FALSE(field.Runner().IsFleeing());
    // A last destination at most 4 m away takes about 3.3 s at 1.2 m/s, so five seconds are enough
    // to arrive before the position is noted as the end.
    field.game.Step(300);  // it walks on to where the flight sent it, then stands
    const Vec3 end = field.RunnerAt();
    EXPECT_GT((end - start).Length(), 1.0f);
    field.game.Step(300);
    EXPECT_LT((field.RunnerAt() - end).Length(), 0.001f);
    // The flight's speed was given back for the wandering one, even though no wandering follows.
    EXPECT_FLOAT_EQ(field.Agent().speed, 1.2f);
}

TEST(HumanBehaviourTest, ItWandersWithinItsRangeWithPausesFromTheCooldown) {
    Field field({{"wanderingRange", 3}, {"wanderingCooldown", {0.5, 1.0}}});
    field.game.Step();
    // The default position is the centre of the wandering; at the start it is where the human
    // stands.
    const Vec3 home = field.Runner().DefaultPosition();
    EXPECT_LT((home - field.RunnerAt()).Length(), 1e-4f);
    std::vector<int> trips;  // frames at which a new wander spot was given
    Vec3 destination = field.Agent().Destination();
    float farthest = 0;
    for (int frame = 1; frame <= 1200; ++frame) {
        field.game.Step();
        farthest = std::max(farthest, (Flat(field.RunnerAt()) - Flat(home)).Length());
        if (field.Agent().Destination() != destination) {
            destination = field.Agent().Destination();
            trips.push_back(frame);
            // The spot itself is checked and not only the path, so one outside the range fails
            // even if the human turns back before reaching it.
            EXPECT_LE((Flat(destination) - Flat(home)).Length(), 3.0f + 0.01f) << "a spot within the range";
        }
    }
    ASSERT_GE(trips.size(), 4u);
    // Half a second is 30 frames, and the step before the loop may already count towards it, hence
    // 29; the upper bound is 60 frames for one second and one more.
    EXPECT_GE(trips[0], 29) << "the first spot comes after a pause of 0.5 to 1 s";
    EXPECT_LE(trips[0], 61);
    // A new spot comes after the walk and a pause of at least 30 frames, so the gap cannot be
    // shorter than the pause.
    for (size_t i = 1; i < trips.size(); ++i) EXPECT_GE(trips[i] - trips[i - 1], 30) << "each trip ends with a pause";
    EXPECT_GT(farthest, 0.5f);
    EXPECT_LE(farthest, 3.0f + 0.1f);
}

TEST(HumanBehaviourTest, WanderingAfterAFlightCirclesThePlaceWhereTheFlightEnded) {
    Field field({{"wanderingRange", 2}, {"wanderingCooldown", {0.2, 0.4}}});
    field.game.Step();
    Object& stalker = StandIn(field.RunnerAt() + Behind(2));
    ASSERT_GT(FramesUntilFleeing(field, true, stalker, Behind(2)), 0);
    // Only the running matters here, not the result: a second of flight carries the runner well
    // away from its first home.
    KeepsFleeing(field, true, stalker, Behind(2), 60);
    DestroyNow(stalker);
    // Stops in the very frame in which the flight ends, so the position read next is close to the
    // one the human took as its new home.
    for (int i = 0; i < 7 && field.Runner().IsFleeing(); ++i) field.game.Step();
    ASSERT_FALSE(field.Runner().IsFleeing());
    const Vec3 ended = field.RunnerAt();
    // At 2.8 m/s a frame covers about 0.047 m, the most the runner can have moved since its home
    // was noted.
    EXPECT_LT((field.Runner().DefaultPosition() - ended).Length(), 2.8f / 60) << "where it stood when the flight ended, a frame's run ago";
    EXPECT_GT(ended.z, 2.0f);
    Vec3 destination = field.Agent().Destination();
    int trips = 0;
    for (int frame = 0; frame < 600; ++frame) {
        field.game.Step();
        if (field.Agent().Destination() == destination) continue;
        destination = field.Agent().Destination();
        ++trips;
        // Measured from where the flight ended; spots around the old home, over 2 m back, would
        // break this bound.
        EXPECT_LE((Flat(destination) - Flat(ended)).Length(), 2.0f + 0.01f);
    }
    EXPECT_GE(trips, 3);
}

// One human that can not run, next to the field's runner.
const char* kStill = R"({"name": "Still", "components": [{"type": "Orvekin.Gameplay.Level"}],
  "children": [
    {"template": "templates/Floor", "name": "Floor", "transform": {"position": [0, -0.5, 0], "scale": [20, 1, 20]}},
    {"template": "templates/units/Human", "name": "Statue", "transform": {"position": [0, 0, 0]},
     "overrides": {"": {"components": {"Orvekin.Gameplay.HumanBehaviour": {"canRun": false}}}}}]})";

// Both reasons to move are given, a wandering range of 4 with short pauses and a zombie one metre
// away, so only `canRun` can explain the standing.
TEST(HumanBehaviourTest, AHumanThatCanNotRunNeverMovesNorFlees) {
    GameHarness::Options o = FixtureGame("TestStill");
    o.replacedFiles["levels/fixtures/TestStill.json"] = kStill;
    Field field({{"wanderingRange", 4}, {"wanderingCooldown", {0.1, 0.2}}}, o);
    field.game.Step();
    const Vec3 start = field.RunnerAt();
    // Read after the first frame and compared five seconds later, to show that neither wandering
    // nor flight writes a speed of its own to the agent.
    const float templateSpeed = field.Agent().speed;
    StandIn(start + Vec3{0, 0, -1});
    field.game.Step(300);
    // Makes sure the override in the level took effect; otherwise the checks that follow would be
    // about an ordinary human.
    EXPECT_FALSE(field.Runner().CanRun());
    EXPECT_FALSE(field.Runner().IsFleeing());
    EXPECT_LT((field.RunnerAt() - start).Length(), 0.001f);
    EXPECT_FALSE(field.Agent().HasPath());
    EXPECT_FLOAT_EQ(field.Agent().speed, templateSpeed);
    EXPECT_EQ(field.Runner().AgentVelocitySqrMagnitude(), 0.0f);
    EXPECT_TRUE(field.game.Events("flee").empty());
}

TEST(HumanBehaviourTest, StopBehaviourStopsTheAgentAndEveryRoutine) {
    Field field({{"wanderingRange", 3}, {"wanderingCooldown", {0.1, 0.2}}});
    // One second lets the short pauses run out, so the human is stopped with its routines already
    // going.
    field.game.Step(60);
    field.Runner().StopBehaviour();
    EXPECT_FALSE(field.Runner().IsEnabled());
    EXPECT_FALSE(field.Agent().IsEnabled());
    const Vec3 at = field.RunnerAt();
    StandIn(at + Vec3{0, 0, -1});
    field.game.Step(120);
    EXPECT_FALSE(field.Runner().IsFleeing());
    // Exact equality is meant: a disabled agent must not move at all, not even to finish its last
    // step.
    EXPECT_EQ(field.RunnerAt(), at);
    EXPECT_EQ(field.Runner().AgentVelocitySqrMagnitude(), 0.0f);
}

// Removes humans from inside the frame: from an update hook, from a routine and from a signal.
class Remover : public Component {
public:
    // Held as Ref and tested before use, because an object may already have been destroyed when
    // its turn comes.
    std::vector<Ref<Object>> inUpdate, inRoutine;
    void OnUpdate(float) override {
        for (Ref<Object>& o : inUpdate)
            if (o) DestroyNow(*o);
        // Emptied after the first pass, so the removal happens in one update only.
        inUpdate.clear();
    }
    Routine RemoveNextFrame() {
        // Waiting a frame puts the removal inside the running of routines, apart from the one made
        // in the update hook.
        co_await NextFrame();
        for (Ref<Object>& o : inRoutine)
            if (o) Destroy(*o);
    }
};

// Removes humans in three ways, picking a fleeing and a wandering one for both the update hook and
// the routine, then runs two seconds more so that anything still pointing at them would show up as
// a hook error.
TEST(HumanBehaviourTest, HumansRemovedWhileTheyWanderOrFleeLeaveNothingBehind) {
    GameHarness::Options o = FixtureGame("Crowd");
    GameHarness game(o);
    game.App().GetService<AssetCache>().SetField("Settings/GameSettings", "humanSettings",
                                                  R"({"wanderingRange": 3, "wanderingCooldown": [0, 0.2], "zombieDetectRange": 3})");
    game.Step();
    std::vector<Human*> humans = LiveHumans();
    ASSERT_EQ(humans.size(), 12u);
    Object& zombie = StandIn({-3, 0, -3});  // the south-west corner of the crowd flees
    game.Step(20);
    auto fleeing = [](Human* h) { return h->GetComponent<HumanBehaviour>()->IsFleeing(); };
    // Without these the test could pass with everyone in the same state and say nothing about the
    // other.
    ASSERT_TRUE(fleeing(humans[0]) && fleeing(humans[1]));
    ASSERT_FALSE(fleeing(humans[5]) || fleeing(humans[10]));
    Remover& remover = CreateObject("Remover").AddComponent<Remover>();
    remover.inUpdate = {&humans[0]->GetObject(), &humans[5]->GetObject()};
    remover.inRoutine = {&humans[1]->GetObject(), &humans[10]->GetObject()};
    remover.StartRoutine(remover.RemoveNextFrame());
    // The lambda captures locals by reference, which holds because the signal fires from
    // TurnToZombie while they are still in scope.
    humans[2]->OnDeath.Subscribe([&] {
        DestroyNow(humans[3]->GetObject());
        DestroyNow(zombie);  // the zombie others saw goes in the middle of their flight
    });
    // The death signal runs inside this call, so humans[3] and the zombie are gone before the next
    // frame starts.
    humans[2]->TurnToZombie();
    game.Step(120);
    // Twelve less two from the update, two from the routine, the one that turned and the one its
    // signal destroyed leaves six. The raw pointers in `humans` are not used again after the
    // frames have run.
    EXPECT_EQ(LiveHumans().size(), 6u);
    EXPECT_TRUE(game.HookErrors().empty());
}

TEST(HumanBehaviourTest, ABadTuningIsADataErrorNamingTheField) {
    GameHarness game(FixtureGame("Field"));
    try {
        // The field is checked while it is being set, so the error is thrown from this call;
        // reaching the line after it means the reversed pair was accepted.
        game.App().GetService<AssetCache>().SetField("Settings/GameSettings", "humanSettings", R"({"wanderingCooldown": [3, 1]})");
        FAIL() << "a cooldown whose shortest pause is the longer one was taken";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Data);
        EXPECT_NE(std::string(e.what()).find("humanSettings.wanderingCooldown"), std::string::npos) << e.what();
    }
    try {
        game.App().GetService<AssetCache>().SetField("Settings/GameSettings", "humanSettings", R"({"fleeSpeed": -1})");
        // Reached only if no error was thrown; the message searched below must hold the full field
        // path, so an author can find the bad value.
        FAIL() << "a negative flight speed was taken";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("humanSettings.fleeSpeed"), std::string::npos) << e.what();
    }
}

}  // namespace
