// The HUD's icons in the world and on the canvas: floating icons over a fixed world point, flying
// icons bent to one side, labels that face the camera and the humans' aim highlight.
#include <gtest/gtest.h>

#include "engine/assets/Template.h"
#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "engine/render/Outline.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/gameplay/HumanHighlight.h"
#include "game/ui/CameraLookLabel.h"
#include "game/ui/FloatingObject.h"
#include "game/ui/IconFly.h"
#include "game/ui/UIProvider.h"
#include "tests/game/GameHarness.h"

using namespace Engine;
using Orvekin::Gameplay::HumanHighlight;
using Orvekin::UI::CameraLookLabel;
using Orvekin::UI::FloatingObject;
using Orvekin::UI::IconFly;
using Orvekin::UI::UIProvider;
using TestSupport::GameHarness;

namespace {

// The singleton is dereferenced without a null check, so a GameHarness has to be alive whenever
// this is called. Right after the harness is built is early enough: several tests call it before
// their first Step.
UIProvider& Provider() { return *UIProvider::Instance(); }

/// An instance of a template written here, under `parent`.
Object& Spawn(const nlohmann::json& node, Object* parent = nullptr) { return Instantiate(Template("tests/HudIcon", node), parent); }

/// Where the main camera puts a world point, as an offset from the canvas centre.
Vec2 CanvasPointOf(Vec3 world) {
    // Viewport coordinates have their centre at 0.5, so subtracting 0.5 and scaling by the canvas
    // size gives an offset from the middle: a viewport x of 0.75 on a canvas 1000 wide becomes
    // 250. The camera's pose at the moment of the call is used, so the point must be computed
    // again after each camera move.
    const Vec3 v = Camera::Main().WorldToViewportPoint(world);
    const Vec2 size = Provider().MainCanvas().Size();
    return {(v.x - 0.5f) * size.x, (v.y - 0.5f) * size.y};
}

// Each axis has its own EXPECT, so one that is off does not hide the other, and `what` tells which
// step of a loop or test failed.
void ExpectNear(Vec2 actual, Vec2 expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// ---------------------------------------------------------------- floating icons

const nlohmann::json kFloatingIcon = R"({"name": "InfectionIcon", "rect": {"sizeDelta": [96, 96]},
    "transform": {"scale": [1.5, 1.5, 1.5]},
    "components": [{"type": "Orvekin.UI.FloatingObject", "offset": [0, 2, 0], "eventName": "infection"}]})"_json;

// The icon's two seconds begin here, with its creation, and not with Initialize. The returned
// reference is dead once they are over, so tests that step past that point watch the object
// through a Ref.
FloatingObject& MakeFloatingIcon() {
    return *Spawn(kFloatingIcon, &Provider().PopUpTextsRoot().GetObject()).GetComponent<FloatingObject>();
}

TEST(FloatingObjectTest, StandsOverItsPointAsTheCameraMovesAndIsGoneTwoSecondsAfterItsCreation) {
    GameHarness game({});
    game.Step();
    FloatingObject& icon = MakeFloatingIcon();
    // A Ref turns false once its object is destroyed. The plain references `icon` and `rect` give
    // no such sign and must not be used after that.
    Ref<Object> alive(&icon.GetObject());
    const Vec3 spot{3, 0, 4};  // where a running zombie was: the icon stays, the zombie goes on
    icon.Initialize(spot);
    const Vec3 over = spot + Vec3{0, 2, 0};
    EXPECT_EQ(icon.TargetPosition(), over);
    RectTransform& rect = RectOf(icon.GetObject());
    // No frame runs between Initialize and this check, so Initialize itself must place the icon;
    // waiting for the next update would show it in the wrong spot for a frame.
    ExpectNear(rect.AnchoredPosition(), CanvasPointOf(over), 1e-3f, "placed at once");
    EXPECT_EQ(rect.LocalScale(), Vec3::Zero()) << "pops in from nothing";

    Transform& eye = Camera::Main().GetTransform();
    for (int second = 0; second < 2; ++second) {
        for (int i = 0; i < 25; ++i) {
            // The camera moves before the Step, so the icon's update in that same frame has to
            // pick up the new pose. An icon that lagged one frame behind would miss the tolerance.
            eye.SetPosition(eye.Position() + Vec3{0.05f, 0, 0.02f});
            game.Step();
            // This is an ASSERT because the next line reads `rect`, which belongs to the icon's
            // object.
            ASSERT_TRUE(alive);
            ExpectNear(rect.AnchoredPosition(), CanvasPointOf(over), 1e-2f, "follows the camera");
        }
        // Checked once, after 25 frames or about 0.42 s. The pop-in must end at the 1.5 of the
        // template and not at a plain scale of 1.
        if (second == 0) ExpectNear(rect.LocalScale(), {1.5f, 1.5f, 1.5f}, 1e-6f, "popped in to its template's scale");
    }
    // The loops ran 2 × 25 = 50 frames, and 67 more make 117, which is 1.95 s at 60 frames a
    // second. The next 4 bring it to 121 frames, just past two seconds, so the lifetime is pinned
    // from both sides.
    game.Step(67);  // 1.95 s since its creation
    EXPECT_TRUE(alive);
    game.Step(4);
    EXPECT_FALSE(alive) << "still there 2 s after its creation";
    EXPECT_TRUE(game.HookErrors().empty());
}

TEST(FloatingObjectTest, LivesTwoSecondsEvenWhenNeverInitialisedAndReportsEachPlacement) {
    GameHarness game({});
    Ref<Object> idle(&MakeFloatingIcon().GetObject());
    FloatingObject& placed = MakeFloatingIcon();
    placed.Initialize({-1, 0.5f, 2});
    // 125 frames are about 2.08 s, enough for both icons to end. The events are read afterwards,
    // as the harness keeps them beyond the icons' lives.
    game.Step(125);
    EXPECT_FALSE(idle);
    std::vector<nlohmann::json> icons = game.Events("icon");
    ASSERT_EQ(icons.size(), 1u) << "only an initialised icon is reported";
    EXPECT_EQ(icons[0]["name"], "infection");
    // The reported y is 0.5 and not 2.5: the event carries the point passed to Initialize, without
    // the template's offset of 2. The three numbers are exact in binary, so they can be compared
    // without a tolerance.
    EXPECT_EQ(icons[0]["position"], nlohmann::json({-1.0, 0.5, 2.0})) << "the point it was given";
}

TEST(FloatingObjectTest, DestroyedDuringItsPopInEndsItsTweenQuietly) {
    GameHarness game({});
    FloatingObject& icon = MakeFloatingIcon();
    icon.Initialize({0, 0, 0});
    game.Step(5);
    game.App().DestroyNow(icon.GetObject());
    // Thirty more frames give a tween that outlived its icon the chance to run and touch the dead
    // object, which would show up among the hook errors.
    game.Step(30);
    EXPECT_TRUE(game.HookErrors().empty());
}

// ---------------------------------------------------------------- flying icons

nlohmann::json FlyingIcon(Vec2i curvature) {
    nlohmann::json icon = R"({"name": "FlaskFly", "rect": {"anchoredPosition": [-200, -500], "sizeDelta": [80, 80]},
        "components": [{"type": "Orvekin.UI.IconFly", "flyTime": 1, "flyEase": "Linear", "eventName": "flask_fly"}]})"_json;
    // The pair acts as a whole-number range whose upper end is left out, so {50, 51} can only give
    // 50 and {0, 1} only 0. That is how the tests below get a fixed bend from a random pick.
    icon["components"][0]["curvature"] = {curvature.x, curvature.y};
    return icon;
}

/// A flight on a canvas of scale factor 2 (a 2160 × 3840 screen), halfway and at its end.
struct Flight {
    // The order matters: one frame runs first, then `from` and `to` are read before the flight
    // moves the icon. With a flyTime of 1 and linear easing, 30 frames bring it to exactly half
    // its path. The callback captures `this`, so a Flight must stay where it was built while its
    // icon is under way.
    explicit Flight(Vec2i curvature) : game({.screen = {2160, 3840}}) {
        game.Step();
        RectTransform& target = Provider().FlaskIcon();
        icon = &Spawn(FlyingIcon(curvature), target.GetObject().Parent());
        from = icon->GetTransform().Position();
        to = target.Position();
        icon->GetComponent<IconFly>()->FlyToTarget(target, [this] { ++arrivals; });
        game.Step(30);
        halfway = icon->GetTransform().Position();
    }
    /// The offset of the halfway point from the middle of the straight line, in the canvas's world
    /// units (screen pixels): the designer's bend times the scale factor.
    Vec2 Bend() const { return {halfway.x - (from.x + to.x) / 2, halfway.y - (from.y + to.y) / 2}; }
    /// Positive when the bend lies to the left of the direction of travel.
    float LeftOfTravel() const {
        // This is the z part of the cross product of travel and bend. Travelling (100, 0) with a
        // bend of (0, 20) gives 100 × 20 − 0 × 0 = 2000, positive, hence left. Only the sign
        // matters, as the size grows with the distance flown.
        const Vec2 b = Bend();
        return (to.x - from.x) * b.y - (to.y - from.y) * b.x;
    }
    // Declared first so that the game is built before the other members and destroyed after them.
    GameHarness game;
    // A plain pointer that dangles once the flight has removed the icon. Wrap it in a Ref before
    // stepping further.
    Object* icon = nullptr;
    Vec3 from, to, halfway;
    int arrivals = 0;
};

TEST(IconFlyTest, FiftyOnACanvasOfScaleTwoBendsAHundredPixelsToTheLeft) {
    Flight flight({50, 51});
    // The hundred pixels expected below are 50 × 2, so another scale factor would make the next
    // checks meaningless and the test stops here.
    ASSERT_FLOAT_EQ(Provider().MainCanvas().ScaleFactor(), 2.0f);
    EXPECT_NEAR(flight.Bend().Length(), 100, 0.75f);
    EXPECT_GT(flight.LeftOfTravel(), 0);
}

TEST(IconFlyTest, ANegativeBendGoesRightAndZeroFliesStraight) {
    {
        Flight right({-30, -29});
        // Length drops the sign: a bend of −30 at scale 2 measures 60 either way. Only
        // LeftOfTravel tells the sides apart.
        EXPECT_NEAR(right.Bend().Length(), 60, 0.75f);
        EXPECT_LT(right.LeftOfTravel(), 0);
    }  // one game at a time
    Flight straight({0, 1});
    EXPECT_NEAR(straight.Bend().Length(), 0, 0.75f);
}

TEST(IconFlyTest, ArrivesOnTheTargetCallsBackOnceAndRemovesItself) {
    Flight flight({50, 51});
    Ref<Object> icon(flight.icon);
    EXPECT_EQ(flight.arrivals, 0);
    // The constructor already ran 30 frames, so these 31 end at frame 61, one past the flight's
    // full second.
    flight.game.Step(31);
    EXPECT_EQ(flight.arrivals, 1);
    EXPECT_FALSE(icon);
    ExpectNear(Vec2{flight.to.x, flight.to.y}, Provider().FlaskIcon().Position().XY(), 1e-3f, "the target did not move");
    std::vector<nlohmann::json> events = flight.game.Events("icon");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["name"], "flask_fly");
    EXPECT_EQ(events[0]["position"], nlohmann::json({-200.0, -500.0})) << "where the flight starts on the canvas";
}

TEST(IconFlyTest, ACompletionThatDestroysTheIconItselfLeavesNothingBehind) {
    GameHarness game({});
    RectTransform& target = Provider().FlaskIcon();
    Object& icon = Spawn(FlyingIcon({0, 1}), target.GetObject().Parent());
    Ref<Object> alive(&icon);
    // The callback destroys the very icon that is calling it. The flight's own removal afterwards
    // has to cope with an object that is already gone.
    icon.GetComponent<IconFly>()->FlyToTarget(target, [&] { game.App().DestroyNow(icon); });
    game.Step(70);
    EXPECT_FALSE(alive);
    EXPECT_TRUE(game.HookErrors().empty());
}

TEST(IconFlyTest, AnIconDestroyedInFlightNeverCallsBack) {
    GameHarness game({});
    RectTransform& target = Provider().FlaskIcon();
    Object& icon = Spawn(FlyingIcon({10, 20}), target.GetObject().Parent());
    int arrivals = 0;
    icon.GetComponent<IconFly>()->FlyToTarget(target, [&] { ++arrivals; });
    game.Step(20);
    Destroy(icon);
    // The icon was destroyed after 20 of its 60 frames. Stepping 60 more goes well past the moment
    // it would have arrived, so a late callback would be counted.
    game.Step(60);
    EXPECT_EQ(arrivals, 0);
    EXPECT_TRUE(game.HookErrors().empty());
}

TEST(IconFlyTest, TheBendPointIsTheMiddlePlusTheBendAlongTheLeftNormal) {
    struct Case {
        Vec3 from, to;
        float bend;
        Vec3 middle;
    };
    // From (0, 0) to (100, 0) the middle is (50, 0) and the left normal (0, 1), so a bend of 20
    // gives (50, 20). Going up the y axis the left normal is (−1, 0), which gives (−20, 50). In
    // the third case the ends differ only in z: there is no direction on the canvas, so the bend
    // of 40 is dropped and the point stays in the middle.
    for (const Case& c : {Case{{0, 0, 0}, {100, 0, 0}, 20, {50, 20, 0}}, Case{{0, 0, 0}, {0, 100, 0}, 20, {-20, 50, 0}},
                          Case{{10, 10, 5}, {10, 10, 9}, 40, {10, 10, 0}}, Case{{0, 0, 0}, {100, 0, 0}, -20, {50, -20, 0}}}) {
        const std::array<Vec3, 3> path = IconFly::FlightPath(c.from, c.to, c.bend);
        ExpectNear(path[0], {c.from.x, c.from.y, 0}, 1e-5f, "starts where the icon is, on z 0");
        ExpectNear(path[1], c.middle, 1e-4f, "the bend point");
        ExpectNear(path[2], {c.to.x, c.to.y, 0}, 1e-5f, "ends on the target");
    }
}

// ---------------------------------------------------------------- facing the camera

struct Pose {
    // Also becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    Vec3 camera;
    Vec3 cameraEuler;
    Vec3 label;
};

class CameraLookLabelTest : public ::testing::TestWithParam<Pose> {};

TEST_P(CameraLookLabelTest, ForwardPointsAwayFromTheCameraAndUpFollowsTheCamerasUp) {
    const Pose& pose = GetParam();
    GameHarness game({});
    Transform& eye = Camera::Main().GetTransform();
    Object& label = game.App().CreateObject("Label");
    label.GetTransform().SetPosition(pose.label);
    label.AddComponent<CameraLookLabel>();
    for (int moved = 0; moved < 2; ++moved) {
        // The second time the camera moves after the label's start: it keeps facing it.
        eye.SetPosition(pose.camera + Vec3{0, 0, -2.0f * moved});
        eye.SetEulerAngles(pose.cameraEuler);
        game.Step();
        const Transform& t = label.GetTransform();
        // The unit vector from the camera to the label. The label's forward runs along it, away
        // from the viewer, so its face is not seen mirrored.
        const Vec3 dir = (t.Position() - eye.Position()).Normalized();
        ExpectNear(t.Forward(), dir, 1e-4f, std::string(pose.name) + ": forward");
        EXPECT_NEAR(Dot(t.Up(), dir), 0, 1e-4f) << pose.name << ": up is square to the view line";
        // 0.7 is roughly the cosine of 45 degrees: off centre the label's up may tilt away from
        // the camera's, but by less than that.
        EXPECT_GT(Dot(t.Up(), eye.Up()), 0.7f) << pose.name << ": up leans the camera's way";
        // The cross product is the normal of the plane through the view line and the camera's
        // right, so a zero dot product means the label's right lies in that plane.
        EXPECT_NEAR(Dot(t.Right(), Cross(dir, eye.Right())), 0, 1e-4f) << pose.name << ": right lies in the plane of view line and camera right";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Poses, CameraLookLabelTest,
    ::testing::Values(Pose{"DeadAhead", {0, 0, 0}, {0, 0, 0}, {0, 0, 10}}, Pose{"Rolled", {0, 0, 0}, {0, 0, 30}, {0, 0, 10}},
                      Pose{"GameCameraOffCentre", {0, 22, -23}, {46, 0, 0}, {4, 0.8f, 3}},
                      Pose{"LookingDownSideways", {5, 10, 0}, {70, -40, 0}, {-2, 0, 6}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CameraLookLabelFacingTest, DeadAheadTheLabelTakesTheCamerasOwnRotation) {
    for (Vec3 euler : {Vec3{0, 0, 0}, Vec3{0, 0, 30}, Vec3{55, 0, 0}, Vec3{20, 135, -15}}) {
        const Quat eye = Quat::Euler(euler);
        const Vec3 camera{1, 2, 3};
        // The label sits 8 units along the camera's own forward, so the view line and that forward
        // coincide and the whole rotation must match, roll included. Comparing turned axes avoids
        // the trouble that a quaternion and its negative are the same rotation.
        const Quat facing = CameraLookLabel::FacingRotation(camera + eye * Vec3{0, 0, 8}, camera, eye * Vec3::Right());
        ExpectNear(facing * Vec3::Up(), eye * Vec3::Up(), 1e-4f, "up");
        ExpectNear(facing * Vec3::Forward(), eye * Vec3::Forward(), 1e-4f, "forward");
    }
    // With label and camera on one point there is no view direction to normalise, so the identity
    // is the expected answer.
    const Quat onTop = CameraLookLabel::FacingRotation({1, 2, 3}, {1, 2, 3}, Vec3::Right());
    ExpectNear(onTop * Vec3::Forward(), Vec3::Forward(), 1e-6f, "a label on the camera keeps the identity");
}

// ---------------------------------------------------------------- the aim highlight

const nlohmann::json kHighlightedHuman = R"({"name": "Human", "id": "self", "components": [
    {"type": "Engine.MeshRenderer", "mesh": "Humanoid"},
    {"type": "Engine.Outline", "color": "#1f1f24", "width": 0.04},
    {"type": "Engine.Outline", "name": "Highlight", "color": "#ffe14d", "width": 0.12},
    {"type": "Orvekin.Gameplay.HumanHighlight",
     "outlines": [{"object": "#self", "component": "Engine.Outline", "name": "Highlight"}]}]})"_json;

TEST(HumanHighlightTest, StartsOffAndSwitchesOnlyTheHighlightOutline) {
    GameHarness game({});
    Object& human = Spawn(kHighlightedHuman);
    Outline& dark = *human.GetComponent<Outline>();
    // Both outlines have the same type, so the highlight can only be told apart by its name. The
    // lookup without a name stands for the dark rim, listed first in the data.
    Outline& highlight = *human.GetComponent<Outline>("Highlight");
    EXPECT_TRUE(highlight.IsEnabled()) << "as its data says, until its first frame";
    game.Step();
    EXPECT_FALSE(highlight.IsEnabled()) << "every human starts without its highlight";
    EXPECT_TRUE(dark.IsEnabled());
    HumanHighlight& switcher = *human.GetComponent<HumanHighlight>();
    // The repeated `true` shows that ToggleOutline sets the state it is given and does not flip
    // the current one.
    for (bool on : {true, true, false, true, false}) {
        switcher.ToggleOutline(on);
        EXPECT_EQ(highlight.IsEnabled(), on);
        EXPECT_TRUE(dark.IsEnabled()) << "the dark rim is never switched";
    }
}

TEST(HumanHighlightTest, AnOutlineThatDiedIsAMissingObjectErrorNamingTheHuman) {
    GameHarness game({});
    Object& human = Spawn(kHighlightedHuman);
    game.Step();
    game.App().Destroy(*human.GetComponent<Outline>("Highlight"));
    // The step lets the requested destruction take effect, so the switch then holds a reference to
    // an outline that no longer exists.
    game.Step();
    try {
        human.GetComponent<HumanHighlight>()->ToggleOutline(true);
        FAIL() << "switched a dead outline";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::MissingObject);
        EXPECT_NE(std::string(e.what()).find("'Human'"), std::string::npos) << e.what();
    }
}

}  // namespace
