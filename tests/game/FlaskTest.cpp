// The flask: what a burst catches and gives back, the perfect pop-up's threshold, the burst's
// effect and trail, the fall and the tumbling on scaled time, the loss check of the last flask in
// the air, and the checks of the marker's and the flask's templates when the scene loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "game/gameplay/GameState.h"
#include "game/gameplay/PlayerAim.h"
#include "game/gameplay/UnitsRoster.h"
#include "tests/game/RoundFixtures.h"
#include "tests/game/ThrowFixtures.h"

using namespace Engine;
using namespace TestSupport;
using Orvekin::Enums::RoundState;
using Orvekin::Gameplay::Flask;
using Orvekin::Gameplay::GameState;
using Orvekin::Gameplay::PlayerAim;
using Orvekin::Gameplay::UnitsRoster;
using Orvekin::Gameplay::Zombie;

namespace {

const char* kHuman = "templates/units/Human";
const char* kImmune = "templates/units/ImmuneHuman";
const Vec3 kFarAway{-6, 0, -6};  // a human no burst in these tests reaches, so the round goes on

PlayerAim& Aim() { return *PlayerAim::Instance(); }

size_t Popups(const GameHarness& game, const char* name) { return CountEvents(game, "popup", "name", name); }

/// A flask falling from 6 m straight onto `point`, stepped until it burst.
void BurstAt(GameHarness& game, Vec3 point) {
    // The drop point differs from `point` in height alone, so the flask comes down on the same x
    // and z. `point.y` is handed over as the height to land at.
    LaunchFlask(game, point + Vec3{0, 6, 0}, point.y);
    StepUntilLanded(game);
}

// ---------------------------------------------------------------- what a burst catches

TEST(BurstTest, ABurstThatCatchesOnlyImmuneHumansIsAMissWithTheChargeBack) {
    // The burst at (0.4, 0, 0) lies 0.4 m from the first immune human and about 0.78 m from the
    // second. The ordinary human is about 8.8 m away, so the catch holds immune humans and nothing
    // else.
    GameHarness game(UnitsGame({{kImmune, {0, 0, 0}}, {kImmune, {1, 0, 0.5f}}, {kHuman, kFarAway}}));
    game.Step();
    DropAt(game, {0.4f, 0, 0});
    // The throw itself takes the charge, 3 down to 2, while the flask is still falling. The way
    // back to 3 below is therefore the burst's refund.
    EXPECT_EQ(Aim().Charges(), 2);
    StepUntilLanded(game);
    EXPECT_EQ(Aim().Charges(), 3);
    EXPECT_EQ(Popups(game, "miss"), 1u);
    EXPECT_EQ(CountEvents(game, "haptic", "pattern", "failure"), 1u);
    const auto burst = game.Events("flask").back();
    EXPECT_EQ(burst["event"], "burst");
    EXPECT_EQ(burst["caught"], 0);
    EXPECT_EQ(burst["miss"], true);
    // Immune humans stay in the count of live humans, so three here means the burst turned nobody.
    EXPECT_EQ(LiveHumans().size(), 3u);
    EXPECT_EQ(CountEvents(game, "log", "text", "Play ProjectileImpact"), 1u);
}

TEST(BurstTest, AMissWithTheLastChargeGivesItBackBeforeTheFlaskLeavesTheAir) {
    // With a single charge the throw leaves none, so the flask in the air is what keeps the round
    // from being lost until the refund arrives.
    GameHarness game(UnitsGame({{kHuman, kFarAway}}, 1));
    game.Step();
    struct Heard {
        int count, flasks;
    };
    std::vector<Heard> heard;
    // The flask count is read inside the handler, at the moment the charge changes. Reading it
    // after the step could not show which came first, the refund or the flask leaving the air.
    Aim().OnChargesChange.Subscribe([&](int count) { heard.push_back({count, Aim().ProjectilesInAir()}); });
    DropAt(game, {2, 0, 2});
    StepUntilLanded(game);
    // Both entries are indexed next, so a wrong number of changes has to stop the test here.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].count, 0) << "the throw";
    EXPECT_EQ(heard[1].count, 1) << "the refund";
    // In the opposite order there would be a moment with no charge, no flask and a human still
    // unturned, which is a lost round.
    EXPECT_EQ(heard[1].flasks, 1) << "the flask was still in the air, so the loss check saw the charge";
    EXPECT_EQ(GameState::Instance()->State(), RoundState::InProgress);
    EXPECT_EQ(CountEvents(game, "analytics", "event", "level_fail"), 0u);
}

struct PerfectCase {
    const char* name;
    int threshold;
    int caught;
    bool perfect;
};

class PerfectTest : public ::testing::TestWithParam<PerfectCase> {};

TEST_P(PerfectTest, TheCaughtCountAgainstTheThresholdDecidesThePerfectPopUp) {
    const PerfectCase& c = GetParam();
    std::vector<PlacedUnit> units = {{kHuman, kFarAway}};
    // The humans stand 0.8 m apart from x = -0.8 on: three of them at -0.8, 0 and 0.8, two at -0.8
    // and 0, one at -0.8. Each is within 0.8 m of the burst at the origin, and the far human
    // listed first stays out of the count.
    for (int i = 0; i < c.caught; ++i) units.push_back({kHuman, {static_cast<float>(i) * 0.8f - 0.8f, 0, 0}});
    GameHarness game(UnitsGame(units));
    // The threshold is changed after the scene has loaded but before the first frame, and it
    // travels as text.
    SetGameSetting(game, "humansCountForPerfectText", std::to_string(c.threshold));
    game.Step();
    BurstAt(game, {0, 0, 0});
    EXPECT_EQ(game.Events("flask").back()["caught"], c.caught);
    EXPECT_EQ(Popups(game, "perfect"), c.perfect ? 1u : 0u);
    EXPECT_EQ(Popups(game, "miss"), 0u);
}

// A catch equal to the threshold is enough, and one fewer is not. Thresholds of 0 and -2 do not
// switch the pop-up off: a single caught human still reaches them.
INSTANTIATE_TEST_SUITE_P(Thresholds, PerfectTest,
                         ::testing::Values(PerfectCase{"ThreeOfThree", 3, 3, true}, PerfectCase{"TwoOfThree", 3, 2, false},
                                           PerfectCase{"OneOfOne", 1, 1, true}, PerfectCase{"OneOfNone", 0, 1, true},
                                           PerfectCase{"OneOfBelowZero", -2, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BurstTest, ABurstThatTurnsTheLastHumansWinsInsideItsLoopAndStillShowsThePerfect) {
    // There is no far human this time: the three caught ones are the whole crowd, so the round is
    // won while the burst is still working through its catch.
    GameHarness game(UnitsGame({{kHuman, {0, 0, 0}}, {kHuman, {1, 0, 0}}, {kHuman, {0, 0, 1}}}));
    game.Step();
    // The log already holds the events of the load and the first frame. Starting the trail at this
    // index keeps them out of the order checks.
    const size_t from = game.App().GetService<EventLog>().Events().size();
    BurstAt(game, {0.3f, 0, 0.3f});
    const std::vector<std::string> trail = EventTrail(game, from);
    // Gives the index of the last match. The base of a reverse iterator points one past the
    // element it stands for, hence the -1: a match at index 3 has its base at 4. Without a match
    // the result is -1.
    auto last = [&](const std::string& what) { return std::find(trail.rbegin(), trail.rend(), what).base() - trail.begin() - 1; };
    const auto won = std::find(trail.begin(), trail.end(), "round:Completed") - trail.begin();
    // When the event is missing, `won` equals the trail's size, and the comparisons below would
    // say nothing about order.
    ASSERT_LT(won, static_cast<long>(trail.size()));
    EXPECT_GT(won, last("unit:turn")) << "the last human's turn wins";
    EXPECT_LT(won, last("haptic")) << "inside that turning, before its haptic pulse";
    EXPECT_EQ(Popups(game, "perfect"), 1u);
    // The perfect pop-up comes after the win (the banner of the win is a pop-up too).
    EXPECT_EQ(game.Events("popup").back()["name"], "perfect");
    EXPECT_EQ(GameState::Instance()->State(), RoundState::Completed);
}

TEST(BurstTest, AFlaskLandingAfterTheRoundEndedStillBurstsAMissWithAChargeAndNothingElse) {
    GameHarness game(ThrowGame(3));
    game.Step();
    LaunchFlask(game, {0, 6, -5}, 0);
    // The crowd is turned by hand while the flask is still falling, so the round is over before
    // the burst and nobody is left to catch.
    TurnEveryHuman();
    ASSERT_EQ(GameState::Instance()->State(), RoundState::Completed);
    // Taken after the round ended and before the landing, so the difference checked below comes
    // from the burst.
    const int charges = Aim().Charges();
    StepUntilLanded(game);
    EXPECT_EQ(Popups(game, "miss"), 1u);
    EXPECT_EQ(Aim().Charges(), charges + 1);
    EXPECT_EQ(GameState::Instance()->State(), RoundState::Completed);
    // A second Completed event would mean that the late burst ended the round again.
    EXPECT_EQ(CountEvents(game, "round", "state", "Completed"), 1u);
    EXPECT_EQ(CountEvents(game, "analytics", "event", "level_fail"), 0u);
}

// ---------------------------------------------------------------- what the burst leaves behind

struct EffectCase {
    const char* name;
    float ground;
    const char* radius;
    // The expected scale is 0.3 times the radius: 2.5 gives 0.75 and 4 gives 1.2.
    float scale;
};

class BurstEffectTest : public ::testing::TestWithParam<EffectCase> {};

TEST_P(BurstEffectTest, TheEffectLiesLevelOnTheGroundAtItsScaleAndTheLeftoversGoThreeSecondsLater) {
    const EffectCase& c = GetParam();
    GameHarness game(ThrowGame(3));
    SetGameSetting(game, "infectionRadius", c.radius);
    game.Step();
    Flask& flask = LaunchFlask(game, {1, c.ground + 6, -5}, c.ground);
    // These handles turn false once their object is destroyed, which is how the test sees each one
    // go. They are taken before the burst because the plain `flask` reference must not be used
    // after the frame that destroys the flask.
    Ref<Object> flaskObject(&flask.GetObject());
    Ref<Object> effect(&flask.Fx()->GetObject());
    Ref<Object> trail(flask.Trail());
    ASSERT_TRUE(effect && trail);
    EXPECT_FALSE(effect->IsActiveSelf());
    // Ten frames, a sixth of a second, let the flask fall and tumble a little, so the burst starts
    // from a turned flask and the level check below has something to prove.
    game.Step(10);
    flask.Explode();
    EXPECT_EQ(Aim().ProjectilesInAir(), 0) << "out of the air at once";
    EXPECT_TRUE(flaskObject) << "the flask itself goes at the frame's end";
    Transform& fx = effect->GetTransform();
    EXPECT_TRUE(effect->IsActiveInHierarchy());
    // The effect and the trail have to be cut loose from the flask, or they would be destroyed
    // along with it at the end of this frame.
    EXPECT_EQ(effect->Parent(), nullptr);
    EXPECT_EQ(trail->Parent(), nullptr);
    // The height is 0.1 for each ground in the table, the roof at 2 and the pit at -1.5 included.
    // x and z follow the flask.
    EXPECT_FLOAT_EQ(fx.Position().y, 0.1f);
    EXPECT_NEAR(fx.Position().x, 1, 1e-5);
    EXPECT_NEAR(fx.Position().z, -5, 1e-5);
    EXPECT_NEAR(fx.LocalScale().x, c.scale, 1e-6);
    EXPECT_NEAR(fx.LocalScale().y, c.scale, 1e-6);
    EXPECT_NEAR(fx.LocalScale().z, c.scale, 1e-6);
    // Turning the up vector shows tilt but not heading: y stays 1 under any turn about the
    // vertical.
    EXPECT_NEAR((fx.Rotation() * Vec3::Up()).y, 1, 1e-6) << "level, however the flask was turned";
    game.Step();
    EXPECT_FALSE(flaskObject);
    // With the single step above this makes 171 frames, short of the 180 that fill three seconds.
    // The 12 further frames bring it to 183, so the removal is pinned between the two.
    game.Step(170);  // 2.85 s after the burst
    EXPECT_TRUE(effect);
    EXPECT_TRUE(trail);
    game.Step(12);  // 3.05 s
    EXPECT_FALSE(effect);
    EXPECT_FALSE(trail);
    EXPECT_TRUE(game.HookErrors().empty());
}

INSTANTIATE_TEST_SUITE_P(Grounds, BurstEffectTest,
                         ::testing::Values(EffectCase{"OnTheFloor", 0, "2.5", 0.75f}, EffectCase{"OnARoof", 2, "2.5", 0.75f},
                                           EffectCase{"BelowTheFloor", -1.5f, "2.5", 0.75f}, EffectCase{"WiderRadius", 0, "4", 1.2f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BurstTest, AFlaskWithoutAnEffectStillLeavesTheAirSoTheRoundCanEnd) {
    GameHarness::Options o = UnitsGame({{kHuman, kFarAway}}, 0);
    // The template sets a fall time but no `fx`, so the burst has to get through without an effect
    // to show. 0.2 s is 12 frames.
    o.replacedFiles["templates/TestBareFlask.json"] = R"({"name": "BareFlask", "components": [
        {"type": "Orvekin.Gameplay.Flask", "fallDuration": 0.2}]})";
    GameHarness game(o);
    game.Step();
    TemplateRef<Flask> bare{game.App().GetService<TemplateLibrary>().Get("templates/TestBareFlask")};
    bare.Instantiate({0, 3, 0}, Quat::Identity()).FallToPosition({});
    StepUntilLanded(game);
    EXPECT_EQ(Aim().ProjectilesInAir(), 0);
    EXPECT_TRUE(game.HookErrors().empty());
}

// ---------------------------------------------------------------- the fall

TEST(FallTest, TheFlaskLandsAtTheDropHeightStraightBelowWhereItWasCreated) {
    GameHarness game(ThrowGame(3));
    game.Step();
    Flask& flask = LaunchFlask(game, {1.5f, 7, -2}, 0.25f);
    float lastHeight = 7;
    // Twenty frames are a third of a second, well inside the 0.6 s fall, so `flask` is still alive
    // each time it is read.
    for (int i = 0; i < 20; ++i) {
        game.Step();
        const Vec3 p = flask.GetTransform().Position();
        EXPECT_FLOAT_EQ(p.x, 1.5f);
        EXPECT_FLOAT_EQ(p.z, -2);
        EXPECT_LT(p.y, lastHeight);
        lastHeight = p.y;
    }
    StepUntilLanded(game);
    const auto burst = game.Events("flask").back()["position"];
    // 1.5, 0.25 and -2 have exact binary forms, so the logged position can be compared without a
    // tolerance.
    EXPECT_EQ(burst, (nlohmann::json{1.5, 0.25, -2.0}));
}

TEST(FallTest, TheFallSpeedsUp) {
    GameHarness game(ThrowGame(3));
    game.Step();
    Flask& flask = LaunchFlask(game, {0, 6, -5}, 0);
    // Index 0 is the launch height and index i the height after frame i. Thirty frames make 0.5 s,
    // which ends before the landing at 0.6 s.
    std::vector<float> heights = {6};
    for (int i = 0; i < 30; ++i) {
        game.Step();
        heights.push_back(flask.GetTransform().Position().y);
    }
    EXPECT_GT(heights[29] - heights[30], heights[0] - heights[1]) << "faster near the ground than at the top";
}

struct ScaleCase {
    const char* name;
    float timeScale;
    int fallFrames;  ///< 0.6 s of game time at 60 frames a second
};

class TimeScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(TimeScaleTest, TheFallAndTheTumblingRunOnGameTime) {
    const ScaleCase& c = GetParam();
    GameHarness game(ThrowGame(3));
    game.Step();
    // The scale is set before the launch, so the whole fall runs at it.
    Time::SetScale(c.timeScale);
    Flask& flask = LaunchFlask(game, {0, 6, -5}, 0);
    game.Step();  // the tumbling axis is picked before the flask's first frame
    const Quat start = flask.GetTransform().LocalRotation();
    game.Step();
    // The turn is 540 degrees per second of game time: 9 degrees in a frame at scale 1 and 18 at
    // scale 2. Multiplying on the right applies it about the flask's own axes.
    const Quat expected = start * Quat::Euler(flask.RotateDirection() * (540.0f * c.timeScale / 60.0f));
    const Quat turned = flask.GetTransform().LocalRotation();
    // A quaternion and its negative are the same rotation, so the dot product is compared by its
    // absolute value. 1 means the two rotations agree.
    EXPECT_NEAR(std::abs(expected.x * turned.x + expected.y * turned.y + expected.z * turned.z + expected.w * turned.w), 1, 1e-5)
        << "one frame's turn";
    // Two frames were already stepped by hand. At normal speed 34 more make 36 frames, 0.6 s; at
    // double speed 16 more make 18.
    EXPECT_EQ(StepUntilLanded(game) + 2, c.fallFrames);
    // The scale is set through a static call and not on this game, so it is put back to 1.
    Time::SetScale(1);
}

INSTANTIATE_TEST_SUITE_P(Speeds, TimeScaleTest,
                         ::testing::Values(ScaleCase{"Normal", 1, 36}, ScaleCase{"Double", 2, 18}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- several flasks

/// A zombie that dies the moment it rises (as one shot at once would): its turning leaves no
/// zombie behind, so a burst's own loss check can find the round lost.
struct DieOnRising : Component {
    void OnCreate() override {
        // The rising zombie's template lists this component after its own ones, and the null check
        // covers an object that carries no Zombie.
        if (auto* zombie = GetComponent<Zombie>()) zombie->Die();
    }
};

class LastFlaskTest : public ::testing::TestWithParam<int> {};

TEST_P(LastFlaskTest, OnlyTheLastBurstOfTheFlasksInTheAirCanLoseTheRound) {
    const int flasks = GetParam();
    // The type name has to be registered before the game is built, because the edited zombie
    // template refers to it.
    RegisterComponent<DieOnRising>("Tests.DieOnRising");
    // The humans stand at least 7 m apart, so each flask catches the one below it. With no
    // charges, the flasks in the air are all that can keep the round open.
    GameHarness::Options o = UnitsGame({{kHuman, {-4, 0, 0}}, {kHuman, {4, 0, 0}}, {kHuman, {0, 0, 6}}}, 0);
    // The searched text is the end of the component list just before `children`. The replacement
    // puts one more component in front of the closing bracket.
    o.replacedFiles["templates/units/Zombie.json"] =
        EditedSourceResource("templates/units/Zombie.json", "\n  ],\n  \"children\"", ",\n    {\"type\": \"Tests.DieOnRising\"}\n  ],\n  \"children\"");
    GameHarness game(o);
    game.Step();
    LaunchFlask(game, {-4, 6, 0}, 0);
    game.Step(12);
    if (flasks == 2) LaunchFlask(game, {4, 6, 0}, 0);  // it lands 0.2 s after the first
    // 38 frames have now passed since the first launch, so that flask has burst after its 36. The
    // second is 26 frames into its fall and still in the air.
    game.Step(26);
    ASSERT_EQ(LiveHumans().size(), 2u);
    // The first burst leaves two humans, no charge and no zombie. That loses the round when no
    // other flask is falling, while a second flask keeps it in progress.
    EXPECT_EQ(GameState::Instance()->State(), flasks == 1 ? RoundState::Failed : RoundState::InProgress);
    if (flasks == 2) {
        StepUntilLanded(game);
        EXPECT_EQ(LiveHumans().size(), 1u);
        EXPECT_EQ(GameState::Instance()->State(), RoundState::Failed) << "the last flask's burst lost the round";
    }
    // One failure event in both cases: the first of two bursts must not report a loss, and the
    // last must report it once.
    EXPECT_EQ(CountEvents(game, "analytics", "event", "level_fail"), 1u);
}

INSTANTIATE_TEST_SUITE_P(InTheAir, LastFlaskTest, ::testing::Values(1, 2),
                         [](const auto& info) { return std::to_string(info.param) + "Flasks"; });

// ---------------------------------------------------------------- template checks

TEST(TemplateCheckTest, AFlaskWithoutItsEffectIsADataErrorNamingTheTemplateAndField) {
    GameHarness::Options o = ThrowGame(3);
    o.replacedFiles["templates/aim/Flask.json"] = EditedSourceResource("templates/aim/Flask.json", "\"fx\": \"Burst\"", "\"fx\": null");
    GameHarness game(o);
    // No frame has been stepped: the check runs while the constructor loads the scene, and the
    // harness has been listening since before that load.
    ASSERT_EQ(game.HookErrors().size(), 1u);
    const auto& error = game.HookErrors()[0];
    EXPECT_EQ(error.kind, ErrorKind::Data);
    EXPECT_NE(error.message.find("templates/aim/Flask.json: object 'Flask', component 'Orvekin.Gameplay.Flask', field 'fx': not set"),
              std::string::npos)
        << error.message;
}

struct SpawnCase {
    const char* name;
    // This is JSON text, spliced as it stands into the marker's template.
    const char* spot;
    size_t warnings;
};

class SpawnSpotTest : public ::testing::TestWithParam<SpawnCase> {};

TEST_P(SpawnSpotTest, AMarkerWhoseSpawnSpotIsOffTheVerticalIsOneWarningNamingIt) {
    const SpawnCase& c = GetParam();
    GameHarness::Options o = ThrowGame(3);
    o.replacedFiles["templates/aim/AimMarker.json"] = EditedSourceResource(
        "templates/aim/AimMarker.json", "{\"name\": \"SpawnSpot\", \"transform\": {\"position\": [0, 6, 0]}}",
        std::string("{\"name\": \"SpawnSpot\", \"transform\": {\"position\": ") + c.spot + "}}");
    GameHarness game(o);
    game.Step();
    size_t warnings = 0;
    for (const auto& e : game.Events("log")) {
        if (e["level"] != "warning") continue;
        const std::string text = e["text"];
        // Other warnings may be in the log, so those that do not mention the field are left out of
        // the count.
        if (text.find("spawnSpot") == std::string::npos) continue;
        ++warnings;
        EXPECT_NE(text.find("templates/aim/AimMarker.json: object 'AimMarker', component 'Orvekin.Gameplay.AimObject', field 'spawnSpot'"),
                  std::string::npos)
            << text;
    }
    EXPECT_EQ(warnings, c.warnings);
    EXPECT_TRUE(game.HookErrors().empty()) << "a warning, not an error: the game plays on";
}

// Being on the vertical is not enough: the spot at (0, -1, 0) has no sideways offset and still
// draws the warning, because it lies below the marker.
INSTANTIATE_TEST_SUITE_P(Spots, SpawnSpotTest,
                         ::testing::Values(SpawnCase{"StraightAbove", "[0, 6, 0]", 0}, SpawnCase{"OffToTheSide", "[0.5, 6, 0]", 1},
                                           SpawnCase{"OffForward", "[0, 6, -0.2]", 1}, SpawnCase{"Underground", "[0, -1, 0]", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
