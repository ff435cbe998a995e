// Anchor layout across screen shapes, corner offsets, and world positions in screen pixels.
#include <cmath>

#include "UiTestSupport.h"

using namespace Engine;
using UiTesting::UiTest;

namespace {

// Checks that anchors, pivots, offsets and the canvas scale combine into the right screen
// rectangle, and that the reverse path from screen pixels or corner offsets gives the right layout
// values. Two tables hold hand-worked results, one for screen shapes and one for offsets, while
// the remaining tests cover single rules. Most checks read world corners, where index 0 is
// lower-left, 1 upper-left and 2 upper-right, with y growing upwards. This helper compares x and y
// to 0.01 pixel and ignores z.
void ExpectNear(Vec3 actual, Vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
}

// One screen shape with the corners expected on it, in screen pixels and therefore already
// multiplied by the canvas scale.
struct ScreenCase {
    const char* name;
    int width, height;
    PixelRect safeArea;
    // Expected lower-left and upper-right screen corners of each element.
    Vec2 topRightMin, topRightMax;
    Vec2 centerMin, centerMax;
    Vec2 stretchMin, stretchMax;
};

// With match 0 the scale is width / 1080. For 1536 pixels that is 1.4222, so the top-right element
// ends at 1536 - 20 * 1.4222 = 1507.556 and starts 200 * 1.4222 = 284.444 further left, at
// 1223.111. The notch screen keeps scale 1 and only gains height.
const ScreenCase kScreens[] = {
    {"1080x1920 (9:16)", 1080, 1920, {0, 0, 1080, 1920},
     {860, 1790}, {1060, 1890}, {440, 910}, {640, 1010}, {10, 20}, {1050, 1880}},
    {"1080x2340 with a notch", 1080, 2340, {0, 102, 1080, 2106},
     {860, 2210}, {1060, 2310}, {440, 1120}, {640, 1220}, {10, 20}, {1050, 2300}},
    {"1536x2048 (3:4)", 1536, 2048, {0, 0, 1536, 2048},
     {1223.111f, 1863.111f}, {1507.556f, 2005.333f}, {625.778f, 952.889f}, {910.222f, 1095.111f},
     {14.222f, 28.444f}, {1493.333f, 1991.111f}},
};

}  // namespace

TEST_F(UiTest, AnchorsPlaceElementsOnEveryScreenShapeAndFollowScreenChanges) {
    // The elements are created once and kept for all the screens, so each pass also proves that an
    // existing layout follows a screen change.
    Canvas& canvas = MakeCanvas(1080, 1920, 0);
    Object& root = canvas.GetObject();
    Object& topRight = Element("TopRight", root, {1, 1}, {1, 1}, {1, 1}, {-20, -30}, {200, 100});
    Object& center = Centered("Center", root, {0, 0}, {200, 100});
    Object& stretch = Element("Stretch", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // With anchors on the parent's corners, the offsets are plain insets: 10 and 20 from the
    // lower-left, 30 and 40 from the upper-right.
    RectOf(stretch).SetOffsetMin({10, 20});
    RectOf(stretch).SetOffsetMax({-30, -40});
    Object& safe = Element("Safe", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});

    for (const ScreenCase& c : kScreens) {
        SCOPED_TRACE(c.name);
        ui().SetScreen(c.width, c.height, c.safeArea);
        // What a safe-area fitter does: anchors from the safe area, offsets untouched.
        RectOf(safe).SetAnchors({c.safeArea.x / c.width, c.safeArea.y / c.height},
                                {(c.safeArea.x + c.safeArea.width) / c.width, (c.safeArea.y + c.safeArea.height) / c.height});
        auto tr = RectOf(topRight).GetWorldCorners();
        ExpectNear(tr[0], c.topRightMin, "top-right lower-left");
        ExpectNear(tr[2], c.topRightMax, "top-right upper-right");
        auto ce = RectOf(center).GetWorldCorners();
        ExpectNear(ce[0], c.centerMin, "centre lower-left");
        ExpectNear(ce[2], c.centerMax, "centre upper-right");
        auto st = RectOf(stretch).GetWorldCorners();
        ExpectNear(st[0], c.stretchMin, "stretch lower-left");
        ExpectNear(st[2], c.stretchMax, "stretch upper-right");
        auto sa = RectOf(safe).GetWorldCorners();
        ExpectNear(sa[0], {c.safeArea.x, c.safeArea.y}, "safe lower-left");
        ExpectNear(sa[2], {c.safeArea.x + c.safeArea.width, c.safeArea.y + c.safeArea.height}, "safe upper-right");
    }
}

TEST_F(UiTest, ScreenResizedThroughTheScreenServiceIsLaidOutAtTheNextFrame) {
    Canvas& canvas = MakeCanvas(1080, 1920);
    Object& topRight = Element("TopRight", canvas.GetObject(), {1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 100});
    // The size goes in through the Screen service instead of the UI service, so it takes the
    // following step to reach the canvas.
    app.GetService<Screen>().SetSize(2160, 3840);
    Step();
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(), 2);
    ExpectNear(RectOf(topRight).GetWorldCorners()[2], {2160, 3840}, "upper-right corner");
}

namespace {
// The inputs are anchors, pivot and the two corner offsets; the last three fields are the values
// that must follow from them.
struct OffsetCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot;
    Vec2 offsetMin, offsetMax;
    Vec2 sizeDelta, anchoredPosition, size;
};
// The rules are sizeDelta = offsetMax - offsetMin, anchoredPosition = offsetMin + pivot *
// sizeDelta, and size = anchor span + sizeDelta. For the right half of the 1000x500 parent, x
// gives -8 - 8 = -16, then 8 + 1 * -16 = -8, and 500 - 16 = 484.
const OffsetCase kOffsets[] = {
    {"stretched, centre pivot", {0, 0}, {1, 1}, {0.5f, 0.5f}, {10, 20}, {-30, -40}, {-40, -60}, {-10, -10}, {960, 440}},
    {"centre anchors, corner pivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-50, -25}, {150, 75}, {200, 100}, {-50, -25}, {200, 100}},
    {"top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, -120}, {0, 0}, {0, 120}, {0, 0}, {1000, 120}},
    {"right half, inset", {0.5f, 0}, {1, 1}, {1, 0.5f}, {8, 8}, {-8, -8}, {-16, -16}, {-8, 0}, {484, 484}},
};
}  // namespace

TEST_F(UiTest, CornerOffsetsSetSizeDeltaAndAnchoredPosition) {
    Canvas& canvas = MakeCanvas();
    Object& parent = Centered("Parent", canvas.GetObject(), {0, 0}, {1000, 500});
    for (const OffsetCase& c : kOffsets) {
        SCOPED_TRACE(c.name);
        Object& o = Element(c.name, parent, c.anchorMin, c.anchorMax, c.pivot, {0, 0}, {0, 0});
        RectTransform& r = RectOf(o);
        // Each setter moves one corner and leaves the other in place, so the expected values hold
        // only after both calls.
        r.SetOffsetMin(c.offsetMin);
        r.SetOffsetMax(c.offsetMax);
        EXPECT_NEAR(r.SizeDelta().x, c.sizeDelta.x, 1e-3f);
        EXPECT_NEAR(r.SizeDelta().y, c.sizeDelta.y, 1e-3f);
        EXPECT_NEAR(r.AnchoredPosition().x, c.anchoredPosition.x, 1e-3f);
        EXPECT_NEAR(r.AnchoredPosition().y, c.anchoredPosition.y, 1e-3f);
        EXPECT_NEAR(r.Size().x, c.size.x, 1e-3f);
        EXPECT_NEAR(r.Size().y, c.size.y, 1e-3f);
        EXPECT_NEAR(r.OffsetMin().x, c.offsetMin.x, 1e-3f);
        EXPECT_NEAR(r.OffsetMax().y, c.offsetMax.y, 1e-3f);
    }
}

TEST_F(UiTest, ParentInsetsAreReadBackAsCornerOffsets) {
    // Pop-ups clamp against their parent's insets: lower-left L and upper-right U.
    Canvas& canvas = MakeCanvas();
    Object& root = Element("PopUps", canvas.GetObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    RectOf(root).SetOffsetMin({40, 200});
    RectOf(root).SetOffsetMax({-40, -150});
    EXPECT_EQ(RectOf(root).OffsetMin(), Vec2(40, 200));
    EXPECT_EQ(RectOf(root).OffsetMax(), Vec2(-40, -150));
    // The insets come off the 1080x1920 canvas: 1080 - 40 - 40 = 1000 and 1920 - 200 - 150 = 1570.
    EXPECT_EQ(RectOf(root).Size(), Vec2(1000, 1570));
}

TEST_F(UiTest, SettingWorldPositionInScreenPixelsUpdatesTheAnchoredPosition) {
    struct Case { int w, h; Vec3 screen; Vec2 anchored; };
    // The anchored position is the distance from the screen centre divided by the canvas scale. At
    // 2160x3840 the scale is 2, so x 100 becomes (100 - 1080) / 2 = -490.
    const Case cases[] = {
        {1080, 1920, {100, 200, 0}, {-440, -760}},
        {2160, 3840, {100, 200, 0}, {-490, -860}},
        {1080, 1920, {540, 960, 0}, {0, 0}},
    };
    Canvas& canvas = MakeCanvas();
    Object& o = Centered("Icon", canvas.GetObject(), {0, 0}, {50, 50});
    for (const Case& c : cases) {
        ui().SetScreen(c.w, c.h);
        // There is no step after the screen change, so the conversion has to use the new scale at
        // once.
        RectOf(o).SetPosition(c.screen);
        EXPECT_NEAR(RectOf(o).AnchoredPosition().x, c.anchored.x, 1e-3f);
        EXPECT_NEAR(RectOf(o).AnchoredPosition().y, c.anchored.y, 1e-3f);
        // A later layout pass keeps it where it was put.
        RectOf(canvas.GetObject()).Relayout();
        EXPECT_NEAR(RectOf(o).Position().x, c.screen.x, 1e-2f);
        EXPECT_NEAR(RectOf(o).Position().y, c.screen.y, 1e-2f);
    }
}

TEST_F(UiTest, ScaleAndRotationComeFromTheTransform) {
    Canvas& canvas = MakeCanvas();
    Object& o = Centered("Spinner", canvas.GetObject(), {0, 0}, {100, 100});
    // Scaling works about the centred pivot: the half-size grows from 50 to 100, which puts the
    // lower-left corner at (540 - 100, 960 - 100).
    RectOf(o).SetLocalScale({2, 2, 1});
    auto c = RectOf(o).GetWorldCorners();
    ExpectNear(c[0], {440, 860}, "scaled lower-left");
    // The scale goes back to 1 so that the quarter turn is measured on the plain 100x100 square.
    RectOf(o).SetLocalScale({1, 1, 1});
    RectOf(o).SetLocalEulerAngles({0, 0, 90});
    c = RectOf(o).GetWorldCorners();
    // A quarter turn about z maps the lower-left corner (−50, −50) to (50, −50).
    ExpectNear(c[0], {590, 910}, "turned lower-left");
}

TEST_F(UiTest, ObjectWithoutRectTransformIsNamedInTheError) {
    // CreateObject, unlike the CreateUiObject used elsewhere here, gives an object without a
    // RectTransform.
    Object& plain = app.CreateObject("Plain");
    try {
        RectOf(plain);
        FAIL() << "expected an error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::MissingObject);
        EXPECT_NE(std::string(e.what()).find("Plain"), std::string::npos);
    }
}

TEST_F(UiTest, NewChildOfAParentWithAnOffCentrePivotSitsInsideIt) {
    // A strip pinned to the bottom edge (pivot at its bottom) with a stretched child: the child
    // must fill the strip, not centre on the strip's pivot.
    Canvas& canvas = MakeCanvas();
    Object& strip = Element("Strip", canvas.GetObject(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 400});
    Object& inner = CreateUiObject(app, "Inner", &strip);
    RectOf(inner).SetAnchors({0, 0}, {1, 1});
    // The stretched child is 40 smaller than the strip in both directions, 20 on each side, so it
    // covers y 20 to 380 of the 400 high strip. Centred on the strip's bottom pivot it would run
    // from -180 to 180.
    RectOf(inner).SetSizeDelta({-40, -40});
    EXPECT_EQ(RectOf(inner).AnchoredPosition(), Vec2(0, 0));
    auto strips = RectOf(strip).GetWorldCorners();
    auto corners = RectOf(inner).GetWorldCorners();
    EXPECT_NEAR(corners[0].y, strips[0].y + 20, 0.01f);
    EXPECT_NEAR(corners[1].y, strips[1].y - 20, 0.01f);
}
