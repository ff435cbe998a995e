// Interactive obstacles and their buttons on a small yard (tests/game/ObstacleFixtures.h) and on the
// Gates and BadObstacles fixture levels: obstacles that start open, presses that follow each other
// quickly, an obstacle listed twice, a turn of 270°, a button with no obstacles, obstacles without
// a usable root, the navigation box fitted to the collider, what events and world snapshots say
// about a press, and the player's touches that press a button.
#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "engine/events/EventLog.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "game/gameplay/PlayerAim.h"
#include "game/ui/UIProvider.h"
#include "tests/game/ObstacleFixtures.h"
#include "tests/game/RoundFixtures.h"
#include "tests/game/ThrowFixtures.h"

using namespace Engine;
using namespace TestSupport;
using Orvekin::Gameplay::InteractiveObstacle;
using Orvekin::Gameplay::ObstaclesButton;

namespace {

constexpr float kGateTravel = 3.2f;      // the sliding gate template's offset along x
constexpr float kGateDuration = 0.6f;    // the obstacle templates' moveDuration
// Negative because the cap sinks: at the bottom of a press it stands 0.14 below its resting
// height.
constexpr float kCapTravel = -0.14f;     // the floor button template's moveOffset
// The tests count frames, and 0.1 s × 60 gives 6. A whole press runs down and back up, so it takes
// twice this, 12 frames.
constexpr int kCapHalfFrames = 6;        // its moveDuration, 0.1 s, at 60 frames a second
constexpr Vec3 kBarrierSpot{-1.55f, 0, -0.45f};  // a swinging barrier's hinge that closes the yard's opening

/// Records, in its first frame, whether a path leads through the yard's opening, as a unit that
/// plans its first path in the same start pass as the obstacles would see it.
struct FirstPathProbe : Component {
    // Empty until OnStart has run, so a probe that never started can be told apart from one that
    // found the way blocked.
    std::optional<NavPathStatus> status;
    void OnStart() override { status = PathStatus(kYardSouth, kYardNorth); }
};

// Items are pushed one at a time so that a single hazard still gives an array. Brace
// initialisation of a json value from one json element may copy the element instead of wrapping
// it.
nlohmann::json Hazards(std::initializer_list<nlohmann::json> items) {
    nlohmann::json list = nlohmann::json::array();
    for (const nlohmann::json& item : items) list.push_back(item);
    return list;
}

/// A button at the yard's south-west listing `ids` ("#Gate", …).
nlohmann::json ButtonListing(const nlohmann::json& ids) { return Hazard("FloorButton", "Button", {-3, 0, -3}, {{"obstacles", ids}}); }

// The ray runs from z = -2 to z = 1 at height 0.8, so it crosses z = -0.45, where the swinging
// barrier's hinge stands. That height is the middle of the sliding gate's 1.6 high collider. It
// tests physics alone; PathStatus covers navigation separately.
bool HitsSomethingThroughTheOpening() {
    return Physics::Raycast(Ray{{0, 0.8f, -2}, {0, 0, 1}}, 3.0f).has_value();
}

std::vector<nlohmann::json> ObstacleEvents(const GameHarness& game) { return game.Events("obstacle"); }

// ---------------------------------------------------------------- authored open or closed

struct AuthoredRow {
    const char* name;
    const char* kind;
    Vec3 position;
    // Extra settings for the hazard. The test writes isActive into its own copy of them, so a
    // value given here under that key would be overwritten.
    nlohmann::json fields;
    // True means closed: the obstacle stands in its authored pose and blocks rays and paths. False
    // means open: it stands displaced by its offset and blocks neither.
    bool isActive;
};

// GoogleTest finds this overload through the type's namespace and uses it when it prints the
// parameter, so a failing row shows its name rather than its raw bytes.
void PrintTo(const AuthoredRow& row, std::ostream* os) { *os << row.name; }

class AuthoredPoseTest : public ::testing::TestWithParam<AuthoredRow> {};

TEST_P(AuthoredPoseTest, AnObstacleStartsInItsPoseWithoutAVisibleMove) {
    const AuthoredRow& row = GetParam();
    nlohmann::json fields = row.fields;
    fields["isActive"] = row.isActive;
    GameHarness game(YardGame(Hazards({Hazard(row.kind, "Obstacle", row.position, fields)})));
    // Added before the first step, so the probe's OnStart runs in the same start pass as the
    // obstacle's. Created any later, it would only see a scene that has already settled.
    FirstPathProbe& probe = CreateObject("Probe").AddComponent<FirstPathProbe>();
    game.Step();

    InteractiveObstacle& obstacle = ObstacleNamed("Obstacle");
    Transform& root = *obstacle.Root();
    // One offset serves both kinds of obstacle: a moving one adds it to a local position, a
    // turning one to local Euler angles in degrees. The default and the current pose are read from
    // the matching pair below.
    const bool moves = obstacle.Type() == InteractiveObstacle::InteractionType::Move;
    const Vec3 authored = moves ? obstacle.DefaultLocalPosition() : obstacle.DefaultLocalRotation();
    // The authored pose is the closed one, so only an open obstacle is shifted. For the sliding
    // gate this adds 3.2 to x, for the barrier rows 90 to the yaw.
    const Vec3 expected = row.isActive ? authored : authored + obstacle.Offset();
    const Vec3 now = moves ? root.LocalPosition() : root.LocalEulerAngles();
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(now[axis], expected[axis], 1e-3f) << "axis " << axis;
    EXPECT_EQ(obstacle.Collider()->IsEnabled(), row.isActive);
    EXPECT_EQ(obstacle.NavMeshObstacle()->IsEnabled(), row.isActive);
    EXPECT_EQ(HitsSomethingThroughTheOpening(), row.isActive);
    // A closed obstacle cuts the yard's south from its north, so the path can only lead part of
    // the way.
    const NavPathStatus through = row.isActive ? NavPathStatus::Partial : NavPathStatus::Complete;
    // An assertion rather than an expectation, since the next check dereferences the optional.
    ASSERT_TRUE(probe.status.has_value());
    EXPECT_EQ(*probe.status, through) << "a unit planning in the first start pass sees the obstacle as it stands";
    EXPECT_EQ(PathStatus(kYardSouth, kYardNorth), through);

    // The first frame was drawn in this pose already, and nothing moves it afterwards.
    EXPECT_FALSE(Tweens::Running().IsTweening(root.Handle()));
    // The pose is kept after the first frame and compared exactly, not within a tolerance. The 40
    // frames that follow outlast a 0.6 s move of 36 frames, so a move that began late would show
    // as well.
    const Quat rotation = root.LocalRotation();
    const Vec3 position = root.LocalPosition();
    game.Step(40);
    EXPECT_EQ(root.LocalPosition(), position);
    EXPECT_EQ(root.LocalRotation(), rotation);
    EXPECT_TRUE(ObstacleEvents(game).empty());
    EXPECT_TRUE(game.HookErrors().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, AuthoredPoseTest,
    ::testing::Values(AuthoredRow{"SlidingGateOpen", "SlidingGate", kYardGateSpot, nlohmann::json::object(), false},
                      AuthoredRow{"SlidingGateClosed", "SlidingGate", kYardGateSpot, nlohmann::json::object(), true},
                      AuthoredRow{"SwingBarrierOpen", "SwingBarrier", kBarrierSpot, {{"offset", {0, 90, 0}}}, false},
                      AuthoredRow{"SwingBarrierClosed", "SwingBarrier", kBarrierSpot, {{"offset", {0, 90, 0}}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- presses

TEST(ObstaclesTest, ASecondQuickPressReversesFromTheIntermediatePoseOverAFullDuration) {
    GameHarness game(YardGame(Hazards({Hazard("SlidingGate", "Gate", kYardGateSpot), ButtonListing({"#Gate"})})));
    game.Step();
    InteractiveObstacle& gate = ObstacleNamed("Gate");
    ObstaclesButton& button = ButtonNamed("Button");
    Transform& leaf = *gate.Root();
    Transform& cap = *button.ButtonRoot();
    const float rest = button.DefaultLocalY();
    // Kept whole so the end of the test can show that a press changes only the cap's height and
    // leaves x and z alone.
    const Vec3 capAt = cap.LocalPosition();

    button.Activate();
    EXPECT_FALSE(gate.IsActive());
    EXPECT_FALSE(gate.Collider()->IsEnabled()) << "an opening gate stops blocking at once";
    game.Step(3);
    const float x1 = leaf.LocalPosition().x;
    const float y1 = cap.LocalPosition().y;
    // A move of 0.6 s is 36 frames, so 3 frames are a twelfth of it. OutQuad gives 1 - (11/12)² ≈
    // 0.16 there, which puts the leaf at about 0.51 of its 3.2.
    EXPECT_NEAR(x1, kGateTravel * Evaluate(Ease::OutQuad, 3.0f / 36), 0.01f);
    // Three of the cap's 6 frames at a linear pace are half of the way down, 0.07 below rest.
    EXPECT_NEAR(y1, rest + kCapTravel * 0.5f, 0.002f) << "the cap goes down at an even pace";

    // This press arrives while both the leaf and the cap are travelling. The state flips back at
    // once, although the leaf is still about 0.51 away from its closed pose.
    button.Activate();
    EXPECT_TRUE(gate.IsActive());
    EXPECT_TRUE(gate.Collider()->IsEnabled());
    EXPECT_TRUE(gate.NavMeshObstacle()->IsEnabled()) << "a closing gate blocks while it still travels";
    game.Step(3);
    EXPECT_LT(leaf.LocalPosition().x, x1) << "back from where the first move had got to";
    // The new press covers the remaining 0.07 in a full 6 frames, so 3 frames later the cap is
    // 0.105 below rest. Had it jumped back to rest first, it would be only 0.07 below.
    EXPECT_NEAR(cap.LocalPosition().y, y1 + (rest + kCapTravel - y1) * 0.5f, 0.002f) << "the cap's press starts again from where it was";
    // Completes the 6 frames down that began with the second press.
    game.Step(kCapHalfFrames - 3);
    EXPECT_NEAR(cap.LocalPosition().y, rest + kCapTravel, 1e-4f);
    game.Step(12);  // 18 frames since the second press: half of the move's 0.6 s
    // Halfway through, OutQuad has covered three quarters of the way, so a quarter of x1 is left,
    // about 0.13. A return time scaled to the shorter distance would have ended long before.
    EXPECT_NEAR(leaf.LocalPosition().x, x1 * (1 - Evaluate(Ease::OutQuad, 0.5f)), 0.01f) << "the way back takes the full duration";
    EXPECT_NEAR(cap.LocalPosition().y, rest, 1e-4f) << "the cap is back up";
    EXPECT_NEAR(cap.LocalPosition().x, capAt.x, 1e-6f);
    EXPECT_NEAR(cap.LocalPosition().z, capAt.z, 1e-6f);
    // Now 33 of the 36 frames have passed. What is left is (1/12)² of x1, about 0.0035, still well
    // above the limit checked next.
    game.Step(15);
    EXPECT_GT(leaf.LocalPosition().x, 1e-4f) << "still travelling near the end of its 0.6 s";
    // Reaches frame 38, past the move's end at 36, so the leaf must have arrived and its tween
    // must be gone.
    game.Step(5);
    EXPECT_NEAR(leaf.LocalPosition().x, 0, 1e-5f);
    EXPECT_FALSE(Tweens::Running().IsTweening(leaf.Handle()));
}

TEST(ObstaclesTest, AnObstacleListedTwiceSwitchesTwiceAndKeepsItsState) {
    GameHarness game(YardGame(Hazards({Hazard("SlidingGate", "Gate", kYardGateSpot), ButtonListing({"#Gate", "#Gate"})})));
    game.Step();
    InteractiveObstacle& gate = ObstacleNamed("Gate");
    // Both entries are handled inside this one call: the first opens the gate, the second closes
    // it again. No frame passes between them, so the leaf has not left its place when the second
    // move starts.
    ButtonNamed("Button").Activate();
    EXPECT_TRUE(gate.IsActive());
    EXPECT_TRUE(gate.Collider()->IsEnabled());
    const std::vector<nlohmann::json> events = ObstacleEvents(game);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["active"], false);
    EXPECT_EQ(events[1]["active"], true);
    // The largest distance over all frames is kept because checking only the last frame would miss
    // a leaf that slid out and came back.
    float farthest = 0;
    for (int frame = 0; frame < 40; ++frame) {
        game.Step();
        farthest = std::max(farthest, gate.Root()->LocalPosition().Length());
    }
    EXPECT_LT(farthest, 1e-5f) << "its move starts again towards the pose it already has";
    EXPECT_EQ(PathStatus(kYardSouth, kYardNorth), NavPathStatus::Partial);
}

TEST(ObstaclesTest, ATurnOf270DegreesGoesNinetyDegreesTheOtherWay) {
    GameHarness game(YardGame(Hazards({Hazard("SwingBarrier", "Barrier", {2, 0, -3}, {{"offset", {0, 270, 0}}}), ButtonListing({"#Barrier"})})));
    game.Step();
    Transform& hinge = *ObstacleNamed("Barrier").Root();
    ButtonNamed("Button").Activate();
    for (int frame = 1; frame <= 40; ++frame) {
        game.Step();
        const float yaw = hinge.LocalEulerAngles().y;
        // Yaw is read between 0 and 360, so a turn of -90 goes from 0 through 360 down to 270. The
        // long way round would pass through values such as 90, which this range rejects. The small
        // tolerance allows for rounding at both ends.
        EXPECT_TRUE(yaw >= 270.0f - 1e-3f || yaw < 1e-3f) << "frame " << frame << ": yaw " << yaw;
        if (frame == 18) {
            // Frame 18 is half of the 36, where OutQuad stands at 0.75: 360 - 67.5 = 292.5.
            EXPECT_NEAR(yaw, 360.0f - 90.0f * Evaluate(Ease::OutQuad, 0.5f), 0.2f);
        }
    }
    EXPECT_NEAR(hinge.LocalEulerAngles().y, 270.0f, 0.01f);
}

TEST(ObstaclesTest, AButtonWithoutObstaclesOnlyPressesItsCap) {
    GameHarness game(YardGame(Hazards({Hazard("SlidingGate", "Gate", kYardGateSpot), ButtonListing(nlohmann::json::array())})));
    game.Step();
    ObstaclesButton& button = ButtonNamed("Button");
    Transform& cap = *button.ButtonRoot();
    const float rest = button.DefaultLocalY();
    button.Activate();
    game.Step(kCapHalfFrames);
    EXPECT_NEAR(cap.LocalPosition().y, rest + kCapTravel, 1e-4f);
    // One frame more than the way up needs. With the 6 frames down this makes 13, past the 12 of a
    // whole press, so the sequence must have ended.
    game.Step(kCapHalfFrames + 1);
    EXPECT_NEAR(cap.LocalPosition().y, rest, 1e-4f);
    EXPECT_FALSE(button.MoveSequence().IsActive()) << "the press lasts twice the cap's duration";
    EXPECT_EQ(game.Events("button").size(), 1u);
    EXPECT_TRUE(ObstacleEvents(game).empty());
    // The gate stands in the same scene but is not in the button's list, so it must stay closed
    // and in place.
    InteractiveObstacle& gate = ObstacleNamed("Gate");
    EXPECT_TRUE(gate.IsActive());
    EXPECT_EQ(gate.Root()->LocalPosition(), Vec3{});
}

// ---------------------------------------------------------------- designer mistakes

TEST(ObstaclesTest, AMissingOrSelfRootIsReportedAndNothingAfterTheCheckRuns) {
    GameHarness game(FixtureGame("BadObstacles"));
    game.Step(3);
    const char* messages[] = {"Assign root for obstacle NoRoot", "Root of obstacle SelfRoot cannot be the main"};
    for (const char* message : messages) {
        // Counts the log records that carry the message, so one that is never reported and one
        // that is reported twice both fail.
        size_t found = 0;
        for (const auto& e : game.Events("log")) {
            const std::string text = e["text"];
            if (text.find(message) == std::string::npos) continue;
            ++found;
            EXPECT_EQ(e["level"], "error");
            // The search above succeeded, so the text is at least as long as the message and the
            // subtraction cannot wrap below zero. Comparing the tail shows that the message ends
            // the text.
            EXPECT_EQ(text.substr(text.size() - std::string(message).size()), message) << "nothing follows the message";
        }
        EXPECT_EQ(found, 1u) << message;
    }
    ASSERT_EQ(game.HookErrors().size(), 2u);
    for (const HookError& e : game.HookErrors()) EXPECT_EQ(e.kind, ErrorKind::Argument) << "the runner goes on";
    // Both start inactive, yet neither was displaced nor switched off.
    for (const char* name : {"NoRoot", "SelfRoot"}) {
        InteractiveObstacle& obstacle = ObstacleNamed(name);
        EXPECT_TRUE(obstacle.Collider()->IsEnabled()) << name;
        EXPECT_TRUE(obstacle.NavMeshObstacle()->IsEnabled()) << name;
        EXPECT_EQ(obstacle.NavMeshObstacle()->size, obstacle.Collider()->size) << name << ": the fitting ran first";
    }
    EXPECT_EQ(ObstacleNamed("NoRoot").GetObject().FindChild("Leaf")->GetTransform().LocalPosition(), Vec3{});
    EXPECT_EQ(ObstacleNamed("SelfRoot").GetTransform().LocalEulerAngles(), Vec3{});
    EXPECT_EQ(ObstacleNamed("SelfRoot").GetObject().FindChild("Hinge")->GetTransform().LocalEulerAngles(), Vec3{});
    // Two failed starts do not stop the level: its round still begins.
    EXPECT_EQ(game.Events("round").at(0)["state"], "InProgress");
}

TEST(ObstaclesTest, TheNavigationBoxIsFittedToTheColliderBeforeTheFirstFrameAndOnEveryEdit) {
    // Both gates' navigation boxes start a different size from their colliders; the second has
    // no collider, so there is nothing to fit it to.
    nlohmann::json fitted = Hazard("SlidingGate", "Fitted", kYardGateSpot);
    // The override names the child, then the component. A unit box differs from the template's
    // collider, so a matching size later can only come from the fitting.
    fitted["overrides"] = {{"Leaf", {{"components", {{"Engine.NavObstacle", {{"size", {1, 1, 1}}, {"center", {0, 0, 0}}}}}}}}};
    nlohmann::json bare = Hazard("SlidingGate", "Bare", {0, 0, 3}, {{"collider", nullptr}});
    // Both gates get the same unit box, which makes them comparable: one must change and the other
    // must not. Only the Leaf entry is set here, so the rest of this hazard's overrides stay as
    // they are.
    bare["overrides"]["Leaf"] = fitted["overrides"]["Leaf"];
    GameHarness game(YardGame(Hazards({fitted, bare, ButtonListing({"#Bare"})})));
    game.Step();

    InteractiveObstacle& gate = ObstacleNamed("Fitted");
    EXPECT_EQ(gate.NavMeshObstacle()->size, (Vec3{3.4f, 1.6f, 0.3f}));
    EXPECT_EQ(gate.NavMeshObstacle()->center, (Vec3{0, 0.8f, 0}));
    gate.Collider()->size = {2, 1, 0.5f};
    gate.Collider()->center = {0.5f, 0.5f, 0};
    EXPECT_EQ(gate.NavMeshObstacle()->size, (Vec3{3.4f, 1.6f, 0.3f})) << "only an edit refits it";
    // Assigning the collider's fields has no effect on the navigation box by itself. The edit
    // notification is what makes the obstacle copy size and centre again.
    App::Current()->NotifyEdited(gate);
    EXPECT_EQ(gate.NavMeshObstacle()->size, (Vec3{2, 1, 0.5f}));
    EXPECT_EQ(gate.NavMeshObstacle()->center, (Vec3{0.5f, 0.5f, 0}));

    InteractiveObstacle& bareGate = ObstacleNamed("Bare");
    EXPECT_EQ(bareGate.NavMeshObstacle()->size, (Vec3{1, 1, 1}));
    EXPECT_TRUE(game.HookErrors().empty()) << "a closed obstacle without a collider starts";
    // Switching needs the collider: the press fails naming it and the gate stays as it was.
    try {
        ButtonNamed("Button").Activate();
        // Reached only if the press returned normally. It records a failure without throwing, so
        // the handler below does not swallow it.
        ADD_FAILURE() << "switching without a collider must fail";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::MissingObject);
        EXPECT_NE(std::string(e.what()).find("TestYard/Hazards/Bare' needs its collider"), std::string::npos) << e.what();
    }
    // The error has to come before anything is switched. The state, the navigation box and the
    // event log are all unchanged, so no half-switched gate remains.
    EXPECT_TRUE(bareGate.IsActive());
    EXPECT_TRUE(bareGate.NavMeshObstacle()->IsEnabled());
    EXPECT_TRUE(ObstacleEvents(game).empty());
}

// ---------------------------------------------------------------- the Gates level

TEST(ObstaclesTest, APressSwitchesTheButtonsObstaclesInOrderAndTheWorldShowsWhereTheyStand) {
    GameHarness game(FixtureGame("Gates"));
    game.Step();
    EventLog& log = game.App().GetService<EventLog>();
    // Emits a fresh record and takes the last one, since the log also keeps the earlier ones. The
    // lambda returns by value, so the record in `before` stays valid after its temporary list is
    // gone.
    auto world = [&] {
        log.EmitWorld();
        return game.Events("world").back();
    };
    const nlohmann::json before = world();
    ASSERT_EQ(before["floor_buttons"].size(), 1u);
    EXPECT_EQ(before["floor_buttons"][0]["name"], "Button");
    EXPECT_EQ(before["floor_buttons"][0]["position"], (nlohmann::json{-3.0, 0.2, -4.0})) << "the middle of its collider";
    EXPECT_EQ(before["floor_buttons"][0]["obstacles"], (nlohmann::json{"Gate", "Barrier", "PenBarrier"}));
    ASSERT_EQ(before["obstacles"].size(), 3u);
    EXPECT_EQ(before["obstacles"][0], (nlohmann::json{{"name", "Gate"}, {"active", true}, {"center", {0.0, 0.8, -0.45}},
                                                      {"size", {3.4, 1.6, 0.3}}, {"yaw", 0.0}}));

    // Remembers the log's length so that only events caused by the press are read below.
    const size_t from = log.Events().size();
    ButtonNamed("Button").Activate();
    // Events of both kinds go into one list in log order. Fetching them kind by kind would lose
    // whether the button's event came before those of its obstacles.
    std::vector<std::string> trail;
    for (size_t i = from; i < log.Events().size(); ++i) {
        const nlohmann::json& e = log.Events()[i];
        if (e["kind"] == "button") trail.push_back("button " + e["name"].get<std::string>());
        if (e["kind"] == "obstacle") trail.push_back(e["name"].get<std::string>() + (e["active"] ? " closes" : " opens"));
    }
    // PenBarrier starts open and therefore closes: a press inverts each obstacle's own state
    // instead of setting them all alike.
    EXPECT_EQ(trail, (std::vector<std::string>{"button Button", "Gate opens", "Barrier opens", "PenBarrier closes"}));

    game.Step(40);
    const nlohmann::json after = world();
    EXPECT_EQ(after["obstacles"][0]["active"], false);
    EXPECT_EQ(after["obstacles"][0]["center"], (nlohmann::json{3.2, 0.8, -0.45})) << "slid along its track";
    const nlohmann::json& barrier = after["obstacles"][1];
    EXPECT_EQ(barrier["active"], false);
    // The reported yaw wraps at 360, so the expected one must too: a start at 300 would end at 30,
    // not 390.
    EXPECT_NEAR(barrier["yaw"].get<double>(), std::fmod(before["obstacles"][1]["yaw"].get<double>() + 90.0, 360.0), 0.1) << "swung open";
    EXPECT_EQ(after["obstacles"][2]["active"], true);
    EXPECT_TRUE(game.HookErrors().empty());
}

// ---------------------------------------------------------------- teardown

TEST(ObstaclesTest, APressPassesOverAnObstacleDestroyedSinceAndSwitchesTheRest) {
    GameHarness game(FixtureGame("Gates"));
    game.Step();
    // Destroyed at once and before the press, so the button's list still has an entry for an
    // obstacle that no longer exists.
    DestroyNow(ObstacleNamed("Barrier").GetObject());
    ButtonNamed("Button").Activate();
    std::vector<std::string> switched;
    for (const auto& e : ObstacleEvents(game)) switched.push_back(e["name"]);
    EXPECT_EQ(switched, (std::vector<std::string>{"Gate", "PenBarrier"}));
    game.Step(5);
    EXPECT_TRUE(game.HookErrors().empty());
}

TEST(ObstaclesTest, AReloadWhileGatesMoveAndTheCapTravelsEndsThemQuietly) {
    GameHarness game(FixtureGame("Gates"));
    game.Step();
    ButtonNamed("Button").Activate();
    game.Step(3);
    ButtonNamed("Button").Activate();  // moves and a press of the cap under way
    game.Reload();
    game.Step(3);
    EXPECT_TRUE(game.HookErrors().empty());
    // Looked up by name again, because references taken before the reload would point into the
    // scene that is gone.
    EXPECT_TRUE(ObstacleNamed("Gate").IsActive()) << "the new scene's gate, closed as authored";
    EXPECT_EQ(ObstacleNamed("Gate").Root()->LocalPosition(), Vec3{});
    // Longer than the 36 frames of a whole move, so a tween left over from before the reload would
    // have had time to shift the new gate.
    game.Step(40);
    EXPECT_EQ(ObstacleNamed("Gate").Root()->LocalPosition(), Vec3{}) << "no move of the old scene reaches it";
    EXPECT_NEAR(ButtonNamed("Button").ButtonRoot()->LocalPosition().y, ButtonNamed("Button").DefaultLocalY(), 1e-6f);
}

// ---------------------------------------------------------------- the player's touch

/// Where a bot taps the Gates level's button: the point its world record gives.
Vec3 ButtonPoint(GameHarness& game) {
    // A record is emitted first so that the last one in the log is current and the list is not
    // empty.
    game.App().GetService<EventLog>().EmitWorld();
    const nlohmann::json p = game.Events("world").back()["floor_buttons"][0]["position"];
    return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
}

std::vector<std::string> AimEvents(const GameHarness& game) {
    std::vector<std::string> out;
    for (const auto& e : game.Events("aim")) out.push_back(e["event"]);
    return out;
}

TEST(ObstacleAimTest, ATapOnAButtonPressesItWithNoChargeLeft) {
    GameHarness game(FixtureGame("Gates", 0));
    game.Step();
    const Vec3 button = ButtonPoint(game);
    // Press and release both come before the next step, so a tap that fits inside a single frame
    // has to count.
    game.PointerDownAt(button);
    game.PointerUpAt(button);
    game.Step();
    EXPECT_EQ(game.Events("button").size(), 1u);
    EXPECT_FALSE(ObstacleNamed("Gate").IsActive());
    EXPECT_TRUE(AimEvents(game).empty()) << "a press on a button is no aim";
    EXPECT_EQ(Orvekin::Gameplay::PlayerAim::Instance()->Charges(), 0);
}

TEST(ObstacleAimTest, ATapOnAButtonPressesItWhileTheLastMarkerPopsOut) {
    GameHarness game(FixtureGame("Gates", 3));
    game.Step();
    const Vec3 button = ButtonPoint(game);
    // Dropped far from the button, which stands near {-3, 0, -4}, and followed by a single frame
    // so the marker is still present for the tap.
    DropAt(game, {4, 0, -8});
    game.Step();
    // A precondition: with the marker already gone, the test would no longer cover the case it is
    // named after.
    ASSERT_NE(Marker(), nullptr) << "the marker still pops out";
    game.PointerDownAt(button);
    game.Step();
    game.PointerUpAt(button);
    game.Step();
    EXPECT_EQ(game.Events("button").size(), 1u);
    EXPECT_FALSE(ObstacleNamed("Gate").IsActive());
    // Both events belong to the drop made beforehand; the tap on the button must add no third.
    EXPECT_EQ(AimEvents(game), (std::vector<std::string>{"start", "drop"})) << "the press started no aim";
}

class ButtonUnderUiTest : public ::testing::TestWithParam<bool> {};

TEST_P(ButtonUnderUiTest, ATouchThatBeginsOverTheInterfacePressesNoButton) {
    const bool overUi = GetParam();
    GameHarness game(FixtureGame("Gates", 3));
    game.Step();
    const Vec3 button = ButtonPoint(game);
    // A panel over the whole screen, as a pause menu would be.
    Object& panel = CreateUiObject(game.App(), "Panel", &Orvekin::UI::UIProvider::Instance()->MainCanvas().GetObject());
    // Anchors at opposite corners with a size delta of zero stretch the panel over its whole
    // parent, so it covers the button wherever that appears on screen.
    RectOf(panel).SetAnchors({0, 0}, {1, 1});
    RectOf(panel).SetSizeDelta({0, 0});
    // The panel covers the screen in both runs and only this flag differs. The run with false
    // shows that it is the catching of touches, not the panel's presence, that blocks the press.
    panel.AddComponent<UiImage>().SetRaycastTarget(overUi);
    game.Step();
    game.PointerDownAt(button);
    game.Step();
    game.PointerUpAt(button);
    game.Step();
    EXPECT_EQ(game.Events("button").size(), overUi ? 0u : 1u);
    // The gate starts closed, so it is still active exactly when the panel caught the touch.
    EXPECT_EQ(ObstacleNamed("Gate").IsActive(), overUi);
}

INSTANTIATE_TEST_SUITE_P(Panel, ButtonUnderUiTest, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "CatchesTouches" : "LetsTouchesThrough"); });

}  // namespace
