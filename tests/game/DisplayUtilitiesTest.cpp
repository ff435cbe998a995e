// Camera fitting and the safe area: fixed-width projections built bit for bit, when they are
// rebuilt (and when not), the one-time aspect scale, and the HUD fitted inside a notch.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/platform/Window.h"
#include "engine/platform/WindowView.h"
#include "engine/render/Camera.h"
#include "engine/render/RecordingDevice.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "game/utilities/FixedWidthCamera.h"
#include "game/utilities/SafeAreaFitter.h"
#include "tests/game/GameHarness.h"

using namespace Engine;
using Orvekin::Utilities::FixedWidthCamera;
using Orvekin::Utilities::SafeAreaFitter;
using TestSupport::GameHarness;

namespace {

// Holds camera projections to the exact bits of a reference calculation, and interface rectangles
// to the safe area. A test loads a scene at a chosen screen size, changes the screen or the
// camera, steps a frame and compares the camera's matrix with one from the Expected functions. It
// also counts the "projection" events, which tell a rebuild from a matrix left alone. The Expected
// functions have to keep the order of float operations used by the code under test, because a
// rearranged formula can round differently in the last bit.
uint32_t Bits(float v) { return std::bit_cast<uint32_t>(v); }

/// Every entry of `m` equals `expected` bit for bit (so −0 and +0 differ too).
void ExpectSameBits(const Mat4& m, const Mat4& expected, const std::string& what) {
    // The expectations are not fatal, so a wrong matrix lists each differing entry with its row
    // and column.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(Bits(m.At(r, c)), Bits(expected.At(r, c))) << what << ": m(" << r << "," << c << ") is " << m.At(r, c)
                                                                 << ", expected " << expected.At(r, c);
}

/// The fixed-width perspective, step by step in 32-bit floats: the field of view is horizontal.
Mat4 ExpectedPerspective(float fov, float a, float n, float f) {
    // The factor turns degrees into radians. For 60 degrees t is tan(30°), about 0.577.
    float t = std::tan(fov * 0.5f * 0.017453292f);
    float d = n + n;
    // This is the full width of the view at the near plane, and the height follows from the
    // aspect. With 60 degrees, n = 0.3 and a = 0.5625, w is about 0.346 and h about 0.616, so
    // m(0,0) is 1.732 and m(1,1) 0.974. Changing the aspect alters only the height.
    float w = d * t;
    float h = w / a;
    // Entries not set below are expected to be +0, so a -0 in the camera's matrix counts as a
    // mismatch.
    Mat4 m{glm::mat4(0.0f)};
    m.Set(0, 0, d / w);
    m.Set(1, 1, d / h);
    // These two entries take the near plane to a depth of -1 and the far plane to +1 after the
    // divide by w.
    m.Set(2, 2, -(n + f) / (f - n));
    m.Set(2, 3, -(d * f) / (f - n));
    // Makes w equal to -z, which gives the perspective divide for a view that looks down the
    // negative z axis. m(3,3) stays 0.
    m.Set(3, 2, -1);
    return m;
}

/// The fixed-width orthographic projection: the size is half the visible width.
Mat4 ExpectedOrthographic(float s, float a, float n, float f) {
    // A size of 5 gives a width of 10. At an aspect of 0.5 the height is then 20, so m(0,0) is 0.2
    // and m(1,1) is 0.1.
    float w = s + s;
    float h = w / a;
    Mat4 m{glm::mat4(0.0f)};
    m.Set(0, 0, 2 / w);
    m.Set(1, 1, 2 / h);
    m.Set(2, 2, -2 / (f - n));
    m.Set(2, 3, -(n + f) / (f - n));
    // Keeps w at 1, so depth does not change the size of what is shown.
    m.Set(3, 3, 1);
    return m;
}

// Both sides are converted before the division, as whole numbers would give 1080 / 1920 = 0
// instead of 0.5625.
float AspectOf(Vec2i screen) { return static_cast<float>(screen.x) / static_cast<float>(screen.y); }

/// A camera with these settings that gets a FixedWidthCamera after them (looking along +z).
Camera& FixedWidthCameraObject(App& app, float fov, float n, float f, bool orthographic = false, float size = 5) {
    Object& obj = app.CreateObject("Eye");
    Camera& cam = obj.AddComponent<Camera>();
    cam.fieldOfView = fov;
    cam.nearClip = n;
    cam.farClip = f;
    cam.orthographic = orthographic;
    cam.orthographicSize = size;
    // Added last because the matrix is built from the settings found at that moment. A near or far
    // distance set afterwards would stay out of it until something else caused a rebuild.
    obj.AddComponent<FixedWidthCamera>();
    return cam;
}

/// World distance between the points a camera shows at two viewport points at depth `z`.
float Extent(const Camera& cam, Vec2 a, Vec2 b, float z) {
    return (cam.ViewportToWorldPoint({a.x, a.y, z}) - cam.ViewportToWorldPoint({b.x, b.y, z})).Length();
}
// Measured through the middle of the view, from its left edge to its right edge.
float HorizontalExtent(const Camera& cam, float z) { return Extent(cam, {0, 0.5f}, {1, 0.5f}, z); }
float VerticalExtent(const Camera& cam, float z) { return Extent(cam, {0.5f, 0}, {0.5f, 1}, z); }

// Dereferences the lookup unchecked, so the scene must hold a "MainCamera" object with a Camera on
// it.
Camera& MainCamera(GameHarness& game) { return *game.App().ActiveScene().Find("MainCamera")->GetComponent<Camera>(); }

// ---------------------------------------------------------------- perspective and orthographic

TEST(FixedWidthCameraTest, SixtyDegreesAtHalfAspectIsSqrtThreeAcrossAndHalfThatUp) {
    GameHarness game({.screen = {1080, 2160}});
    Camera& cam = FixedWidthCameraObject(game.App(), 60, 0.3f, 100);
    // Read without stepping a frame, so adding the component must already have built the matrix.
    const Mat4 p = cam.ProjectionMatrix();
    EXPECT_NEAR(p.At(0, 0), std::sqrt(3.0f), 1e-6f) << "1 / tan(30°): the field of view is horizontal";
    EXPECT_FLOAT_EQ(p.At(1, 1), p.At(0, 0) * 0.5f);
    // At depth 10 the width is 2 * 10 * tan(30°), about 11.55. The screen is twice as tall as it
    // is wide, so the height is about 23.09.
    EXPECT_NEAR(HorizontalExtent(cam, 10), 20 * std::tan(0.5235988f), 1e-3f);
    EXPECT_NEAR(VerticalExtent(cam, 10), 2 * HorizontalExtent(cam, 10), 1e-3f) << "the vertical extent is twice the horizontal";
}

struct PerspectiveCase {
    const char* name;
    float fov;
    Vec2i screen;
    float nearClip, farClip;
};

class FixedWidthPerspective : public ::testing::TestWithParam<PerspectiveCase> {};

TEST_P(FixedWidthPerspective, EveryEntryMatchesTheFloatSequenceBitForBit) {
    const PerspectiveCase& c = GetParam();
    GameHarness game({.screen = c.screen});
    Camera& cam = FixedWidthCameraObject(game.App(), c.fov, c.nearClip, c.farClip);
    ExpectSameBits(cam.ProjectionMatrix(), ExpectedPerspective(c.fov, AspectOf(c.screen), c.nearClip, c.farClip), c.name);
    // Whatever the shape, the width in view is the one the horizontal field of view gives.
    EXPECT_NEAR(HorizontalExtent(cam, 10) / (20 * std::tan(c.fov * 0.00872664626f)), 1, 1e-4f);
}

// Landscape is the one shape with an aspect above 1, where the height in view is smaller than the
// width. Narrow has a far distance a million times its near one, which strains the rounding of the
// depth entries.
INSTANTIATE_TEST_SUITE_P(
    Shapes, FixedWidthPerspective,
    ::testing::Values(PerspectiveCase{"NineBySixteen", 60, {1080, 1920}, 0.3f, 1000}, PerspectiveCase{"GameCamera", 36, {1080, 1920}, 0.3f, 200},
                      PerspectiveCase{"TallPhone", 36, {1179, 2556}, 0.3f, 200}, PerspectiveCase{"Tablet", 45, {1536, 2048}, 0.1f, 50},
                      PerspectiveCase{"Landscape", 90, {1920, 1080}, 1, 500}, PerspectiveCase{"Narrow", 20, {600, 1300}, 0.01f, 10000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FixedWidthCameraTest, OrthographicSizeFiveAtHalfAspectShowsTenAcrossAndTwentyUp) {
    GameHarness game({.screen = {1080, 2160}});
    Camera& cam = FixedWidthCameraObject(game.App(), 60, 0.3f, 100, true, 5);
    EXPECT_NEAR(HorizontalExtent(cam, 10), 10, 1e-4f);
    EXPECT_NEAR(VerticalExtent(cam, 10), 20, 1e-4f);
    for (Vec2i screen : {Vec2i{1080, 2160}, Vec2i{1179, 2556}, Vec2i{1920, 1080}}) {
        game.App().GetService<Screen>().SetSize(screen.x, screen.y);
        // A new screen size reaches the matrix only when a frame runs, so the comparison has to
        // follow the step.
        game.Step();
        ExpectSameBits(cam.ProjectionMatrix(), ExpectedOrthographic(5, AspectOf(screen), 0.3f, 100), "orthographic");
    }
}

// ---------------------------------------------------------------- when it is rebuilt

TEST(FixedWidthCameraTest, TheGameSceneCameraHasTheScreenShapeFromItsFirstFrame) {
    const Vec2i screen{1179, 2556};
    GameHarness game({.screen = screen});
    Camera& cam = MainCamera(game);
    // Compared before the first step: loading the scene alone has to give the camera its shape, or
    // the first image would be drawn with the wrong one.
    ExpectSameBits(cam.ProjectionMatrix(), ExpectedPerspective(cam.fieldOfView, AspectOf(screen), cam.nearClip, cam.farClip),
                   "loaded");
    game.Step(3);
    std::vector<nlohmann::json> events = game.Events("projection");
    ASSERT_EQ(events.size(), 1u) << "built once, when the scene enabled it";
    EXPECT_EQ(events[0]["frame"], 0);
    EXPECT_EQ(events[0]["camera"], "MainCamera");
    EXPECT_EQ(events[0]["by"], "fixed_width");
    // The event stores a JSON number. A float widens to a double without loss, so narrowing it
    // again must give back the same bits.
    EXPECT_EQ(Bits(events[0]["m00"].get<float>()), Bits(cam.ProjectionMatrix().At(0, 0)));
    EXPECT_EQ(Bits(events[0]["m11"].get<float>()), Bits(cam.ProjectionMatrix().At(1, 1)));
}

TEST(FixedWidthCameraTest, AResizeIsRebuiltAfterThatFramesUpdatesAndDrawnWithIt) {
    GameHarness game({});
    game.App().GetService<WindowView>();  // renders every frame, to the recording device
    Camera& cam = MainCamera(game);
    game.Step();
    game.App().GetService<Screen>().SetSize(1536, 2048);  // where a window's resize lands: before the updates
    game.Step();
    // 0.75 is 1536 / 2048, the aspect after the resize.
    ExpectSameBits(cam.ProjectionMatrix(), ExpectedPerspective(cam.fieldOfView, 0.75f, cam.nearClip, cam.farClip), "resized");
    std::vector<nlohmann::json> events = game.Events("projection");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1]["frame"], game.App().Clock().frame) << "rebuilt in the resize frame";
    // The cast is to a reference, so it throws if the renderer draws to another kind of device.
    auto& device = dynamic_cast<RecordingDevice&>(game.App().GetService<Renderer>().Device());
    // Shows that the rebuild comes before the drawing within the frame. In the opposite order the
    // recorded uniforms would still hold the old projection. The product must be projection times
    // view, as the other order gives a different matrix.
    ExpectSameBits(device.Uniforms().viewProjection, cam.ProjectionMatrix() * cam.ViewMatrix(), "drawn with the new projection");
}

TEST(FixedWidthCameraTest, NearOrFarAloneIsNotRebuiltButEachWatchedSettingIs) {
    GameHarness game({});
    Camera& cam = MainCamera(game);
    game.Step();
    const Mat4 before = cam.ProjectionMatrix();
    cam.nearClip = 1;
    cam.farClip = 50;
    game.Step();
    ExpectSameBits(cam.ProjectionMatrix(), before, "near and far are not watched");
    // The single event is the one from loading the scene.
    EXPECT_EQ(game.Events("projection").size(), 1u);

    cam.fieldOfView = 50;  // the new near and far come in with the next rebuild
    game.Step();
    // The 0.5625 is 1080 / 1920, the default screen, and the 1 and 50 are the near and far
    // distances set earlier.
    ExpectSameBits(cam.ProjectionMatrix(), ExpectedPerspective(50, 0.5625f, 1, 50), "field of view changed");
    cam.orthographic = true;
    game.Step();
    ExpectSameBits(cam.ProjectionMatrix(), ExpectedOrthographic(cam.orthographicSize, 0.5625f, 1, 50), "to orthographic");
    cam.orthographicSize = 8;
    game.Step();
    ExpectSameBits(cam.ProjectionMatrix(), ExpectedOrthographic(8, 0.5625f, 1, 50), "orthographic size changed");
    cam.orthographic = false;
    game.Step();
    ExpectSameBits(cam.ProjectionMatrix(), ExpectedPerspective(50, 0.5625f, 1, 50), "back to perspective");
    // One event from loading and one for each of the four changes: field of view, to orthographic,
    // its size, and back to perspective.
    EXPECT_EQ(game.Events("projection").size(), 5u);
}

TEST(FixedWidthCameraTest, DisablingHandsBackTheEnginesOwnProjectionAndEnablingTakesItAgain) {
    GameHarness game({});
    Camera& cam = MainCamera(game);
    auto* fitter = cam.GetComponent<FixedWidthCamera>();
    game.Step();
    fitter->SetEnabled(false);
    // No frame is stepped in between, so disabling has to hand the projection back at once.
    // Otherwise a camera whose fitter is off would keep a stale matrix.
    EXPECT_FALSE(cam.HasCustomProjection());
    EXPECT_EQ(cam.ProjectionMatrix(), cam.StandardProjection());
    EXPECT_EQ(game.Events("projection").back()["by"], "reset");
    game.App().GetService<Screen>().SetSize(1536, 2048);
    game.Step();
    EXPECT_FALSE(cam.HasCustomProjection()) << "a disabled one does not follow the screen";
    fitter->SetEnabled(true);
    // Enabling rebuilds immediately too, and from the current screen. The expected aspect is the
    // 0.75 of the resize that happened while the component was off.
    ExpectSameBits(cam.ProjectionMatrix(), ExpectedPerspective(cam.fieldOfView, 0.75f, cam.nearClip, cam.farClip), "enabled again");
}

TEST(FixedWidthCameraTest, WithoutACameraItNamesItsObject) {
    GameHarness game({});
    Object& obj = game.App().CreateObject("Lens");
    obj.AddComponent<FixedWidthCamera>();
    // The error is there before any frame has run, so it comes from adding the component and not
    // from its updates.
    ASSERT_EQ(game.HookErrors().size(), 1u);
    EXPECT_NE(game.HookErrors()[0].message.find("FixedWidthCamera on 'Lens' needs a Camera"), std::string::npos)
        << game.HookErrors()[0].message;
    game.Step();
    EXPECT_EQ(game.HookErrors().size(), 1u) << "and stays quiet afterwards";
}

TEST(FixedWidthCameraTest, OutlivingItsCameraItStaysQuietAndGoingWithItResetsNothing) {
    GameHarness game({});
    Camera& cam = MainCamera(game);
    game.Step();
    Destroy(cam);  // the camera alone, at the end of the frame
    game.Step(2);
    // A changed screen is what would normally trigger a rebuild, so this gives the fitter a reason
    // to reach for the camera it has lost.
    game.App().GetService<Screen>().SetSize(1536, 2048);
    game.Step();
    // The message after << is evaluated only when the expectation fails, so reading element 0 does
    // not touch an empty list.
    EXPECT_TRUE(game.HookErrors().empty()) << game.HookErrors()[0].message;

    GameHarness other({});
    other.Step();
    Destroy(*other.App().ActiveScene().Find("MainCamera"));  // camera and fitter together
    other.Step();
    // The one event is from loading. Tearing down the fitter together with its camera must not
    // report a reset as disabling it does.
    EXPECT_EQ(other.Events("projection").size(), 1u) << "no reset for a camera that is gone";
    EXPECT_TRUE(other.HookErrors().empty());
}

// A real window: its resize reaches the camera in the same frame, a minimised one changes nothing.
TEST(FixedWidthCameraTest, InAWindowAResizeIsFollowedAndAMinimisedWindowLeavesTheMatrixAlone) {
    std::string why;
    std::unique_ptr<Window> window = GlContext::TryCreateHidden(108, 192, why);  // before the game: GL outlives it
    // A machine without a usable GL context skips the test instead of failing it.
    if (!window) GTEST_SKIP() << "no GL window can be had: " << why;
    GameHarness game({});
    CaptureLogSink logs;
    // Attached after the game is built, so errors logged while the scene loads are not counted
    // below.
    game.App().Logs().Attach(&logs);
    WindowView& view = game.App().GetService<WindowView>();
    view.Show(*window);
    Camera& cam = MainCamera(game);
    game.Step();

    view.DrawableResized({150, 200});
    game.Step();
    ExpectSameBits(cam.ProjectionMatrix(), ExpectedPerspective(cam.fieldOfView, 0.75f, cam.nearClip, cam.farClip), "resized");
    EXPECT_EQ(game.Events("projection").back()["frame"], game.App().Clock().frame);

    const Mat4 shown = cam.ProjectionMatrix();
    const size_t projections = game.Events("projection").size();
    // A size of 0 by 0 would make the aspect 0 / 0, which is not a number and would spread into
    // the matrix. The checks that follow want the old matrix, finite entries and no new event.
    view.DrawableResized({0, 0});
    game.Step(3);
    ExpectSameBits(cam.ProjectionMatrix(), shown, "minimised");
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(cam.ProjectionMatrix().Data()[i]));
    EXPECT_EQ(game.Events("projection").size(), projections);
    view.DrawableResized({150, 200});  // restored at the size it had
    game.Step();
    // The window returns to the size it had, so the matrix must match the one from before it was
    // minimised.
    ExpectSameBits(cam.ProjectionMatrix(), shown, "restored");
    EXPECT_EQ(logs.Count(LogLevel::Error), 0);
    // The sink is declared after the game and so is destroyed first. Without this call the game's
    // log would be left with a pointer to a dead sink.
    game.App().Logs().Detach(&logs);
}

// ---------------------------------------------------------------- CameraAspect

std::map<std::string, std::string> AspectScene() {
    return {{"scenes/AspectCamera.json", TestSupport::FixtureText("scenes/AspectCamera.json")},
            {"scenes/build.json", R"({"scenes": ["AspectCamera", "Game"]})"}};
}

struct AspectCase {
    const char* name;
    Vec2i screen;
    float scale;  // m(0,0) and m(1,1) over the engine's own
};

class CameraAspectTest : public ::testing::TestWithParam<AspectCase> {};

// The factor is the screen's aspect over the reference 1080 / 1920 = 0.5625, applied to x and y
// alike. For 900 by 2000 it is 0.45 / 0.5625 = 0.8.
TEST_P(CameraAspectTest, ScalesTheEnginesOwnProjectionToTheReferenceWidthOnce) {
    const AspectCase& c = GetParam();
    GameHarness game({.replacedFiles = AspectScene(), .scene = "AspectCamera", .screen = c.screen});
    Camera& cam = *game.App().ActiveScene().Find("Camera")->GetComponent<Camera>();
    game.Step();  // scaled in its first frame and again at that frame's end
    const Mat4 own = cam.StandardProjection(), p = cam.ProjectionMatrix();
    EXPECT_FLOAT_EQ(p.At(0, 0), own.At(0, 0) * c.scale);
    EXPECT_FLOAT_EQ(p.At(1, 1), own.At(1, 1) * c.scale) << "not compounded by the second call";
    // The rows for depth and w must be untouched, hence exact equality here and not a float
    // tolerance.
    for (int col = 0; col < 4; ++col) {
        EXPECT_EQ(p.At(2, col), own.At(2, col));
        EXPECT_EQ(p.At(3, col), own.At(3, col));
    }
    std::vector<nlohmann::json> events = game.Events("projection");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["by"], "aspect");
    // Equal values show that the second scaling starts again from the engine's own projection.
    // Applied to the first result, the Narrower case would end at 0.8 * 0.8 = 0.64.
    EXPECT_EQ(events[1]["m00"], events[0]["m00"]);

    game.App().GetService<Screen>().SetSize(1920, 1080);
    // The screen and the field of view both change, and neither may alter the matrix once the
    // first frame is over. The event count stays at two for the same reason.
    cam.fieldOfView = 40;
    game.Step(2);
    ExpectSameBits(cam.ProjectionMatrix(), p, "fixed after the end of the first frame");
    EXPECT_EQ(game.Events("projection").size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Shapes, CameraAspectTest,
                         ::testing::Values(AspectCase{"Reference", {1080, 1920}, 1}, AspectCase{"Narrower", {900, 2000}, 0.8f},
                                           AspectCase{"Tablet", {1536, 2048}, 0.75f / 0.5625f}),
                         [](const auto& info) { return std::string(info.param.name); });

// A factor of exactly 1 must leave the matrix unchanged, so it is compared without a tolerance.
TEST(CameraAspectTest, AtTheReferenceAspectTheProjectionIsTheEnginesOwn) {
    GameHarness game({.replacedFiles = AspectScene(), .scene = "AspectCamera"});
    Camera& cam = *game.App().ActiveScene().Find("Camera")->GetComponent<Camera>();
    game.Step();
    EXPECT_EQ(cam.ProjectionMatrix(), cam.StandardProjection());
}

// ---------------------------------------------------------------- SafeAreaFitter

RectTransform& Rect(GameHarness& game, const char* path) {
    // The cast throws if the object has a plain transform, and the path must exist because the
    // result of Find is not checked.
    return dynamic_cast<RectTransform&>(game.App().ActiveScene().Find(path)->GetTransform());
}

// Compares world corners directly with a pixel rectangle, which works because these canvases have
// their world corners in screen pixels. The small margin absorbs rounding in the layout.
void ExpectInside(const RectTransform& rect, PixelRect area, const std::string& what) {
    for (Vec3 corner : rect.GetWorldCorners()) {
        EXPECT_GE(corner.x, area.x - 1e-3f) << what;
        EXPECT_GE(corner.y, area.y - 1e-3f) << what;
        EXPECT_LE(corner.x, area.x + area.width + 1e-3f) << what;
        EXPECT_LE(corner.y, area.y + area.height + 1e-3f) << what;
    }
}

TEST(SafeAreaFitterTest, TheWholeScreenGivesAnchorsZeroToOne) {
    GameHarness game({});
    game.Step();
    EXPECT_EQ(Rect(game, "ScreensCanvas/Screens/Game/HUD").AnchorMin(), Vec2(0, 0));
    EXPECT_EQ(Rect(game, "ScreensCanvas/Screens/Game/HUD").AnchorMax(), Vec2(1, 1));
}

TEST(SafeAreaFitterTest, WithANotchTheHudSitsInsideTheSafeAreaFittedOnce) {
    // The area starts 102 pixels up and ends at 102 + 2313 = 2415, which leaves 141 pixels at the
    // top of the 2556. As anchors that is about 0.040 to 0.945, with the full width from 0 to 1.
    const PixelRect safe{0, 102, 1179, 2313};
    GameHarness game({.screen = {1179, 2556}, .safeArea = safe});
    game.Step();
    RectTransform& hud = Rect(game, "ScreensCanvas/Screens/Game/HUD");
    EXPECT_FLOAT_EQ(hud.AnchorMin().y, 102.0f / 2556.0f);
    EXPECT_FLOAT_EQ(hud.AnchorMax().y, 2415.0f / 2556.0f);
    EXPECT_EQ(hud.AnchorMin().x, 0);
    EXPECT_EQ(hud.AnchorMax().x, 1);
    // Corner 0 is the lower left and corner 2 the upper right, so their y values are the bottom
    // and top edges in pixels.
    const auto corners = hud.GetWorldCorners();
    EXPECT_NEAR(corners[0].y, 102, 0.01f) << "the HUD covers exactly the safe area";
    EXPECT_NEAR(corners[2].y, 2415, 0.01f);
    ExpectInside(Rect(game, "ScreensCanvas/Screens/Game/HUD/FlaskIcon"), safe, "the flask icon stays clear of the notch");
    // Pop-ups keep the whole screen: their root is inset from the screen's edges by its own
    // margins only (what holds pop-up texts on screen), not by the notch.
    const RectTransform& popUps = Rect(game, "MainCanvas/PopUpTexts");
    // Converts canvas units to pixels: the reference width of 1080 fills the 1179 pixels across.
    // The offsets below are in canvas units, and the upper one is an inset measured downwards,
    // hence its absolute value.
    const float scale = 1179.0f / 1080.0f;
    EXPECT_NEAR(popUps.GetWorldCorners()[2].y, 2556 - std::abs(popUps.OffsetMax().y) * scale, 0.01f) << "pop-ups keep the whole screen";
    EXPECT_NEAR(popUps.GetWorldCorners()[0].y, popUps.OffsetMin().y * scale, 0.01f) << "pop-ups keep the whole screen";

    // Widens the safe area to the whole screen. A fitter that followed it would move the lower
    // anchor to 0, but the fit has to stay where the first frame put it.
    game.App().GetService<Screen>().SetSafeArea({0, 0, 1179, 2556});
    game.Step();
    EXPECT_FLOAT_EQ(hud.AnchorMin().y, 102.0f / 2556.0f) << "not refitted later";

    game.App().GetService<EventLog>().EmitWorld();
    const nlohmann::json world = game.Events("world").back();
    // The reported area is still the notch's, as fractions from the lower left to the upper right,
    // although the screen's own safe area was widened above.
    EXPECT_EQ(world["safe_area"], nlohmann::json({0.0f, 102.0f / 2556.0f, 1.0f, 2415.0f / 2556.0f}));
    EXPECT_EQ(world["quality"], 2);
    EXPECT_EQ(world["projection"][0], MainCamera(game).ProjectionMatrix().At(0, 0));
}

TEST(SafeAreaFitterTest, OnAnObjectWithoutARectangleItNamesTheObject) {
    GameHarness game({});
    // An object from CreateObject has a plain transform, without the anchors the fitter needs.
    game.App().CreateObject("Plain").AddComponent<SafeAreaFitter>();
    game.Step();
    ASSERT_EQ(game.HookErrors().size(), 1u);
    // The object's name must be in the message, so that a misplaced component can be found in a
    // scene.
    EXPECT_NE(game.HookErrors()[0].message.find("SafeAreaFitter on 'Plain' needs a user-interface rectangle"), std::string::npos)
        << game.HookErrors()[0].message;
}

}  // namespace
