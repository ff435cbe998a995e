// Canvas scale factor and size for screen shapes and match settings.
#include "UiTestSupport.h"

using namespace Engine;
using UiTesting::UiTest;

TEST_F(UiTest, CanvasScaleFactorMatchesWidthHeightOrABlend) {
    struct Case { int w, h; float match; float scale; Vec2 size; };
    // Match 0 scales by width / 1080 and match 1 by height / 1920; the canvas size is the screen
    // divided by that scale. For 1536x2048 at match 0 the scale is 1.422 and the height 2048 /
    // 1.422 = 1440. In the last row the ratios are 2 and 0.5, whose logarithms cancel to give 1,
    // where a plain average would give 1.25.
    const Case cases[] = {
        {1080, 1920, 0, 1, {1080, 1920}},
        {540, 960, 0, 0.5f, {1080, 1920}},
        {1080, 2340, 0, 1, {1080, 2340}},
        {1080, 2340, 1, 2340.0f / 1920, {1080 * 1920.0f / 2340, 1920}},
        {1536, 2048, 0, 1536.0f / 1080, {1080, 1440}},
        {1536, 2048, 1, 2048.0f / 1920, {1440, 1920}},
        // Twice as wide and half as tall: the log blend at 0.5 keeps scale 1.
        {2160, 960, 0.5f, 1, {2160, 960}},
    };
    Canvas& canvas = MakeCanvas();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " match " << c.match);
        canvas.SetMatchWidthOrHeight(c.match);
        ui().SetScreen(c.w, c.h);
        EXPECT_NEAR(canvas.ScaleFactor(), c.scale, 1e-4f);
        EXPECT_NEAR(canvas.Size().x, c.size.x, 0.05f);
        EXPECT_NEAR(canvas.Size().y, c.size.y, 0.05f);
        EXPECT_NEAR(RectOf(canvas.GetObject()).Position().x, c.w * 0.5f, 1e-3f);
    }
}

TEST_F(UiTest, BadScreenSizeIsAnArgumentError) {
    MakeCanvas();
    EXPECT_THROW(ui().SetScreen(0, 1920), Error);
}

TEST_F(UiTest, NestedCanvasIsLaidOutAsPartOfItsParent) {
    Canvas& outer = MakeCanvas();
    Object& inner = Centered("Inner", outer.GetObject(), {100, 0}, {300, 300});
    inner.AddComponent<Canvas>();
    // Only the outer canvas counts as a root. The inner one keeps its place as a child, at 540 +
    // 100 = 640.
    EXPECT_EQ(ui().Canvases().size(), 1u);
    EXPECT_NEAR(RectOf(inner).Position().x, 640, 1e-3f);
}
