// Image geometry: fill methods and amounts, preserve aspect, native size.
#include <cmath>
#include <limits>

#include <stb_image_write.h>

#include <filesystem>

#include "UiTestSupport.h"
#include "engine/ui/UiImage.h"

using namespace Engine;
using UiTesting::UiTest;

namespace {

// What Measure finds in a mesh. `min` and `max` start inverted, so the first vertex replaces both;
// for a mesh without vertices `min` stays above `max`.
struct MeshStats {
    float area = 0;
    Vec2 centroid;
    Vec2 min{1e9f, 1e9f}, max{-1e9f, -1e9f};
};

// Adds up the triangles without regard to their winding. Overlapping triangles count twice, so
// comparing the area with the expected one also shows up overlaps and gaps.
MeshStats Measure(const UiMesh& mesh) {
    MeshStats s;
    Vec2 weighted;
    // Written as i + 2 < size because size() is unsigned: with no indices, size() - 2 would wrap
    // to a huge number.
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        Vec2 a = mesh.vertices[mesh.indices[i]].position, b = mesh.vertices[mesh.indices[i + 1]].position,
             c = mesh.vertices[mesh.indices[i + 2]].position;
        // Half the cross product of two edges. For (0,0), (200,0), (0,100) that is |200 * 100 - 0|
        // * 0.5 = 10000.
        float area = std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5f;
        s.area += area;
        // A triangle's centroid is the mean of its corners; weighting it by the area makes the sum
        // independent of how the shape is cut into triangles.
        weighted += (a + b + c) * (area / 3);
    }
    // An empty fill has no area to divide by, so its centroid is not computed.
    if (s.area > 0) s.centroid = weighted / s.area;
    for (const auto& v : mesh.vertices) {
        s.min = {std::min(s.min.x, v.position.x), std::min(s.min.y, v.position.y)};
        s.max = {std::max(s.max.x, v.position.x), std::max(s.max.y, v.position.y)};
    }
    return s;
}

// One setting of the fill and the part of the rectangle it should leave. The y axis points up, so
// a centroidSign.y of -1 means the lower half.
struct FillCase {
    const char* name;
    FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    float areaShare;   // of the 200 × 100 rectangle
    Vec2 centroidSign; // which side of the centre the filled part lies on (0: centred)
};

// Radial origins run 0 bottom, 1 right, 2 top, 3 left, and clockwise from the bottom goes to the
// left. In the three-quarter case the missing lower-left quarter is centred at (-50, -25), which
// moves the centroid of the rest to about (16.7, 8.3), hence {1, 1}.
const FillCase kFills[] = {
    {"no fill ignores the amount", FillMethod::None, 0, true, 0.3f, 1, {0, 0}},
    {"horizontal from the left", FillMethod::Horizontal, 0, true, 0.25f, 0.25f, {-1, 0}},
    {"horizontal from the right", FillMethod::Horizontal, 1, true, 0.25f, 0.25f, {1, 0}},
    {"vertical from the bottom", FillMethod::Vertical, 0, true, 0.5f, 0.5f, {0, -1}},
    {"vertical from the top", FillMethod::Vertical, 1, true, 0.1f, 0.1f, {0, 1}},
    {"empty fill", FillMethod::Horizontal, 0, true, 0, 0, {0, 0}},
    {"radial quarter from the bottom, clockwise", FillMethod::Radial, 0, true, 0.25f, 0.25f, {-1, -1}},
    {"radial quarter from the bottom, counter-clockwise", FillMethod::Radial, 0, false, 0.25f, 0.25f, {1, -1}},
    {"radial quarter from the top, clockwise", FillMethod::Radial, 2, true, 0.25f, 0.25f, {1, 1}},
    {"radial half from the right, clockwise", FillMethod::Radial, 1, true, 0.5f, 0.5f, {0, -1}},
    {"radial three quarters from the left, clockwise (all but the lower-left)", FillMethod::Radial, 3, true, 0.75f, 0.75f, {1, 1}},
    {"radial full", FillMethod::Radial, 0, true, 1, 1, {0, 0}},
};

}  // namespace

TEST_F(UiTest, FillMethodsCoverTheRightShareAndSide) {
    Canvas& canvas = MakeCanvas();
    Object& o = Centered("Bar", canvas.GetObject(), {0, 0}, {200, 100});
    auto& img = o.AddComponent<UiImage>();
    UiBuildContext ctx{ui(), 1};
    for (const FillCase& c : kFills) {
        SCOPED_TRACE(c.name);
        // One image serves all cases, so each case writes all four settings; any left out would
        // keep the value of the case before.
        img.SetFill(c.method);
        img.SetFillOrigin(c.origin);
        img.SetFillClockwise(c.clockwise);
        img.SetFillAmount(c.amount);
        UiMesh mesh;
        img.BuildGeometry(ctx, mesh);
        MeshStats s = Measure(mesh);
        // The rectangle covers 20000 square units, so a quarter is 5000, with 1 unit of rounding
        // allowed.
        EXPECT_NEAR(s.area, c.areaShare * 200 * 100, 1.0f);
        // Nothing is drawn, so there is no centroid to place.
        if (c.areaShare == 0) continue;
        for (int axis = 0; axis < 2; ++axis) {
            float centroid = axis == 0 ? s.centroid.x : s.centroid.y;
            float sign = axis == 0 ? c.centroidSign.x : c.centroidSign.y;
            if (sign == 0) EXPECT_NEAR(centroid, 0, 0.5f);
            else EXPECT_GT(centroid * sign, 1.0f);
        }
    }
}

TEST_F(UiTest, RadialFillAtAnEighthStopsAtTheCornerAngle) {
    // On a square an eighth of a turn from the bottom, clockwise, ends in the lower-left corner.
    Canvas& canvas = MakeCanvas();
    Object& o = Centered("Dial", canvas.GetObject(), {0, 0}, {100, 100});
    auto& img = o.AddComponent<UiImage>();
    img.SetFill(FillMethod::Radial);
    img.SetFillAmount(0.125f);
    UiBuildContext ctx{ui(), 1};
    UiMesh mesh;
    img.BuildGeometry(ctx, mesh);
    MeshStats s = Measure(mesh);
    // The fill is the triangle (0,0), (0,-50), (-50,-50), with an area of 1250, an eighth of
    // 10000.
    EXPECT_NEAR(s.area, 100 * 100 / 8.0f, 0.5f);
    EXPECT_NEAR(s.min.x, -50, 1e-3f);
    // Nothing may lie right of the centre line; a counter-clockwise sweep would reach x = 50.
    EXPECT_NEAR(s.max.x, 0, 1e-3f);
    EXPECT_NEAR(s.min.y, -50, 1e-3f);
}

TEST_F(UiTest, FillAmountIsClampedAndBadOriginIsNamed) {
    Canvas& canvas = MakeCanvas();
    auto& img = Centered("Bar", canvas.GetObject(), {0, 0}, {10, 10}).AddComponent<UiImage>();
    // Amounts outside 0 to 1 are pulled to the nearer end without an error, whereas a bad origin
    // below throws.
    img.SetFillAmount(1.7f);
    EXPECT_EQ(img.FillAmount(), 1);
    img.SetFillAmount(-2);
    EXPECT_EQ(img.FillAmount(), 0);
    img.SetFill(FillMethod::Horizontal);
    try {
        img.SetFillOrigin(4);
        FAIL() << "expected an error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::OutOfRange);
        // The message gives the object's path in the scene, so the faulty element can be found.
        EXPECT_NE(std::string(e.what()).find("Canvas/Bar"), std::string::npos);
    }
}

TEST_F(UiTest, NativeSizeAndPreservedAspectFollowTheSprite) {
    Canvas& canvas = MakeCanvas();
    // The anchors span the whole parent; with both offsets set to 0 below, the image's rectangle
    // equals the 1080 × 1920 canvas.
    Object& o = Element("Icon", canvas.GetObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto& img = o.AddComponent<UiImage>();
    auto sprite = std::make_shared<Image>();
    sprite->width = 64;
    sprite->height = 32;
    sprite->pixels.assign(64 * 32 * 4, 255);
    img.SetSprite(sprite);

    RectOf(o).SetOffsetMin({0, 0});
    RectOf(o).SetOffsetMax({0, 0});
    img.SetPreserveAspect(true);
    UiBuildContext ctx{ui(), 1};
    UiMesh mesh;
    img.BuildGeometry(ctx, mesh);
    MeshStats s = Measure(mesh);
    // The sprite is enlarged by the smaller of 1080 / 64 = 16.875 and 1920 / 32 = 60, so the width
    // is filled and the height becomes 32 * 16.875 = 540.
    EXPECT_NEAR(s.max.x - s.min.x, 1080, 1e-2f);
    EXPECT_NEAR(s.max.y - s.min.y, 540, 1e-2f);  // 2:1 inside a 1080-wide canvas
    EXPECT_EQ(mesh.texture, sprite.get());

    img.SetNativeSize();
    EXPECT_EQ(RectOf(o).Size(), Vec2(64, 32));
    // Native size brings both anchors together; with stretched anchors the size would still change
    // with the parent.
    EXPECT_EQ(RectOf(o).AnchorMin(), RectOf(o).AnchorMax());
}

TEST_F(UiTest, MissingPngIsADataErrorNamingThePath) {
    try {
        LoadSpritePng("/nonexistent/sprites/Flask.png");
        FAIL() << "expected an error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Data);
        EXPECT_NE(std::string(e.what()).find("/nonexistent/sprites/Flask.png"), std::string::npos);
    }
}

TEST_F(UiTest, PngSpriteLoadsWithItsPixels) {
    auto dir = std::filesystem::temp_directory_path() / "orvekin-ui-test";
    std::filesystem::create_directories(dir);
    std::string path = (dir / "two-by-one.png").string();
    // Two RGBA pixels: opaque red, then blue with alpha 128.
    const unsigned char pixels[] = {255, 0, 0, 255, 0, 0, 255, 128};
    // The final 8 is the length of a row in bytes, 2 pixels of 4 bytes each.
    ASSERT_TRUE(stbi_write_png(path.c_str(), 2, 1, 4, pixels, 8));
    auto sprite = LoadSpritePng(path);
    EXPECT_EQ(sprite->width, 2);
    EXPECT_EQ(sprite->height, 1);
    // The bytes come back as written. Multiplying colour by alpha on loading would turn the blue
    // 255 into 128 and fail here.
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 8), sprite->pixels);
    EXPECT_EQ(sprite->name, path);
}

TEST_F(UiTest, SheetRegionGivesNativeSizeAndFillsCutInsideTheRegion) {
    Canvas& canvas = MakeCanvas();
    Object& o = Centered("Icon", canvas.GetObject(), {0, 0}, {10, 10});
    auto& img = o.AddComponent<UiImage>();
    auto sheet = std::make_shared<Image>();
    sheet->width = 200;
    sheet->height = 100;
    sheet->pixels.assign(200 * 100 * 4, 255);
    // The region starts at pixel (100, 50) of the sheet and measures 80 × 40; it differs from the
    // sheet in origin and size, so mixing up the two changes the numbers below.
    img.SetSprite(ImageRegion{sheet, 100, 50, 80, 40, "sheet#bar"});
    img.SetNativeSize();
    EXPECT_EQ(RectOf(o).Size(), Vec2(80, 40));

    img.SetFill(FillMethod::Horizontal);
    img.SetFillAmount(0.5f);
    UiBuildContext ctx{ui(), 1};
    UiMesh mesh;
    img.BuildGeometry(ctx, mesh);
    EXPECT_EQ(mesh.texture, sheet.get());
    // Starts inverted, at the far ends of the 0 to 1 range, so that any vertex narrows it to the
    // uv the mesh really uses.
    Vec2 uvMin{1, 1}, uvMax{0, 0};
    for (const auto& v : mesh.vertices) {
        uvMin = {std::min(uvMin.x, v.uv.x), std::min(uvMin.y, v.uv.y)};
        uvMax = {std::max(uvMax.x, v.uv.x), std::max(uvMax.y, v.uv.y)};
    }
    EXPECT_FLOAT_EQ(uvMin.x, 0.5f);   // x 100 of 200
    // The cut falls at pixel 100 + 40 = 140 of 200. The uncut region would end at 180 / 200 = 0.9.
    EXPECT_FLOAT_EQ(uvMax.x, 0.7f);   // half of the 80-pixel region
    // A horizontal fill leaves the height whole: rows 50 to 90 of 100.
    EXPECT_FLOAT_EQ(uvMin.y, 0.5f);
    EXPECT_FLOAT_EQ(uvMax.y, 0.9f);
}

namespace {

// A 96-pixel sprite in a 192 × 96 sheet (right half), sliced with 32 pixels on the left and
// bottom, 16 on the right and 24 on the top.
struct SlicedPanel {
    std::shared_ptr<Image> sheet = std::make_shared<Image>();
    ImageRegion region;
    // The sides are left, bottom, right, top. Right and top differ from each other and from the
    // rest, so a swapped pair gives wrong corners in the tests.
    SpriteBorder border{32, 32, 16, 24};
    SlicedPanel() {
        sheet->width = 192;
        sheet->height = 96;
        sheet->pixels.assign(192 * 96 * 4, 255);
        // Starting at x = 96 puts the region's u between 0.5 and 1, so code that ignored the
        // region's offset would be caught.
        region = {sheet, 96, 0, 96, 96, "sheet#panel"};
    }
};

// The quad of `mesh` whose lower-left vertex is nearest `p`: its position and uv corners.
struct Quad {
    Vec2 min, max, uvTopLeft, uvBottomRight;
};
// Relies on the mesh storing four vertices per quad in the order lower-left, upper-left,
// upper-right, lower-right, and needs at least one quad, since the result is read without a check
// for an empty mesh. On a tie the first quad wins.
Quad QuadAt(const UiMesh& mesh, Vec2 p) {
    size_t best = 0;
    float bestDistance = 1e30f;
    for (size_t q = 0; q + 3 < mesh.vertices.size(); q += 4) {
        float d = (mesh.vertices[q].position - p).SqrLength();
        if (d < bestDistance) bestDistance = d, best = q;
    }
    const auto& v = mesh.vertices;
    return {v[best].position, v[best + 2].position, v[best + 1].uv, v[best + 3].uv};
}

// A canvas with one image of the sliced panel, centred.
class NineSliceTest : public UiTest {
protected:
    // Builds a canvas of its own on each call and returns the image, already sliced, so that a
    // test can change its size or fill.
    UiImage& Sliced(const char* name, Vec2 size) {
        Canvas& canvas = MakeCanvas();
        auto& img = Centered(name, canvas.GetObject(), {0, 0}, size).AddComponent<UiImage>();
        img.SetSprite(panel.region);
        img.SetBorder(panel.border);
        return img;
    }
    SlicedPanel panel;
};

}  // namespace

TEST_F(NineSliceTest, CornersKeepTheirPixelSizeAtEverySize) {
    UiImage& img = Sliced("Panel", {96, 96});
    Object& o = img.GetObject();
    ASSERT_TRUE(img.IsSliced());
    UiBuildContext ctx{ui(), 1};
    // From the sprite's own size to a much larger one: the corner quads must come out the same
    // each time, and nine quads are built even where nothing needs stretching.
    for (Vec2 size : {Vec2{96, 96}, Vec2{300, 120}, Vec2{800, 500}}) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        RectOf(o).SetSizeDelta(size);
        UiMesh mesh;
        img.BuildGeometry(ctx, mesh);
        EXPECT_EQ(mesh.vertices.size(), 9u * 4);
        const Vec2 lo = size * -0.5f, hi = size * 0.5f;
        // Lower-left corner: 32 × 32 units showing the sprite's lower-left 32 × 32 pixels.
        Quad ll = QuadAt(mesh, lo);
        EXPECT_EQ(ll.min, lo);
        EXPECT_EQ(ll.max, lo + Vec2(32, 32));
        EXPECT_FLOAT_EQ(ll.uvTopLeft.x, 0.5f);
        // Image rows count from the top, so the lowest 32 of 96 rows start at row 64 and v grows
        // downwards to 1.
        EXPECT_FLOAT_EQ(ll.uvTopLeft.y, 64.0f / 96);
        // The left border ends at pixel 96 + 32 = 128 of the 192-pixel sheet.
        EXPECT_FLOAT_EQ(ll.uvBottomRight.x, 0.5f + 32.0f / 192);
        EXPECT_FLOAT_EQ(ll.uvBottomRight.y, 1.0f);
        // Upper-right corner: 16 × 24 units, the sprite's upper-right pixels.
        Quad ur = QuadAt(mesh, {hi.x - 16, hi.y - 24});
        EXPECT_EQ(ur.min, Vec2(hi.x - 16, hi.y - 24));
        EXPECT_EQ(ur.max, hi);
        EXPECT_FLOAT_EQ(ur.uvTopLeft.x, 1.0f - 16.0f / 192);
        EXPECT_FLOAT_EQ(ur.uvTopLeft.y, 0.0f);
        EXPECT_FLOAT_EQ(ur.uvBottomRight.x, 1.0f);
        EXPECT_FLOAT_EQ(ur.uvBottomRight.y, 24.0f / 96);
        // The centre stretches over what is left and samples the sprite's middle.
        Quad centre = QuadAt(mesh, lo + Vec2(32, 32));
        EXPECT_EQ(centre.max, hi - Vec2(16, 24));
        EXPECT_FLOAT_EQ(centre.uvTopLeft.y, 24.0f / 96);
        // The nine quads together cover the rectangle once, with no gap or overlap between them.
        EXPECT_NEAR(Measure(mesh).area, size.x * size.y, 0.5f);
    }
}

TEST_F(NineSliceTest, SmallerThanItsBorderShrinksTheSidesUntilTheyMeet) {
    UiImage& img = Sliced("Panel", {24, 28});  // the sides need 48 × 56
    UiBuildContext ctx{ui(), 1};
    UiMesh mesh;
    img.BuildGeometry(ctx, mesh);
    // Once the sides meet, the middle row and column have no size left and get no quads: 2 × 2
    // remain.
    EXPECT_EQ(mesh.vertices.size(), 4u * 4) << "only the corners are left";
    Quad ll = QuadAt(mesh, {-12, -14});
    // 24 of the 48 units needed is a scale of 0.5, so the left side shrinks to 16 and the lower
    // one to 16: the corner ends at (4, 2).
    EXPECT_EQ(ll.max, Vec2(-12 + 24 * 32.0f / 48, -14 + 28 * 32.0f / 56));
    EXPECT_NEAR(Measure(mesh).area, 24 * 28, 0.01f);

    // A border set in code wider than the 96-pixel sprite samples it in proportion: the texture
    // still runs left to right through the corners, meeting in the sprite's middle.
    img.SetBorder({80, 0, 80, 0});
    RectOf(img.GetObject()).SetSizeDelta({400, 100});
    mesh = {};
    img.BuildGeometry(ctx, mesh);
    Quad left = QuadAt(mesh, {-200, -50}), right = QuadAt(mesh, {120, -50});
    // 48 of the sheet's 192 pixels is 0.25, so both sides meet at u = 0.75, the middle of the
    // sprite.
    EXPECT_FLOAT_EQ(left.uvBottomRight.x, 0.5f + 0.25f);
    EXPECT_FLOAT_EQ(right.uvTopLeft.x, 0.5f + 0.25f);
    EXPECT_FLOAT_EQ(right.uvBottomRight.x, 1.0f);
}

TEST_F(NineSliceTest, UnderALinearFillShowsTheCutPartOfTheWholePanel) {
    UiImage& img = Sliced("Bar", {400, 100});
    UiBuildContext ctx{ui(), 1};
    // `quads` is the number of cells left after the cut. The columns end at x = -168 and 184, so
    // half from either side keeps two columns of three rows, or 6; 20 units from the left stay
    // inside the first column, or 3; and 0.9 from the top still touches all three rows, or 9.
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        int quads;
    };
    // 0.5 of 400 cuts the centre column at x = 0; 0.05 of 400 (20) cuts the left column; 0.9 of
    // the 100-unit height from the top cuts the bottom row at y = -40.
    for (Case c : {Case{FillMethod::Horizontal, 0, 0.5f, 6}, Case{FillMethod::Horizontal, 0, 0.05f, 3},
                   Case{FillMethod::Horizontal, 1, 0.5f, 6}, Case{FillMethod::Vertical, 1, 0.9f, 9}}) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.method) << "/" << c.origin << " at " << c.amount);
        img.SetFill(c.method);
        img.SetFillOrigin(c.origin);
        img.SetFillAmount(c.amount);
        UiMesh mesh;
        img.BuildGeometry(ctx, mesh);
        EXPECT_EQ(mesh.vertices.size(), static_cast<size_t>(c.quads) * 4);
        // Cut cells are trimmed to the fill's edge and not kept whole, so the area follows the
        // amount exactly: 0.05 leaves 2000 of 40000.
        EXPECT_NEAR(Measure(mesh).area, 400 * 100 * c.amount, 0.5f);
    }
    // The left half: the cut at x = 0 lies in the centre column, whose texture runs from pixel 32
    // to pixel 80 of the sprite over x = -168 … 184; x = 0 is 168 / 352 of the way.
    img.SetFill(FillMethod::Horizontal);
    img.SetFillOrigin(0);
    img.SetFillAmount(0.5f);
    UiMesh mesh;
    img.BuildGeometry(ctx, mesh);
    // Stays 0 when no vertex lies on the cut, which fails the comparison below.
    float cutU = 0;
    for (const auto& v : mesh.vertices)
        if (v.position.x == 0) cutU = v.uv.x;
    // The region starts at pixel 96 and its left border takes 32; the cut adds 48 * 168 / 352,
    // about 22.9 pixels, so u is near 150.9 / 192 = 0.786. Sampling the sprite evenly, without
    // slices, would give 0.75.
    EXPECT_NEAR(cutU, (96 + 32 + 48 * 168.0f / 352) / 192, 1e-5f);
}

TEST_F(NineSliceTest, BorderIsIgnoredByRadialFillsAndWithoutASpriteAndRefusesNegativeSides) {
    UiImage& img = Sliced("Dial", {100, 100});
    // The null pointer is given its type because SetSprite also accepts an ImageRegion.
    img.SetSprite(std::shared_ptr<Image>());
    img.SetBorder({10, 10, 10, 10});
    EXPECT_FALSE(img.IsSliced()) << "no sprite";
    img.SetSprite(panel.region);
    // The border set while there was no sprite was kept, and takes effect as soon as one is there.
    EXPECT_TRUE(img.IsSliced());
    img.SetFill(FillMethod::Radial);
    EXPECT_FALSE(img.IsSliced()) << "a radial fill sweeps the whole sprite";
    // A negative, a NaN and an infinite side. NaN compares false with everything, so a plain test
    // for less than 0 would let it through.
    for (SpriteBorder bad : {SpriteBorder{-1, 0, 0, 0}, SpriteBorder{0, 0, 0, std::nanf("")}, SpriteBorder{0, std::numeric_limits<float>::infinity(), 0, 0}}) {
        try {
            img.SetBorder(bad);
            ADD_FAILURE() << "expected an error";
        } catch (const Error& e) {
            EXPECT_EQ(e.Kind(), ErrorKind::OutOfRange);
            EXPECT_NE(std::string(e.what()).find("Canvas/Dial"), std::string::npos) << e.what();
        }
    }
    // Compared after all three refusals, so no bad side may have been stored before the error was
    // thrown.
    EXPECT_EQ(img.Border(), (SpriteBorder{10, 10, 10, 10})) << "a refused border changes nothing";
}
