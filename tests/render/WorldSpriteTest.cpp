// World sprites and blob shadows on the recording device: how sprites turn to the camera, how
// fills clamp, one draw per texture with a bar's back under its fill, and blob shadows — one draw
// for all of them, on the floor under their objects, fading as they rise.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/render/BlobShadow.h"
#include "engine/render/Image.h"
#include "engine/render/UiDrawList.h"
#include "engine/render/WorldSprite.h"
#include "tests/render/RendererFixture.h"

using namespace Engine;
using namespace RenderTesting;

namespace {

// Checks what sprites and blob shadows ask the graphics device to draw, reading recorded draws
// instead of pixels. Tests place objects with the fixture's helpers, set fields on the returned
// components, call Frame() and then pick out the sprite draws with SpriteDraws(). Those records
// describe the latest frame, so they are fetched after the frame under test. Expected vectors and
// colours are worked out by hand from the objects' transforms, and this helper compares them one
// component at a time with a small tolerance for rotation rounding.
void ExpectNear(Vec3 a, Vec3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

class WorldSpriteTest : public RendererFixture {
protected:
    // With no image the region holds a null picture, and the sprite is recorded as a plain
    // coloured quad with texture 0. Sprites made this way therefore share one draw.
    WorldSprite& AddSprite(Vec3 position, std::shared_ptr<Image> image = nullptr) {
        Object& o = app.CreateObject("Sprite");
        o.GetTransform().SetPosition(position);
        auto& s = o.AddComponent<WorldSprite>();
        s.sprite = ImageRegion::Whole(std::move(image));
        return s;
    }
    BlobShadow& AddBlob(Vec3 position) {
        Object& o = app.CreateObject("Unit");
        o.GetTransform().SetPosition(position);
        return o.AddComponent<BlobShadow>();
    }
    // The pointers refer to the device's own records, so the vector may be a temporary while a
    // reference to a draw's sprites stays usable until the next frame.
    std::vector<const RecordedDraw*> SpriteDraws() const {
        std::vector<const RecordedDraw*> out;
        for (const RecordedDraw& d : device->Draws())
            if (d.kind == RecordedDraw::Kind::Sprites) out.push_back(&d);
        return out;
    }
};

std::shared_ptr<Image> Picture(const char* name) {
    auto image = std::make_shared<Image>();
    image->name = name;
    image->width = image->height = 2;
    image->pixels.assign(16, 255);
    return image;
}

TEST_F(WorldSpriteTest, UprightSpritesKeepWorldUpAndFullOnesLieInTheViewPlane) {
    // A camera looking down steeply and rolled: the two billboards part ways.
    camera->GetTransform().SetPosition({3, 10, -8});
    camera->GetTransform().SetEulerAngles({50, -20, 25});
    Vec3 ahead = camera->GetTransform().Position() + camera->GetTransform().Forward() * 12;
    // Both sprites have no image, so they land in one draw. They sit half a unit apart, which lets
    // the loop below tell them apart by centre.
    WorldSprite& sign = AddSprite(ahead);
    sign.billboard = Billboard::Upright;
    sign.size = {2, 1};
    sign.GetTransform().SetLocalScale({1.5f, 3, 1});
    WorldSprite& badge = AddSprite(ahead + Vec3{0.5f, 0, 0});
    Frame();
    ASSERT_EQ(SpriteDraws().size(), 1u);
    const auto& drawn = SpriteDraws()[0]->sprites;
    ASSERT_EQ(drawn.size(), 2u);
    const Transform& eye = camera->GetTransform();
    for (const SpriteInstance& s : drawn) {
        // Match by position and not by index, because the order inside a draw depends on distance
        // from the camera.
        if (s.centre == sign.GetTransform().Position()) {
            ExpectNear(s.up, {0, 3, 0}, "world up, times the height and the object's y scale");
            EXPECT_NEAR(s.right.y, 0, 1e-5f) << "level";
            // Width 2 times the object's x scale 1.5 gives 3, just as height 1 times y scale 3
            // gives 3 above.
            EXPECT_NEAR(s.right.Length(), 3, 1e-4f);
            // Dropping y from the camera's forward leaves its level heading. A zero dot product
            // means the sprite's right edge is square to that heading, whatever the pitch and
            // roll.
            Vec3 facing{eye.Forward().x, 0, eye.Forward().z};
            EXPECT_NEAR(Dot(s.right, facing), 0, 1e-4f) << "turned about y to face the camera";
        } else {
            EXPECT_EQ(s.centre, badge.GetTransform().Position());
            ExpectNear(s.up, eye.Up(), "the camera's up");
            ExpectNear(s.right, eye.Right(), "the camera's right");
        }
    }
}

TEST_F(WorldSpriteTest, UprightSpritesSeenStraightFromAboveStillStandLevel) {
    camera->GetTransform().SetPosition({0, 10, 0});
    // A pitch of 90 degrees points the camera straight down, so its forward has no level part to
    // turn a sprite by. The camera's up lies level instead, and the last check measures against
    // it.
    camera->GetTransform().SetEulerAngles({90, 30, 0});
    AddSprite({0, 0, 0}).billboard = Billboard::Upright;
    Frame();
    ASSERT_EQ(SpriteDraws().size(), 1u);
    const SpriteInstance& s = SpriteDraws()[0]->sprites[0];
    ExpectNear(s.up, {0, 1, 0}, "world up");
    EXPECT_NEAR(s.right.Length(), 1, 1e-4f);
    EXPECT_NEAR(Dot(s.right, camera->GetTransform().Up()), 0, 1e-4f) << "square to the way the camera's top points";
}

// One fill setting and its outcome. When drawn is false no sprite draw is expected and drawnAmount
// is not read.
struct FillCase {
    const char* name;
    FillMethod method;
    float amount;
    bool drawn;
    float drawnAmount;
};

class SpriteFill : public WorldSpriteTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(SpriteFill, AmountsOutsideZeroToOneDrawAsTheNearestEnd) {
    WorldSprite& bar = AddSprite({0, 1, 0});
    bar.fillMethod = GetParam().method;
    bar.fillAmount = GetParam().amount;
    // Origin 1 and anticlockwise should come through as 1 and 0 in the last two fill values
    // checked below.
    bar.fillOrigin = 1;
    bar.fillClockwise = false;
    Frame();
    ASSERT_EQ(SpriteDraws().size(), GetParam().drawn ? 1u : 0u);
    // A bar with nothing to show leaves no draw at all, so there is no element 0 to read.
    if (!GetParam().drawn) return;
    const SpriteInstance& s = SpriteDraws()[0]->sprites[0];
    // The four fill values are, in order, method, amount, origin and clockwise, all stored as
    // floats.
    EXPECT_EQ(s.fill[0], static_cast<float>(GetParam().method));
    EXPECT_EQ(s.fill[1], GetParam().drawnAmount);
    EXPECT_EQ(s.fill[2], 1);
    EXPECT_EQ(s.fill[3], 0);
}

// 1.7 clamps to 1 and is drawn full, while -0.3 clamps to 0 and is dropped just like an exact 0.
// With FillMethod::None the amount has no say: -2 still draws the whole sprite with amount 1.
INSTANTIATE_TEST_SUITE_P(Amounts, SpriteFill,
                         ::testing::Values(FillCase{"Half", FillMethod::Horizontal, 0.5f, true, 0.5f},
                                           FillCase{"AboveOne", FillMethod::Vertical, 1.7f, true, 1},
                                           FillCase{"BelowZero", FillMethod::Radial, -0.3f, false, 0},
                                           FillCase{"Empty", FillMethod::Horizontal, 0, false, 0},
                                           FillCase{"NoFillIgnoresTheAmount", FillMethod::None, -2, true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorldSpriteTest, BarsAndBadgesAreOneDrawPerTextureWithEachBackUnderItsFill) {
    auto badge = Picture("badge");
    for (int i = 0; i < 30; ++i) {
        // Six columns by five rows, with the row taken by integer division. For i = 7 the column
        // is 1 and the row is 1, giving x = -2.5 and z = -1.5.
        Vec3 head{(i % 6) * 1.5f - 4, 2.2f, (i / 6) * 1.5f - 3};
        WorldSprite& back = AddSprite(head);
        // Red 0 marks a back and red 0.3 marks a fill, which is how the pairs are told apart
        // later.
        back.color = {0, 0, 0, 0.6f};
        WorldSprite& fill = AddSprite(head);
        fill.color = {0.3f, 1, 0.3f, 1};
        fill.fillMethod = FillMethod::Horizontal;
        fill.fillAmount = 0.7f;
        AddSprite(head + Vec3{0, 0.5f, 0}, badge);
    }
    Frame();
    auto draws = SpriteDraws();
    ASSERT_EQ(draws.size(), 2u);
    for (const RecordedDraw* d : draws) {
        if (d->texture != 0) {
            EXPECT_EQ(d->count, 30u) << "badges";
            continue;
        }
        ASSERT_EQ(d->count, 60u) << "backs and fills";
        // Back to front; at one place the back (listed first) comes before its fill.
        Vec3 eye = camera->GetTransform().Position(), forward = camera->GetTransform().Forward();
        // Step through the 60 quads as 30 pairs. Back and fill share a centre and so tie in depth;
        // only keeping their creation order puts the back underneath.
        for (size_t i = 0; i + 1 < d->sprites.size(); i += 2) {
            EXPECT_EQ(d->sprites[i].centre, d->sprites[i + 1].centre);
            EXPECT_EQ(d->sprites[i].color.r, 0) << "back first";
            EXPECT_EQ(d->sprites[i + 1].color.r, 0.3f);
            if (i >= 2) {
                // The dot product with forward is depth along the view. Equal depths are allowed,
                // since separate heads can be equally far away.
                EXPECT_GE(Dot(d->sprites[i - 2].centre - eye, forward), Dot(d->sprites[i].centre - eye, forward));
            }
        }
    }
    EXPECT_EQ(device->MipmappedTexturesMade(), 1u) << "the badge; plain quads use no texture";
}

TEST_F(WorldSpriteTest, ASheetDrawnAsSpritesAndOnTheCanvasIsOneTexture) {
    auto sheet = Picture("sheet");
    auto icon = Picture("icon");  // on the canvas only
    UiDrawList list;
    // One triangle used twice: the first command draws indices 0 to 2 with the sheet, the second
    // draws indices 3 to 5 with the icon.
    list.vertices = {{{0, 0}, {0, 0}, {}}, {{100, 0}, {1, 0}, {}}, {{100, 100}, {1, 1}, {}}};
    list.indices = {0, 1, 2, 0, 1, 2};
    list.commands = {{sheet.get(), false, 0, 3}, {icon.get(), false, 3, 3}};
    renderer.SetUiSource([&] { return &list; });
    Frame();  // the canvas alone: plain copies
    EXPECT_EQ(device->LiveTextures(), 2u);
    EXPECT_EQ(device->MipmappedTexturesMade(), 0u);

    AddSprite({0, 1, 0}, sheet);
    // Both frames include the sprite, yet one sprite draw and one mipmapped texture are expected
    // afterwards, so the second frame must reuse what the first made.
    for (int i = 0; i < 2; ++i) Frame();
    std::vector<GpuTextureId> canvas;
    // Canvas draws are collected in command order, so entry 0 is the sheet and entry 1 the icon.
    for (const RecordedDraw& d : device->Draws())
        if (d.kind == RecordedDraw::Kind::Ui) canvas.push_back(d.texture);
    auto sprites = SpriteDraws();
    ASSERT_EQ(sprites.size(), 1u);
    ASSERT_EQ(canvas.size(), 2u);
    EXPECT_EQ(canvas[0], sprites[0]->texture) << "the canvas draws the sheet from the sprites' mipmapped copy";
    EXPECT_NE(canvas[1], sprites[0]->texture);
    EXPECT_EQ(device->MipmappedTexturesMade(), 1u);
    EXPECT_EQ(device->LiveTextures(), 2u) << "the sheet's plain copy is freed with the mipmapped one made: one copy each";
}

// Four separate reasons to be left out: a disabled component, a place outside the view, zero alpha
// and an inactive object.
TEST_F(WorldSpriteTest, HiddenAndOffScreenSpritesAreNotDrawn) {
    AddSprite({0, 1, 0}).SetEnabled(false);
    AddSprite({0, 1, -40});  // behind the camera
    AddSprite({0, 1, 0}).color.a = 0;
    AddSprite({0, 1, 0}).GetObject().SetActive(false);
    Frame();
    EXPECT_TRUE(SpriteDraws().empty());
}

TEST_F(WorldSpriteTest, AllBlobShadowsAreOneDrawOnTheFloorUnderTheirObjects) {
    AddMesh(MeshKind::Plane, {0, 0, 0}).size = {20, 1, 20};
    for (int i = 0; i < 50; ++i) {
        // The objects float at 0.5 while their ground is at -0.25, so the recorded height shows
        // which of the two was used.
        BlobShadow& b = AddBlob({(i % 10) * 1.0f - 5, 0.5f, (i / 10) * 1.0f - 2});
        b.groundHeight = -0.25f;
        b.radius = 0.4f;
    }
    // Added last, so it is expected at index 50, after the grid. Its unscaled diameter of 1 times
    // the z scale of 3 gives the width of 3 checked at the end.
    AddBlob({0, 0, 0}).GetTransform().SetLocalScale({2, 1, 3});
    auto glass = MakeMaterial({1, 1, 1, 0.5f});
    glass->blend = BlendMode::Alpha;
    AddMesh(MeshKind::Sphere, {0, 1, 0}, glass);
    Frame();
    auto draws = SpriteDraws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0]->count, 51u);
    EXPECT_EQ(draws[0]->shape, SpriteShape::SoftDisc);
    EXPECT_EQ(draws[0]->texture, 0u) << "the disc is drawn, not sampled";
    // After the floor, before the see-through sphere.
    EXPECT_EQ(device->Draws().front().kind, RecordedDraw::Kind::Meshes);
    EXPECT_EQ(device->Draws().back().state.blend, BlendMode::Alpha);
    // Relies on the blobs being recorded in creation order. For i = 23 the expected x is 3 - 5 =
    // -2.
    for (size_t i = 0; i < 50; ++i) {
        const SpriteInstance& s = draws[0]->sprites[i];
        EXPECT_NEAR(s.centre.y, -0.25f, 0.02f) << "on its floor, not at the object's height";
        EXPECT_FLOAT_EQ(s.centre.x, (static_cast<float>(i % 10)) - 5);
        // Radius 0.4 doubled is 0.8. Right runs along x and up along z, so the quad lies flat.
        ExpectNear(s.right, {0.8f, 0, 0}, "flat, a diameter wide");
        ExpectNear(s.up, {0, 0, 0.8f}, "flat, a diameter deep");
    }
    ExpectNear(draws[0]->sprites[50].right, {3, 0, 0}, "the larger horizontal scale sizes the blob");
}

TEST_F(WorldSpriteTest, BlobShadowsFadeAsTheirObjectRises) {
    BlobShadow& blob = AddBlob({0, 0, 0});
    blob.opacity = 0.4f;
    // Fading starts at ground height 1 and ends 2 units above it. At height 1.5 the darkness is
    // 0.4 × (1 - 0.5 / 2) = 0.3; below the ground it stays at 0.4, and from height 3 upwards it is
    // 0.
    blob.groundHeight = 1;
    blob.fadeHeight = 2;
    struct {
        float height, darkness;
    } cases[] = {{0.5f, 0.4f}, {1, 0.4f}, {1.5f, 0.3f}, {2, 0.2f}, {2.5f, 0.1f}, {3, 0}, {10, 0}};
    for (auto c : cases) {
        blob.GetTransform().SetPosition({0, c.height, 0});
        EXPECT_NEAR(blob.Darkness(c.height), c.darkness, 1e-6f) << "at " << c.height;
        Frame();
        auto draws = SpriteDraws();
        // A fully faded blob must produce no draw instead of one with zero alpha, so the checks on
        // element 0 are skipped.
        if (c.darkness == 0) {
            EXPECT_TRUE(draws.empty()) << "faded out at " << c.height;
            continue;
        }
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_NEAR(draws[0]->sprites[0].color.a, c.darkness, 1e-6f) << "at " << c.height;
    }
}

}  // namespace
