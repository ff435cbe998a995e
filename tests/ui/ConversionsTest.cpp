// Conversions between world, viewport, screen and canvas positions.
#include "UiTestSupport.h"
#include "engine/ui/CanvasConversions.h"

using namespace Engine;
using UiTesting::UiTest;

TEST_F(UiTest, ViewportCornersMapToCanvasOffsetsFromTheCentre) {
    Canvas& canvas = MakeCanvas(1080, 1920);
    struct Case { Vec3 viewport; Vec3 canvas; };
    // The offset is (viewport - 0.5) times the canvas size: 1.5 gives 1.0 * 1080 = 1080 and -0.25
    // gives -0.75 * 1920 = -1440. The depth in z is dropped, so the result is flat whatever the
    // input.
    const Case cases[] = {
        {{1, 1, 0}, {540, 960, 0}},
        {{0, 0, 0}, {-540, -960, 0}},
        {{0.5f, 0.5f, 12}, {0, 0, 0}},
        {{1.5f, -0.25f, -3}, {1080, -1440, 0}},  // off screen: nothing clamps
    };
    for (const Case& c : cases) {
        Vec3 got = ViewportToCanvasPosition(canvas, c.viewport);
        EXPECT_NEAR(got.x, c.canvas.x, 1e-3f);
        EXPECT_NEAR(got.y, c.canvas.y, 1e-3f);
        EXPECT_EQ(got.z, 0);
    }
}

TEST_F(UiTest, ScreenOriginIsTheCanvasLowerLeftOnEveryScreen) {
    Canvas& canvas = MakeCanvas();
    struct Case { int w, h; float match; };
    const Case cases[] = {{1080, 1920, 0}, {1080, 2340, 0}, {1536, 2048, 1}, {720, 1280, 0.5f}};
    for (const Case& c : cases) {
        canvas.SetMatchWidthOrHeight(c.match);
        ui().SetScreen(c.w, c.h);
        // Read back after each change, because the size in canvas units depends on screen and
        // match. At 1080x2340 with match 0 it is 1080x2340, which puts the screen origin at (-540,
        // -1170).
        Vec2 size = canvas.Size();
        Vec3 origin = ScreenToCanvasPosition(canvas, {0, 0, 0});
        EXPECT_NEAR(origin.x, -size.x / 2, 1e-3f);
        EXPECT_NEAR(origin.y, -size.y / 2, 1e-3f);
        Vec3 centre = ScreenToCanvasPosition(canvas, {c.w / 2.0f, c.h / 2.0f, 5});
        EXPECT_NEAR(centre.x, 0, 1e-3f);
        EXPECT_EQ(centre.z, 0);
        // Converts the origin back to pixels to check that the two functions are inverses, with a
        // looser tolerance for the rounding of two conversions.
        Vec2 back = CanvasToScreenPosition(canvas, origin.XY());
        EXPECT_NEAR(back.x, 0, 1e-2f);
        EXPECT_NEAR(back.y, 0, 1e-2f);
    }
}

TEST_F(UiTest, WorldPointsGoThroughTheCameraMappingAndLandWhereAnElementIsDrawn) {
    Canvas& canvas = MakeCanvas(1080, 1920);
    // A stand-in camera: looks down +z, one world unit is a tenth of the view.
    auto camera = [](Vec3 p) { return Vec3{0.5f + p.x / 10, 0.5f + p.y / 10, p.z}; };
    Vec3 atCentre = WorldToCanvasPosition(canvas, {0, 0, 7}, camera);
    EXPECT_NEAR(atCentre.x, 0, 1e-4f);
    EXPECT_NEAR(atCentre.y, 0, 1e-4f);
    // The camera maps (2, -1) to viewport (0.7, 0.4), which is 0.2 * 1080 = 216 and -0.1 * 1920 =
    // -192 from the canvas centre.
    Vec3 p = WorldToCanvasPosition(canvas, {2, -1, 7}, camera);
    EXPECT_NEAR(p.x, 216, 1e-3f);
    EXPECT_NEAR(p.y, -192, 1e-3f);
    // Used as the anchored position of a centre-anchored icon, it sits on that screen pixel.
    Object& icon = Centered("Icon", canvas.GetObject(), p.XY(), {10, 10});
    // The same viewport point taken straight to pixels, (756, 768), must agree with the icon's
    // place reached through the canvas: 540 + 216 and 960 - 192.
    Vec2 screen = ViewportToScreen({0.7f, 0.4f});
    EXPECT_NEAR(RectOf(icon).Position().x, screen.x, 1e-2f);
    EXPECT_NEAR(RectOf(icon).Position().y, screen.y, 1e-2f);
    EXPECT_EQ(ScreenToViewport(screen), Vec2(0.7f, 0.4f));
    // Local coordinates are measured from the icon's own position. The canvas scale is 1 here, so
    // 3 pixels right and 2 down read as 3 and -2.
    Vec2 local = ScreenToRectLocal(RectOf(icon), {screen.x + 3, screen.y - 2});
    EXPECT_NEAR(local.x, 3, 1e-3f);
    EXPECT_NEAR(local.y, -2, 1e-3f);
}
