// Canvas helpers: world, viewport and screen points on the canvas, the pop-in and pop-out scale
// tweens, the in-place shuffle and the layer test, in the real Game scene.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "game/ui/UIProvider.h"
#include "engine/input/Pointer.h"
#include "engine/ui/UiImage.h"
#include "game/utilities/CustomExtensions.h"
#include "game/utilities/UIElementChecker.h"
#include "tests/game/GameHarness.h"

using namespace Engine;
using Orvekin::UI::UIProvider;
using Orvekin::Utilities::CustomExtensions;
using Orvekin::Utilities::UIElementChecker;
using TestSupport::GameHarness;

namespace {

// Checks the canvas helpers against worked-out numbers, mostly in a live scene. Apart from the
// layer mask test, which needs no scene, a test first builds a GameHarness and then reaches the
// canvas through UIProvider. The conversion tests compare a helper's result with a point derived
// from the canvas size. The tween tests start a scale change on a fresh object, step frames until
// it should be over and look at the scale and the completion. The shuffle tests seed the shared
// random source beforehand, since the order depends on it.
constexpr float kFrame = 1.0f / 60.0f;

// Goes through UIProvider's instance on each call, so a GameHarness must be alive before this is
// used.
Canvas& MainCanvas() { return UIProvider::Instance()->MainCanvas(); }

// The tolerance applies to each axis on its own, not to the distance between the points. The
// expectations are not fatal, so one call can report all three axes.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// ---------------------------------------------------------------- conversions

class CanvasOnScreen : public ::testing::TestWithParam<Vec2i> {};

// A point on the camera's forward axis projects to the middle of the view whatever its distance,
// so the 25 units ahead are arbitrary and the answer must be zero on any screen shape.
TEST_P(CanvasOnScreen, TheCentreOfTheMainCamerasViewIsTheCanvasCentre) {
    GameHarness game({.screen = GetParam()});
    const Transform& eye = Camera::Main().GetTransform();
    const Vec3 ahead = eye.Position() + eye.Forward() * 25.0f;
    ExpectNear(CustomExtensions::WorldToCanvasPosition(MainCanvas(), ahead), Vec3::Zero(), 1e-3f, "a point dead ahead");
}

TEST_P(CanvasOnScreen, ScreenOriginIsTheLowerLeftCornerOfTheCanvasWhateverThePixels) {
    GameHarness game({.screen = GetParam()});
    const Vec2 size = MainCanvas().Size();
    // The z of 5 goes in on purpose: the expected z is 0, so the depth of a screen point must not
    // leak into the canvas position.
    ExpectNear(CustomExtensions::ScreenToCanvasPosition(MainCanvas(), {0, 0, 5}), {-size.x / 2, -size.y / 2, 0}, 1e-3f, "screen (0, 0)");
    const Screen& screen = game.App().GetService<Screen>();
    // The input is in pixels but the expected corner is in canvas units, so a helper that skipped
    // the conversion would miss on screens whose pixel size differs from the canvas size.
    const Vec3 topRight{static_cast<float>(screen.Width()), static_cast<float>(screen.Height()), 0};
    ExpectNear(CustomExtensions::ScreenToCanvasPosition(MainCanvas(), topRight), {size.x / 2, size.y / 2, 0}, 1e-3f, "the far corner");
}

INSTANTIATE_TEST_SUITE_P(Screens, CanvasOnScreen, ::testing::Values(Vec2i{1080, 1920}, Vec2i{540, 960}, Vec2i{1179, 2556}, Vec2i{1536, 2048}),
                         [](const auto& info) { return std::to_string(info.param.x) + "x" + std::to_string(info.param.y); });

// The expected values follow (viewport - 0.5) * size on each axis. With a size of 1080 by 1920, x
// = 0.25 gives -0.25 * 1080 = -270 and y = 1.5 gives 1 * 1920 = 1920. The last is outside the
// canvas, so nothing may be clamped, and z comes out as 0 whether 9 or -3 goes in.
TEST(CanvasConversionTest, ViewportCornersOfTheReferenceCanvasAreHalfItsSizeFromTheCentre) {
    GameHarness game({});
    // The expected numbers below hold for this size alone, so the test stops here if the default
    // screen gives another.
    ASSERT_EQ(MainCanvas().Size(), (Vec2{1080, 1920}));
    struct Case {
        Vec3 viewport, canvas;
    };
    for (const Case& c : {Case{{1, 1, 0}, {540, 960, 0}}, Case{{0, 0, 0}, {-540, -960, 0}}, Case{{0.5f, 0.5f, 9}, {0, 0, 0}},
                          Case{{0.25f, 1.5f, -3}, {-270, 1920, 0}}})
        ExpectNear(CustomExtensions::ViewportToCanvasPosition(MainCanvas(), c.viewport), c.canvas, 1e-3f, "viewport to canvas");
}

TEST(CanvasConversionTest, AGivenCameraIsUsedAndADeadOneFallsBackToTheMainCamera) {
    GameHarness game({});
    Object& side = game.App().CreateObject("SideCamera");
    side.GetTransform().SetPosition({40, 0, 0});
    Camera& sideCamera = side.AddComponent<Camera>();
    const Vec3 point{40, 0, 30};  // dead ahead of the side camera, far off to the main camera's right
    Ref<Camera> given(&sideCamera);
    ExpectNear(CustomExtensions::WorldToCanvasPosition(MainCanvas(), point, given), Vec3::Zero(), 1e-3f, "through the given camera");
    // Taken while both cameras exist, so it can serve below as the answer the fallback has to
    // reproduce.
    const Vec3 throughMain = CustomExtensions::WorldToCanvasPosition(MainCanvas(), point);
    // 540 is half the 1080 units of the canvas width, so a larger x lies beyond its right edge.
    EXPECT_GT(throughMain.x, 540) << "off the canvas to the right: nothing clamps it";
    // Destroyed at once, so that the Ref already reads as empty on the next line. The assertion
    // there makes sure the last conversion really is given a dead camera.
    game.App().DestroyNow(side);
    ASSERT_FALSE(given);
    ExpectNear(CustomExtensions::WorldToCanvasPosition(MainCanvas(), point, given), throughMain, 1e-3f, "a dead camera");
}

TEST(CanvasConversionTest, WithoutAnyMainCameraTheConversionIsAMissingObjectError) {
    GameHarness game({});
    game.App().DestroyNow(*game.App().ActiveScene().Find("MainCamera"));
    try {
        CustomExtensions::WorldToCanvasPosition(MainCanvas(), {0, 0, 0});
        // FAIL records the failure and returns from the test, so it does not end up in the catch
        // below.
        FAIL() << "converted without a camera";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::MissingObject);
    }
}

// ---------------------------------------------------------------- layer test

TEST(LayerContainsTest, IsTrueExactlyForTheBitsOfTheMask) {
    const LayerBits zeroAndEight{(1u << 0) | (1u << 8)};
    struct Case {
        LayerBits mask;
        int layer;
        bool contains;
    };
    // The last two rows fix what happens outside 0 to 31: the layer wraps modulo 32. Layer 40 is
    // treated as 40 - 32 = 8, which is in the mask, and layer -1 as 31, the top bit. An
    // implementation that rejects such layers would fail here.
    for (const Case& c : {Case{zeroAndEight, 8, true}, Case{zeroAndEight, 9, false}, Case{zeroAndEight, 0, true}, Case{LayerBits{1u << 8}, 0, false},
                          Case{LayerBits::Nothing(), 0, false}, Case{LayerBits::Everything(), 31, true}, Case{zeroAndEight, 40, true},
                          Case{LayerBits{1u << 31}, -1, true}})
        EXPECT_EQ(CustomExtensions::Contains(c.mask, c.layer), c.contains) << "mask " << c.mask.bits << ", layer " << c.layer;
}

// ---------------------------------------------------------------- pop-in and pop-out

struct Popped {
    explicit Popped(GameHarness& game) : object(game.App().CreateObject("Popped")) {}
    // A reference, not a Ref, so it does not turn empty when the object is destroyed. A test that
    // destroys the object must not read through it afterwards.
    Object& object;
    Transform& Pose() const { return object.GetTransform(); }
};

TEST(ScaleAppearTest, GrowsFromZeroToTheScaleItHadOvershootingOnTheWay) {
    GameHarness game({});
    Popped p(game);
    p.Pose().SetLocalScale({2, 2, 2});
    int completed = 0;
    CustomExtensions::ScaleAppear(p.Pose(), 0.35f, [&] { ++completed; });
    // Checked before any step, so the call itself has to set the scale to zero. Waiting for the
    // first frame would show the object at full size for a moment.
    EXPECT_EQ(p.Pose().LocalScale(), Vec3::Zero()) << "hidden at once";
    float widest = 0;
    // At 60 frames a second 0.35 s is 21 frames, so the tween has to land on its end and complete
    // within exactly these steps. The widest scale is sampled after each one because the overshoot
    // is gone by the last.
    for (int i = 0; i < 21; ++i) {
        game.Step();
        widest = std::max(widest, p.Pose().LocalScale().x);
    }
    EXPECT_GT(widest, 2.05f) << "out-back overshoots its end";
    EXPECT_EQ(p.Pose().LocalScale(), (Vec3{2, 2, 2}));
    EXPECT_EQ(completed, 1);
}

// The end scale is the one the object has when the call is made, here zero, so the overshoot has
// nothing to scale up. The 25 steps run past the 21 frames of the tween to cover its end too.
TEST(ScaleAppearTest, AnObjectAlreadyAtZeroStaysAtZero) {
    GameHarness game({});
    Popped p(game);
    p.Pose().SetLocalScale(Vec3::Zero());
    CustomExtensions::ScaleAppear(p.Pose(), 0.35f);
    for (int i = 0; i < 25; ++i) {
        game.Step();
        ASSERT_EQ(p.Pose().LocalScale(), Vec3::Zero()) << "frame " << i;
    }
}

class ScaleDisappearTest : public ::testing::TestWithParam<bool> {};

TEST_P(ScaleDisappearTest, TheCompletionSeesTheScaleRestoredOnlyWhenAskedToReset) {
    const bool reset = GetParam();
    GameHarness game({});
    Popped p(game);
    p.Pose().SetLocalScale({1.5f, 1.5f, 1.5f});
    // Collects the scale at the moment of completion instead of after the steps. Its length
    // doubles as the count of calls, which must be one.
    std::vector<Vec3> seenAtCompletion;
    CustomExtensions::ScaleDisappear(p.Pose(), 0.35f, reset, [&] { seenAtCompletion.push_back(p.Pose().LocalScale()); });
    game.Step(25);
    ASSERT_EQ(seenAtCompletion.size(), 1u);
    // With reset the original 1.5 must be back before the completion runs, not after it, or the
    // callback would record zero.
    const Vec3 expected = reset ? Vec3{1.5f, 1.5f, 1.5f} : Vec3::Zero();
    EXPECT_EQ(seenAtCompletion[0], expected);
    game.Step(5);
    EXPECT_EQ(p.Pose().LocalScale(), expected) << "and stays so";
}

INSTANTIATE_TEST_SUITE_P(Reset, ScaleDisappearTest, ::testing::Bool(), [](const auto& info) { return info.param ? "Reset" : "Kept"; });

// The 0.25 s delay takes 15 frames and the 0.5 s tween 30 more, so it ends at frame 45. The steps
// look at frame 15, then at frames 16 to 25 where the scale rises above its start, and finally at
// frame 55, after the end.
TEST(ScaleDisappearTest, WaitsForItsDelayThenShrinksPullingBackFirst) {
    GameHarness game({});
    Popped p(game);
    CustomExtensions::ScaleDisappear(p.Pose(), 0.5f, false, {}, 0.25f);
    game.Step(15);
    EXPECT_EQ(p.Pose().LocalScale(), Vec3::One()) << "still waiting for its delay";
    float widest = 0;
    for (int i = 0; i < 10; ++i) {
        game.Step();
        widest = std::max(widest, p.Pose().LocalScale().x);
    }
    EXPECT_GT(widest, 1.0f) << "in-back grows a little before shrinking";
    game.Step(30);
    EXPECT_EQ(p.Pose().LocalScale(), Vec3::Zero());
}

// The completion destroys the very object being tweened, with the reset switched on. The tween
// therefore has to be finished with the transform before it calls back, and must not touch it
// afterwards.
TEST(ScaleDisappearTest, ACompletionThatDestroysTheObjectAtOnceEndsCleanly) {
    GameHarness game({});
    Popped p(game);
    Ref<Object> popped(&p.object);
    CustomExtensions::ScaleDisappear(p.Pose(), 0.2f, true, [&] { game.App().DestroyNow(p.object); });
    game.Step(20);
    EXPECT_FALSE(popped);
    EXPECT_TRUE(game.HookErrors().empty());
}

TEST(ScaleDisappearTest, DestroyingTheTargetMidwayDropsTheCompletion) {
    GameHarness game({});
    Popped p(game);
    int completed = 0;
    CustomExtensions::ScaleDisappear(p.Pose(), 0.3f, true, [&] { ++completed; });
    // Five frames are well short of the 18 that 0.3 s takes, so the tween is still running when
    // its target goes. The 30 steps after that would reveal a late completion.
    game.Step(5);
    game.App().DestroyNow(p.object);
    game.Step(30);
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(game.HookErrors().empty());
}

// ---------------------------------------------------------------- shuffle

TEST(ShuffleTest, TwoElementsSwapAboutHalfTheTimeOverSeeds) {
    GameHarness game({});
    int swapped = 0;
    constexpr int kSeeds = 2000;
    for (int seed = 1; seed <= kSeeds; ++seed) {
        // The shuffle draws from this shared source, so seeding it fixes the outcome and the count
        // of swaps is the same on each run.
        Random::Source().Seed(static_cast<uint64_t>(seed));
        std::vector<int> list{1, 2};
        CustomExtensions::Shuffle(list);
        ASSERT_TRUE((list == std::vector<int>{1, 2}) || (list == std::vector<int>{2, 1}));
        swapped += list[0] == 2;
    }
    // A tolerance of 0.05 over 2000 seeds accepts 900 to 1100 swaps. A shuffle that never swaps,
    // or swaps each time, lands far outside.
    EXPECT_NEAR(static_cast<double>(swapped) / kSeeds, 0.5, 0.05);
}

TEST(ShuffleTest, KeepsEveryElementAndTheSameSeedGivesTheSameOrder) {
    GameHarness game({});
    auto shuffled = [](uint64_t seed) {
        Random::Source().Seed(seed);
        std::vector<std::string> list{"a", "b", "c", "d", "e", "f", "g", "h"};
        CustomExtensions::Shuffle(list);
        return list;
    };
    std::vector<std::string> once = shuffled(7);
    EXPECT_EQ(once, shuffled(7));
    std::vector<std::string> sorted = once;
    std::sort(sorted.begin(), sorted.end());
    // Sorting removes the order, so equality with the original list shows that no element was lost
    // or doubled.
    EXPECT_EQ(sorted, (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h"}));
    std::vector<std::string> other = shuffled(8);
    EXPECT_NE(once, other) << "two seeds, two orders (for these seeds)";
}

TEST(ShuffleTest, ListsShorterThanTwoAreLeftAndDrawNothing) {
    GameHarness game({});
    Random::Source().Seed(3);
    // A separate source with the same seed supplies the first value to expect. If either shuffle
    // had drawn a number, the shared source would already be past it.
    const uint32_t next = RandomSource(3).Next();
    std::vector<int> empty, one{42};
    CustomExtensions::Shuffle(empty);
    CustomExtensions::Shuffle(one);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(one, std::vector<int>{42});
    EXPECT_EQ(Random::Source().Next(), next) << "the random source was not drawn from";
}

// ---------------------------------------------------------------- pointer over the interface

TEST(UIElementCheckerTest, AnswersForTheElementsUnderThePointerAndOnlyTheirOwnObjects) {
    GameHarness game({});
    Object& panel = CreateUiObject(game.App(), "Panel", &MainCanvas().GetObject());
    RectOf(panel).SetSizeDelta({400, 400});  // centred: screen pixels 340..740 across, 760..1160 up
    panel.AddComponent<UiImage>();
    Object& badge = CreateUiObject(game.App(), "Badge", &panel);
    RectOf(badge).SetSizeDelta({100, 100});
    badge.AddComponent<UiImage>();
    Object& elsewhere = game.App().CreateObject("Elsewhere");

    struct Case {
        Vec2 pointer;
        // The flag overPanelOnly means that the list asked about holds just the panel. It is true
        // in the middle of the screen as well, where the badge covers the panel, so an element
        // counts even when another lies over it.
        bool overUi, overBadge, overPanelOnly, overElsewhere;
    };
    for (const Case& c : {Case{{540, 960}, true, true, true, false}, Case{{360, 780}, true, false, true, false},
                          Case{{100, 100}, false, false, false, false}}) {
        game.App().GetService<Pointer>().QueueMove(c.pointer.x, c.pointer.y);
        // The move is only queued, so a frame has to run before the questions below see the new
        // position.
        game.Step();
        const std::string at = "pointer at " + std::to_string(c.pointer.x) + ", " + std::to_string(c.pointer.y);
        EXPECT_EQ(UIElementChecker::IsPointerOverUIObject(), c.overUi) << at;
        const Object* badgeOnly[] = {&badge};
        const Object* panelOnly[] = {&panel};
        const Object* notUi[] = {&elsewhere};
        EXPECT_EQ(UIElementChecker::IsPointerOverSpecificUIObjects(badgeOnly), c.overBadge) << at;
        EXPECT_EQ(UIElementChecker::IsPointerOverSpecificUIObjects(panelOnly), c.overPanelOnly) << at;
        EXPECT_EQ(UIElementChecker::IsPointerOverSpecificUIObjects(notUi), c.overElsewhere) << at;
        // An empty list must answer false even where the pointer is over the interface.
        EXPECT_FALSE(UIElementChecker::IsPointerOverSpecificUIObjects({})) << at;
    }
}

}  // namespace
