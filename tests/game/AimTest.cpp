// The player's aim and its marker, played by pointer taps on the real Game scene: when a press
// aims and when it does not, releases that drop or cancel, the push ahead of the finger, the
// marker's outlines and its pop-out, and the charge count as its listeners hear it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/Object.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "game/gameplay/GameState.h"
#include "game/gameplay/PlayerAim.h"
#include "game/gameplay/UnitRecords.h"
#include "game/settings/GameSettings.h"
#include "game/ui/UIProvider.h"
#include "tests/game/RoundFixtures.h"
#include "tests/game/ThrowFixtures.h"

using namespace Engine;
using namespace TestSupport;
using Orvekin::Enums::RoundState;
using Orvekin::Gameplay::AimObject;
using Orvekin::Gameplay::GameState;
using Orvekin::Gameplay::Human;
using Orvekin::Gameplay::HumanHighlight;
using Orvekin::Gameplay::PlayerAim;

namespace {

// The Throw fixture's two groups and a patch of ground with nobody near.
const Vec3 kGroupA{-3.6f, 0, 2.0f};
const Vec3 kGroupB{3.5f, 0, -2.0f};
const Vec3 kEmptyGround{-3.0f, 0, -5.5f};

// Looked up afresh on each call and dereferenced unchecked, so it may be used only while a
// GameHarness with a loaded scene is alive.
PlayerAim& Aim() { return *PlayerAim::Instance(); }

// The tolerance holds for each axis on its own, and a miss is recorded without stopping the test.
void ExpectNear(Vec3 a, Vec3 b, float tolerance, const char* what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

/// `aim` events with their `event` field, in order.
std::vector<std::string> AimTrail(const GameHarness& game) {
    std::vector<std::string> out;
    for (const auto& e : game.Events("aim")) out.push_back(e["event"]);
    return out;
}

/// `outline` events since `from` (an index into every event): "id:on" or "id:off".
std::vector<std::string> Outlines(GameHarness& game, size_t from) {
    std::vector<std::string> out;
    const auto& events = game.App().GetService<EventLog>().Events();
    for (size_t i = from; i < events.size(); ++i)
        if (events[i]["kind"] == "outline") out.push_back(events[i]["id"].get<std::string>() + (events[i]["on"] ? ":on" : ":off"));
    return out;
}

// Taken just before an action and handed to Outlines as its start, so events from the setup stay
// out of the comparison.
size_t EventCount(GameHarness& game) { return game.App().GetService<EventLog>().Events().size(); }

std::string IdOf(const Human& human) { return Orvekin::Gameplay::ObjectId(human.GetObject()); }

/// The ground point straight along the pointer's ray at screen pixels `screen`.
Vec3 GroundUnder(Vec2 screen) {
    auto hit = Physics::Raycast(Camera::Main().ScreenPointToRay(screen), kInfinity, Orvekin::Settings::GameSettings::Instance()->GroundLayer());
    // A ray that misses fails the test but does not stop it: the origin is returned so the
    // caller's comparison can still run.
    EXPECT_TRUE(hit.has_value());
    return hit ? hit->point : Vec3{};
}

// ---------------------------------------------------------------- presses and releases

TEST(AimInputTest, WithNoChargeAPressOnTheGroundMakesNoMarker) {
    GameHarness game(ThrowGame(0));
    game.Step();
    // AimAt and PressPointFor take the ground point the marker should reach, not the one under the
    // finger. PressPointFor allows for the push ahead, so a release there drops at the target
    // itself.
    AimAt(game, kGroupA);
    game.PointerUpAt(PressPointFor(kGroupA));
    game.Step();
    EXPECT_EQ(Marker(), nullptr);
    EXPECT_TRUE(AimTrail(game).empty());
    EXPECT_EQ(game.Events("flask").size(), 0u);
}

TEST(AimInputTest, ADropSpendsAChargeAndTheFlaskIsInTheAirBeforeTheCountChanges) {
    GameHarness game(ThrowGame(3));
    game.Step();
    int flasksWhenSpent = -1;
    // Subscribed after the first step, so the level's own starting count is not heard and only the
    // drop can set the value. It stays -1 if no change is announced, which tells a missing call
    // from a call made with no flask in the air.
    Aim().OnChargesChange.Subscribe([&](int) { flasksWhenSpent = Aim().ProjectilesInAir(); });
    AimAt(game, kGroupB);
    ASSERT_NE(Marker(), nullptr);
    EXPECT_TRUE(Aim().IsAiming());
    game.PointerUpAt(PressPointFor(kGroupB));
    game.Step();
    EXPECT_EQ(AimTrail(game), (std::vector<std::string>{"start", "drop"}));
    EXPECT_EQ(Aim().Charges(), 2);
    EXPECT_EQ(flasksWhenSpent, 1);
    EXPECT_FALSE(Aim().IsAiming());
    ASSERT_EQ(game.Events("flask").size(), 1u);
    // The last aim event is the drop. Its position is an array of x, y, z, and only the two ground
    // axes are compared.
    const auto drop = game.Events("aim").back()["position"];
    EXPECT_NEAR(drop[0].get<double>(), kGroupB.x, 1e-3);
    EXPECT_NEAR(drop[2].get<double>(), kGroupB.z, 1e-3);
    EXPECT_TRUE(game.HookErrors().empty());
}

// One way to lift the finger where the pointer's ray finds no ground: past the floor's edge, on a
// wall, or in the sky.
struct CancelCase {
    const char* name;
    Vec3 release;  ///< a world point the finger is lifted over
};

class CancelTest : public ::testing::TestWithParam<CancelCase> {};

TEST_P(CancelTest, AReleaseWithNoGroundUnderItCancelsAndSpendsNothing) {
    GameHarness game(ThrowGame(3));
    game.Step();
    AimAt(game, kGroupB);
    // Kept from before the move, because the finger is about to leave the ground and the marker
    // must not follow it.
    const Vec3 before = Marker()->GetTransform().Position();
    game.PointerMoveAt(GetParam().release);
    game.Step();
    ExpectNear(Marker()->GetTransform().Position(), before, 1e-5f, "the marker stays where the ground was last");
    game.PointerUpAt(GetParam().release);
    game.Step();
    EXPECT_EQ(AimTrail(game), (std::vector<std::string>{"start", "cancel"}));
    EXPECT_EQ(Aim().Charges(), 3);
    EXPECT_EQ(game.Events("charges").size(), 1u) << "only the level's count";
    EXPECT_EQ(game.Events("flask").size(), 0u);
    ASSERT_NE(Marker(), nullptr);
    // The marker is still there in the frame of the release, since its pop-out takes time;
    // IsRemoving tells this state from an active aim.
    EXPECT_TRUE(Marker()->IsRemoving());
}

INSTANTIATE_TEST_SUITE_P(Releases, CancelTest,
                         ::testing::Values(CancelCase{"OffTheFloor", {0, 0, 12}}, CancelCase{"OverTheFarWall", {0, 1.6f, 8.5f}},
                                           CancelCase{"IntoTheSky", {0, 30, 60}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AimInputTest, APressWhileTheLastMarkerPopsOutMakesNoMarker) {
    GameHarness game(ThrowGame(3));
    game.Step();
    AimAt(game, kGroupB);
    game.PointerUpAt({0, 30, 60});  // a cancel: the charge stays, the marker pops out for 0.35 s
    game.Step();
    game.Step(18);
    // The release was handled in the first step and 18 more have passed, so this press is handled
    // 19 frames after it: 19 / 60 = 0.32 s, just inside the 0.35 s pop-out.
    game.PointerDownAt(PressPointFor(kGroupA));
    game.PointerUpAt(PressPointFor(kGroupA));
    game.Step();
    EXPECT_EQ(AimTrail(game), (std::vector<std::string>{"start", "cancel"})) << "0.32 s after the release";
    // Three more frames make 22 since the release, or 0.37 s, which is past the pop-out. The same
    // press then starts a new aim, so it was the old marker that blocked the earlier one.
    game.Step(3);
    ASSERT_EQ(Marker(), nullptr) << "gone 0.35 s after the release";
    game.PointerDownAt(PressPointFor(kGroupA));
    game.Step();
    EXPECT_EQ(AimTrail(game), (std::vector<std::string>{"start", "cancel", "start"}));
}

// Both events are queued before a single step, so the aim has to start and drop within one frame,
// with no frame in which the finger is seen held down.
TEST(AimInputTest, ATapWithItsPressAndReleaseInOneFrameThrowsWhereItWas) {
    GameHarness game(ThrowGame(3));
    game.Step();
    game.PointerDownAt(PressPointFor(kGroupB));
    game.PointerUpAt(PressPointFor(kGroupB));
    game.Step();
    EXPECT_EQ(AimTrail(game), (std::vector<std::string>{"start", "drop"}));
    EXPECT_EQ(Aim().Charges(), 2);
    EXPECT_FALSE(Aim().IsAiming());
}

// The parameter says whether the panel catches touches. The false case is the control: it shows
// that the same drag would aim if the panel did not take the press.
class PressOverUiTest : public ::testing::TestWithParam<bool> {};

TEST_P(PressOverUiTest, ATouchThatBeginsOverTheInterfaceNeverAims) {
    const bool overUi = GetParam();
    GameHarness game(ThrowGame(3));
    game.Step();
    // A panel over the lower half of the screen, as a button bar would be.
    Object& panel = CreateUiObject(game.App(), "Panel", &Orvekin::UI::UIProvider::Instance()->MainCanvas().GetObject());
    // Anchors from the bottom left corner to the full width and half the height, with no size
    // added, make the panel cover exactly the lower half of its parent.
    RectOf(panel).SetAnchors({0, 0}, {1, 0.5f});
    RectOf(panel).SetSizeDelta({0, 0});
    panel.AddComponent<UiImage>().SetRaycastTarget(overUi);
    game.Step();
    game.PointerDown({540, 800});  // over the panel, with the floor under it
    game.Step();
    game.PointerMove({540, 1000});  // dragged onto the open ground
    game.Step();
    game.PointerMove({540, 1200});
    game.Step();
    game.PointerUp({540, 1200});
    game.Step();
    // Only where the touch began decides. With the panel catching it, neither the drag onto open
    // ground nor the release there starts an aim, and no charge is spent.
    if (overUi) {
        EXPECT_TRUE(AimTrail(game).empty());
        EXPECT_EQ(Aim().Charges(), 3);
    } else {
        EXPECT_EQ(AimTrail(game), (std::vector<std::string>{"start", "drop"})) << "the same touch aims without the panel";
    }
}

INSTANTIATE_TEST_SUITE_P(Panel, PressOverUiTest, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "CatchesTouches" : "LetsTouchesThrough"); });

TEST(AimInputTest, WithNoAimOffsetTheMarkerSitsUnderTheFinger) {
    GameHarness game(ThrowGame(3));
    // Set before the first step and the press, so the aim is worked out with no push from its
    // start.
    SetGameSetting(game, "aimOffset", "0");
    game.Step();
    game.PointerDown({700, 1000});
    game.Step();
    ASSERT_NE(Marker(), nullptr);
    ExpectNear(Marker()->GetTransform().Position(), GroundUnder({700, 1000}), 1e-4f, "under the finger");
    ExpectNear(Aim().AimPush(), Vec3::Zero(), 1e-6f, "no push");
}

class StraightDownTest : public ::testing::TestWithParam<float> {};

// Looking straight down, the camera's forward has no part along the ground, so the push can only
// take its direction from the camera's up. At yaw 30 that is (sin 30, 0, cos 30) = (0.5, 0, 0.87)
// times the offset.
TEST_P(StraightDownTest, ACameraLookingStraightDownPushesByTheOffsetAlongItsUp) {
    const float yaw = GetParam();
    GameHarness game(ThrowGame(3));
    game.Step();
    Camera::Main().GetTransform().SetPositionAndRotation({0, 20, 0}, Quat::Euler(90, yaw, 0));
    game.PointerDown({540, 960});
    game.Step();
    ASSERT_NE(Marker(), nullptr);
    const float offset = Orvekin::Settings::GameSettings::Instance()->AimOffset();
    const float radians = yaw * 3.14159265f / 180;
    // The push is measured as the marker's distance from the ground under the same pixel, so it
    // does not rely on what AimPush reports.
    const Vec3 push = Marker()->GetTransform().Position() - GroundUnder({540, 960});
    ExpectNear(push, Vec3{std::sin(radians), 0, std::cos(radians)} * offset, 1e-4f, "along the camera's up");
    EXPECT_NEAR(push.Length(), offset, 1e-4f);
}

// 180 is added because a minus sign is not allowed in a test name. Yaw -90 therefore runs as
// Yaw90, 0 as Yaw180 and 180 as Yaw360.
INSTANTIATE_TEST_SUITE_P(Yaws, StraightDownTest, ::testing::Values(0.0f, 30.0f, -90.0f, 180.0f),
                         [](const auto& info) { return "Yaw" + std::to_string(static_cast<int>(info.param) + 180); });

TEST(AimInputTest, AWinWhileHeldPopsTheMarkerOutAndTheReleaseDoesNothing) {
    GameHarness game(ThrowGame(3));
    game.Step();
    AimAt(game, kGroupB);
    // The round is won with the finger still down and no step in between, so the state and the
    // marker are checked right after the turning. The aim then ends with "hide" rather than
    // "cancel", and the later release finds nothing to drop.
    TurnEveryHuman();
    ASSERT_EQ(GameState::Instance()->State(), RoundState::Completed);
    ASSERT_NE(Marker(), nullptr);
    EXPECT_TRUE(Marker()->IsRemoving());
    game.PointerUpAt(PressPointFor(kGroupB));
    game.Step();
    EXPECT_EQ(AimTrail(game), (std::vector<std::string>{"start", "hide"}));
    EXPECT_EQ(Aim().Charges(), 3);
    EXPECT_EQ(game.Events("flask").size(), 0u);
    // 25 frames are about 0.42 s, enough for the 0.35 s pop-out to finish.
    game.Step(25);
    EXPECT_EQ(Marker(), nullptr);
    EXPECT_TRUE(game.HookErrors().empty());
}

TEST(AimInputTest, EveryCountChangeReachesTheListenersFromTheLevelsStartOn) {
    GameHarness game(ThrowGame(3));
    std::vector<int> heard;
    // Subscribed before the first step, unlike in the drop test, so that the level's starting
    // count is heard too.
    Aim().OnChargesChange.Subscribe([&](int count) { heard.push_back(count); });
    game.Step();
    DropAt(game, kEmptyGround);  // a miss: the charge comes back
    StepUntilLanded(game);
    // Lets the first marker finish its pop-out; a press during it would make no marker and the
    // second drop would be lost.
    game.Step(25);
    DropAt(game, kGroupA);
    StepUntilLanded(game);
    // 3 from the level's start, 2 for the drop on empty ground, 3 when that miss gives its charge
    // back, and 2 for the drop on the group, which hits and is not returned.
    EXPECT_EQ(heard, (std::vector<int>{3, 2, 3, 2}));
}

// ---------------------------------------------------------------- the marker

struct StillCase {
    const char* name;
    // The whole distance in metres along x, covered in three equal moves.
    float moved;
    // Used twice: as the number of outline events after the press and as the size of the marker's
    // list at the end.
    size_t outlined;
};

class MarkerMoveTest : public ::testing::TestWithParam<StillCase> {};

TEST_P(MarkerMoveTest, TheOutlinesFollowOnlyMovesOfMoreThanATenth) {
    GameHarness game(ThrowGame(3));
    game.Step();
    const Vec3 at = PressPointFor(kGroupA);
    // A plain press rather than AimAt, because the marker starts with nothing outlined even though
    // the group is in reach. That is why the case without a move expects 0.
    game.PointerDownAt(at);
    game.Step();
    const size_t from = EventCount(game);
    for (int i = 1; i <= 3; ++i) {  // in small steps: only the distance from the last update counts
        // For 0.12 the finger stands at 0.04, 0.08 and 0.12 m. No single move exceeds a tenth, but
        // the distance from the last update does at the third, and the outlines refresh. For 0.09
        // it stays below throughout.
        game.PointerMoveAt(at + Vec3{GetParam().moved * static_cast<float>(i) / 3, 0, 0});
        game.Step();
    }
    EXPECT_EQ(Outlines(game, from).size(), GetParam().outlined);
    EXPECT_EQ(Marker()->HighlightedUnits().size(), GetParam().outlined);
}

INSTANTIATE_TEST_SUITE_P(Moves, MarkerMoveTest,
                         ::testing::Values(StillCase{"Still", 0, 0}, StillCase{"ANinetiethOfAMetre", 0.09f, 0},
                                           StillCase{"MoreThanATenth", 0.12f, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MarkerTest, OneHumanLeavesAndAnotherEntersInTheSameFrame) {
    GameHarness game(UnitsGame({{"templates/units/Human", {-2, 0, 0}}, {"templates/units/Human", {3, 0, 0}}}));
    game.Step();
    std::vector<Human*> humans = LiveHumans();
    ASSERT_EQ(humans.size(), 2u);
    // The marker is 1.5 m from the first human and 3.5 m from the second. Moved to x = 1 it is 3 m
    // and 2 m away, so one leaves its reach as the other enters.
    AimAt(game, {-0.5f, 0, 0});
    ASSERT_TRUE(humans[0]->Highlight()->IsOutlined());
    const size_t from = EventCount(game);
    // The number of the frame that the next step will run, taken before it so the outline event
    // can be matched to it.
    const uint64_t frame = Time::Frame() + 1;
    game.PointerMoveAt(PressPointFor({1, 0, 0}));
    game.Step();
    // The order matters as well: the human left behind is switched off before the new one is
    // switched on.
    EXPECT_EQ(Outlines(game, from), (std::vector<std::string>{IdOf(*humans[0]) + ":off", IdOf(*humans[1]) + ":on"}));
    std::vector<uint64_t> entered;
    for (const auto& e : game.Events("outline"))
        if (e["id"] == IdOf(*humans[1])) entered.push_back(e["frame"]);
    EXPECT_EQ(entered, std::vector<uint64_t>{frame}) << "in the frame the other left";
    EXPECT_FALSE(humans[0]->Highlight()->IsOutlined());
    EXPECT_TRUE(humans[1]->Highlight()->IsOutlined());
    ASSERT_EQ(Marker()->HighlightedUnits().size(), 1u);
    // The list holds references to the highlight components, not to the humans.
    EXPECT_EQ(Marker()->HighlightedUnits()[0].Get(), humans[1]->Highlight());
}

TEST(MarkerTest, AnImmuneHumanInReachIsNeverOutlined) {
    GameHarness game(UnitsGame({{"templates/units/ImmuneHuman", {0, 0, 0}}, {"templates/units/Human", {1, 0, 0}}}));
    game.Step();
    AimAt(game, {0.2f, 0, 0});
    // The move of 0.4 m is past the tenth that refreshes the outlines, so the immune human is
    // passed over in an update too, not just when the aim begins.
    game.PointerMoveAt(PressPointFor({0.6f, 0, 0}));
    game.Step();
    const std::vector<Human*> humans = LiveHumans();
    EXPECT_FALSE(humans[0]->Highlight()->IsOutlined());
    EXPECT_TRUE(humans[1]->Highlight()->IsOutlined());
    // Read from the first event on, so a brief outline on the immune human that was taken back
    // would also show up here.
    EXPECT_EQ(Outlines(game, 0), std::vector<std::string>{IdOf(*humans[1]) + ":on"});
}

TEST(MarkerTest, ATurnedHumanLeavesTheListWithoutACallOnIt) {
    // Two humans 2.2 m apart, both in reach of a marker between them; the zombie the first turns
    // into needs some 20 frames to reach the second.
    GameHarness game(UnitsGame({{"templates/units/Human", {0, 0, 0}}, {"templates/units/Human", {2.2f, 0, 0}},
                                {"templates/units/Human", {-6, 0, -6}}}));
    game.Step();
    AimAt(game, {1.1f, 0, 0});
    std::vector<Human*> humans = LiveHumans();
    ASSERT_EQ(Marker()->HighlightedUnits().size(), 2u);
    // A Ref turns false when its object is gone, whereas the plain pointers in the vector would
    // dangle. The first human's pointer must not be used after the next step.
    Ref<Human> second(humans[1]);
    humans[0]->TurnToZombie();
    game.Step();  // its object goes at the frame's end
    // Taken after the turned human is gone, so whatever the turning itself logged is left out and
    // only the coming refresh is judged.
    const size_t from = EventCount(game);
    game.PointerMoveAt(PressPointFor({1.3f, 0, 0}));
    game.Step();
    ASSERT_TRUE(second) << "the other is still a human";
    EXPECT_EQ(Outlines(game, from), std::vector<std::string>{}) << "no call on the turned one, the other stays on";
    ASSERT_EQ(Marker()->HighlightedUnits().size(), 1u);
    EXPECT_EQ(Marker()->HighlightedUnits()[0].Get(), second->Highlight());
    EXPECT_TRUE(game.HookErrors().empty());
}

// The scale and the radius are JSON text, put as they are into the template and the settings.
struct ScaleCase {
    const char* name;
    const char* templateScale;
    const char* radius;
    float expected;
};

class AreaScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(AreaScaleTest, TheRadiusVisualIsScaledToTheInfectionRadius) {
    const ScaleCase& c = GetParam();
    GameHarness::Options o = ThrowGame(3);
    // The Area entry is given a scale of its own, so the test shows that the radius replaces it
    // rather than multiplying it: [7, 7, 7] with radius 2.5 must give 2.5 on each axis, not 17.5.
    o.replacedFiles["templates/aim/AimMarker.json"] =
        EditedSourceResource("templates/aim/AimMarker.json", "{\"name\": \"Area\", \"transform\": {\"position\": [0, 0.03, 0]}",
                             std::string("{\"name\": \"Area\", \"transform\": {\"position\": [0, 0.03, 0], \"scale\": ") + c.templateScale + "}");
    GameHarness game(o);
    SetGameSetting(game, "infectionRadius", c.radius);
    game.Step();
    AimAt(game, kGroupB);
    ExpectNear(Marker()->GetObject().FindChild("Area")->GetTransform().LocalScale(), Vec3{1, 1, 1} * c.expected, 1e-6f, c.name);
}

INSTANTIATE_TEST_SUITE_P(Templates, AreaScaleTest,
                         ::testing::Values(ScaleCase{"LargerTemplate", "[7, 7, 7]", "2.5", 2.5f},
                                           ScaleCase{"UnevenTemplate", "[0.5, 3, 2]", "4", 4.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MarkerTest, OnRemovalTheClosedHandGoesAtOnceAndTheOpenOneShrinksForAThirdOfASecond) {
    GameHarness game(ThrowGame(3));
    game.Step();
    AimAt(game, kGroupB);
    Object& marker = Marker()->GetObject();
    // The marker is destroyed during the test. This Ref tells when, and the plain references to
    // the hands may be used only until then.
    Ref<Object> alive(&marker);
    Object& closed = *marker.FindChild("HandClosed");
    Object& opened = *marker.FindChild("HandOpened");
    EXPECT_TRUE(closed.IsActiveSelf());
    EXPECT_FALSE(opened.IsActiveSelf());
    const Vec3 full = opened.GetTransform().LocalScale();
    game.PointerUpAt(PressPointFor(kGroupB));
    game.Step();
    EXPECT_FALSE(closed.IsActiveSelf());
    EXPECT_TRUE(opened.IsActiveSelf());
    // With the release step this makes 18 frames, or 0.3 s. The easing first grows the hand beyond
    // its full size, so an earlier check against the full scale could fail.
    game.Step(17);  // 0.3 s: past the in-back's first swell
    const float late = opened.GetTransform().LocalScale().x;
    EXPECT_GT(late, 0);
    EXPECT_LT(late, full.x);
    game.Step(2);  // 0.33 s
    ASSERT_TRUE(alive);
    EXPECT_LT(opened.GetTransform().LocalScale().x, late);
    // 22 frames since the release, 0.37 s, are past the 0.35 s of the pop-out; the check before
    // it, at 20 frames, still found the marker.
    game.Step(2);  // 0.37 s
    EXPECT_FALSE(alive) << "the marker goes when the open hand has shrunk away";
}

}  // namespace
