// The draw list: pixels, colours and batching into as few commands as overlaps allow.
#include "UiTestSupport.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiImage.h"

using namespace Engine;
using UiTesting::UiTest;

namespace {
// Makes a 2x2 opaque white image, 4 bytes a pixel and so 16 bytes. Each call returns a new image,
// so elements meant to batch together must share one returned pointer; the name only labels the
// commands for comparison.
std::shared_ptr<Image> Sprite(const char* name) {
    auto img = std::make_shared<Image>();
    img->width = img->height = 2;
    img->pixels.assign(16, 255);
    img->name = name;
    return img;
}

std::vector<std::string> TextureNames(const UiDrawList& list) {
    std::vector<std::string> out;
    for (const UiDrawCommand& c : list.commands) out.push_back(c.texture ? c.texture->name : "none");
    return out;
}
}  // namespace

TEST_F(UiTest, QuadIsEmittedInScreenPixelsWithTintAndGroupAlpha) {
    Canvas& canvas = MakeCanvas(2160, 3840);
    Object& o = Centered("Box", canvas.GetObject(), {0, 0}, {100, 50});
    auto& img = o.AddComponent<UiImage>();
    img.SetColor({1, 0.5f, 0.25f, 0.8f});
    img.SetTint({0.5f, 1, 1, 1});
    o.AddComponent<CanvasGroup>().SetAlpha(0.5f);
    const UiDrawList& list = ui().BuildDrawList();
    ASSERT_EQ(list.commands.size(), 1u);
    ASSERT_EQ(list.vertices.size(), 4u);
    EXPECT_EQ(list.commands[0].indexCount, 6u);
    // Starts from an inverted box so the first vertex replaces both ends; the corners are then
    // found without relying on vertex order.
    Vec2 min{1e9f, 1e9f}, max{-1e9f, -1e9f};
    for (const UiVertex& v : list.vertices) {
        min = {std::min(min.x, v.position.x), std::min(min.y, v.position.y)};
        max = {std::max(max.x, v.position.x), std::max(max.y, v.position.y)};
    }
    EXPECT_EQ(min, Vec2(980, 1870));  // 100 × 50 units at scale 2, centred
    EXPECT_EQ(max, Vec2(1180, 1970));
    // Colour, tint and group alpha multiply per channel: red 1 * 0.5, green 0.5 * 1, alpha 0.8 * 1
    // * 0.5 = 0.4.
    Rgba c = list.vertices[0].color;
    EXPECT_FLOAT_EQ(c.r, 0.5f);
    EXPECT_FLOAT_EQ(c.g, 0.5f);
    EXPECT_FLOAT_EQ(c.a, 0.4f);
}

TEST_F(UiTest, TransparentElementsDrawNothingButStillCatchThePointer) {
    Canvas& canvas = MakeCanvas();
    Object& o = Centered("Hidden", canvas.GetObject(), {0, 0}, {100, 100});
    o.AddComponent<UiImage>();
    o.AddComponent<CanvasGroup>().SetAlpha(0);
    // An alpha of zero leaves the element out of the draw list only; hit testing does not look at
    // it, so an invisible element can serve as a touch area.
    EXPECT_TRUE(ui().BuildDrawList().commands.empty());
    EXPECT_TRUE(events->IsOver({540, 960}));
}

TEST_F(UiTest, BatchingGroupsTexturesWhereNothingOverlapsAndKeepsOrderWhereItDoes) {
    struct Placement { const char* sprite; Vec2 pos; };
    struct Case {
        const char* name;
        std::vector<Placement> elements;
        std::vector<std::string> commands;
    };
    // Elements are 100 wide. Spaced 200 apart, they can be regrouped by texture freely. In the
    // last case the a at -380 covers the b at -390, so it cannot join the first a command and
    // needs one after b, while the distant a and b join the commands already there.
    const Case cases[] = {
        {"apart: same textures share a command",
         {{"a", {-400, 0}}, {"b", {-200, 0}}, {"a", {0, 0}}, {"b", {200, 0}}, {"a", {400, 0}}},
         {"a", "b"}},
        {"stacked: every change of texture is kept in order",
         {{"a", {0, 0}}, {"b", {10, 0}}, {"a", {20, 0}}},
         {"a", "b", "a"}},
        {"one overlap among many",
         {{"a", {-400, 0}}, {"b", {-390, 0}}, {"a", {0, 400}}, {"a", {-380, 0}}, {"b", {400, 400}}},
         {"a", "b", "a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas& canvas = MakeCanvas(1080, 1920, 0, c.name);
        // One image per letter for the whole case, since elements share a command only when they
        // use the same texture.
        std::shared_ptr<Image> sprites[2] = {Sprite("a"), Sprite("b")};
        for (const Placement& p : c.elements) {
            auto& img = Centered("Img", canvas.GetObject(), p.pos, {100, 100}).AddComponent<UiImage>();
            // The first letter picks the array slot, 'a' giving 0 and 'b' giving 1; a case with
            // another letter would read past the two sprites.
            img.SetSprite(sprites[p.sprite[0] - 'a']);
        }
        EXPECT_EQ(TextureNames(ui().BuildDrawList()), c.commands);
        // Removes the canvas so that the next case's draw list holds only its own elements.
        app.DestroyNow(canvas.GetObject());
    }
}

TEST_F(UiTest, PlainImagesAndTextShareTheAtlasCommand) {
    Canvas& canvas = MakeCanvas();
    for (int i = 0; i < 20; ++i) {
        // Rows are 70 high and 80 apart, so they do not touch. Each label does lie on its own
        // background, and the single command is possible because images without a sprite draw from
        // the font atlas too.
        Object& row = Centered("Row", canvas.GetObject(), {0, 800.0f - 80.0f * static_cast<float>(i)}, {900, 70});
        row.AddComponent<UiImage>().SetColor({0.2f, 0.2f, 0.2f, 1});
        auto& label = Centered("Label", row, {0, 0}, {880, 60}).AddComponent<TextLabel>();
        label.SetText("Уровень " + std::to_string(i + 1));
        label.SetFontSize(36);
    }
    const UiDrawList& list = ui().BuildDrawList();
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_EQ(list.commands[0].texture, &ui().Fonts().Texture());
    // The bound is eight quads per row, 960 indices. Seven letters and at least one digit already
    // make eight, and the background adds another, so missing glyphs would show up here.
    EXPECT_GT(list.commands[0].indexCount, 20u * 6 * 8);
    uint32_t maxIndex = 0;
    // Elements merged into one command share one vertex array, so their indices have to be offset
    // to their own vertices and stay below its size.
    for (uint32_t i : list.indices) maxIndex = std::max(maxIndex, i);
    EXPECT_LT(maxIndex, list.vertices.size());
}

TEST_F(UiTest, ClippedElementsCarryTheClipRectangle) {
    Canvas& canvas = MakeCanvas();
    Object& viewport = Centered("Viewport", canvas.GetObject(), {0, 0}, {200, 100});
    viewport.AddComponent<UiClip>();
    Centered("Inside", viewport, {0, 0}, {300, 300}).AddComponent<UiImage>();
    Centered("Outside", viewport, {0, 600}, {100, 100}).AddComponent<UiImage>();  // wholly clipped away
    Centered("Free", canvas.GetObject(), {0, -600}, {100, 100}).AddComponent<UiImage>();
    // Inside and Free use the same texture but still need separate commands, because the clip
    // rectangle belongs to the command.
    const UiDrawList& list = ui().BuildDrawList();
    ASSERT_EQ(list.commands.size(), 2u);
    // Finds the commands by their clip flag, so the test does not depend on which is drawn first.
    const UiDrawCommand& clipped = list.commands[0].clip ? list.commands[0] : list.commands[1];
    const UiDrawCommand& free = list.commands[0].clip ? list.commands[1] : list.commands[0];
    EXPECT_TRUE(clipped.clip);
    EXPECT_EQ(clipped.clipMin, Vec2(440, 910));
    EXPECT_EQ(clipped.clipMax, Vec2(640, 1010));
    EXPECT_EQ(clipped.indexCount, 6u) << "the wholly clipped element is left out";
    EXPECT_FALSE(free.clip);
}

TEST_F(UiTest, DrawListIsBuiltOncePerFrameOnRequest) {
    Canvas& canvas = MakeCanvas();
    auto& img = Centered("Box", canvas.GetObject(), {0, 0}, {100, 100}).AddComponent<UiImage>();
    Step();
    EXPECT_EQ(ui().DrawList().commands.size(), 1u);
    // Hiding the box after the list was requested must not alter it: DrawList keeps its result
    // until the next Step.
    img.GetObject().SetActive(false);
    EXPECT_EQ(ui().DrawList().commands.size(), 1u) << "same frame: the list already handed out";
    Step();
    EXPECT_TRUE(ui().DrawList().commands.empty());
}

TEST_F(UiTest, TwentyIconsFromOneSheetAreOneDrawWithTheirRegionsUvs) {
    // A 4 × 2 sheet of 32-pixel cells; icons cycle through the cells over a 5 × 4 grid, next to
    // and on top of each other.
    auto sheet = Sprite("sheet");
    // Enlarging the image means resizing its pixels as well, to 128 * 64 * 4 bytes, so that size
    // and data agree.
    sheet->width = 128;
    sheet->height = 64;
    sheet->pixels.assign(128 * 64 * 4, 255);
    Canvas& canvas = MakeCanvas();
    for (int i = 0; i < 20; ++i) {
        // The column is i % 4 and the row (i / 4) % 2: icon 5 takes the cell at (32, 32), and icon
        // 8 wraps round to (0, 0).
        ImageRegion cell{sheet, 32 * (i % 4), 32 * ((i / 4) % 2), 32, 32, "sheet#" + std::to_string(i % 8)};
        // The steps of 120 and 90 are smaller than the 128-unit icons, so neighbours overlap.
        // Overlap does not split the batch when the texture is the same.
        Vec2 pos{-300.0f + 120.0f * static_cast<float>(i % 5), 300.0f - 90.0f * static_cast<float>(i / 5)};
        Centered("Icon", canvas.GetObject(), pos, {128, 128}).AddComponent<UiImage>().SetSprite(cell);
    }
    const UiDrawList& list = ui().BuildDrawList();
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_EQ(list.commands[0].texture, sheet.get());
    EXPECT_EQ(list.commands[0].indexCount, 20u * 6);
    // The first icon is the top-left cell: u in 0..0.25, v in 0..0.5 ((0, 0) is the top-left).
    Vec2 uvMin{1, 1}, uvMax{0, 0};
    // The first four vertices belong to the first icon. Its cell ends at 32 / 128 = 0.25 across
    // and 32 / 64 = 0.5 down.
    for (size_t k = 0; k < 4; ++k) {
        Vec2 uv = list.vertices[k].uv;
        uvMin = {std::min(uvMin.x, uv.x), std::min(uvMin.y, uv.y)};
        uvMax = {std::max(uvMax.x, uv.x), std::max(uvMax.y, uv.y)};
    }
    EXPECT_EQ(uvMin, Vec2(0, 0));
    EXPECT_EQ(uvMax, Vec2(0.25f, 0.5f));
}
