// The see-through pass, textured materials, world sprites and blob shadows drawn with GL: blended
// colours read back from the frame (order from both sides, opaque surfaces behind and in front),
// and golden images of a tiled floor, the sprite fills and a small dressed scene.
// Regenerate: ORVEKIN_UPDATE_GOLDEN=1 ./test_render_gl  (then look at the PNGs before committing).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "EglContext.h"
#include "GlScene.h"
#include "engine/core/App.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/Image.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldSprite.h"

using namespace Engine;
using namespace GlTesting;

namespace {

// Draws small scenes with real GL and checks the finished frame. Where a blended colour can be
// worked out by hand a single pixel is read back with At; richer scenes are compared with golden
// images. The fixture supplies the app, camera and sun, Look aims the camera, and Draw steps and
// renders before returning the last frame. Materials and sprites have to be in place before Draw
// is called.
struct Pixel {
    int r, g, b;
};

Pixel At(const Image& frame, int x, int yFromTop) {
    // Pixels are four bytes each in rows from the top, and alpha is left out of the result. In a
    // 32-wide frame (16, 16) starts at byte (16 × 32 + 16) × 4 = 2112. The position must lie
    // inside the frame.
    const uint8_t* p = &frame.pixels[(static_cast<size_t>(yFromTop) * static_cast<size_t>(frame.width) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2]};
}

// A picture made in code: `a` and `b` in squares of `cell` pixels.
std::shared_ptr<Image> Checker(int size, int cell, Rgba a, Rgba b, const char* name) {
    auto image = std::make_shared<Image>();
    image->name = name;
    image->width = image->height = size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Integer division gives the square's column and row, and an even sum picks a. With
            // cell 8, pixel (9, 3) is in square (1, 0), an odd sum, so it takes b.
            const Rgba& c = ((x / cell + y / cell) % 2 == 0) ? a : b;
            // Rounds to the nearest level: 0.85 × 255 = 216.75 becomes 217, where a plain cast
            // would give 216.
            for (float v : {c.r, c.g, c.b, c.a}) image->pixels.push_back(static_cast<uint8_t>(std::lround(v * 255)));
        }
    return image;
}

std::shared_ptr<Material> SeeThrough(Rgba color, BlendMode blend = BlendMode::Alpha) {
    // Unlit keeps the sun out of the result, so the blended colours can be computed from these
    // values alone.
    auto m = MakeMaterial(color, Shading::Unlit, "see-through");
    m->blend = blend;
    return m;
}

class SeeThroughAndSpritesTest : public ::testing::Test {
protected:
    // Each test gets a fresh app. The two pointers below refer to things that belong to it and
    // stay null when SetUp skips.
    App app;
    Renderer* renderer = nullptr;
    Camera* camera = nullptr;

    void SetUp() override {
        // The context has to be current before AttachGl, so this comes first. A skip here also
        // keeps the test body from running.
        const auto& gl = Testing::EglContext::Shared();
        if (!gl.Ok()) GTEST_SKIP() << "no GL context: " << gl.Reason();
        renderer = &app.GetService<Renderer>();
        renderer->AttachGl();
        camera = &app.CreateObject("Main Camera").AddComponent<Camera>();
        camera->main = true;
        app.CreateObject("Sun").AddComponent<DirectionalLight>().GetTransform().SetEulerAngles({50, -30, 0});
    }

    void Look(Vec3 from, Vec3 at) {
        camera->GetTransform().SetPosition(from);
        camera->GetTransform().LookAt(at);
    }

    Image Draw(int width, int height, int frames = 1) {
        Image frame;
        for (int i = 0; i < frames; ++i) {
            // Stepping comes before rendering, so each frame shows the app after that step. At
            // least one frame is needed for there to be something to read back.
            app.Step(1 / 60.0f, 1 / 60.0f);
            renderer->RenderFrame(width, height);
        }
        EXPECT_TRUE(renderer->ReadLastFrame(frame));
        return frame;
    }

    WorldSprite& Sprite(Vec3 position, Vec2 size, Rgba color) {
        Object& o = app.CreateObject("Sprite");
        o.GetTransform().SetPosition(position);
        auto& s = o.AddComponent<WorldSprite>();
        s.size = size;
        s.color = color;
        return s;
    }
};

// One viewing side and the centre pixel expected from it, in levels from 0 to 255.
struct Side {
    const char* name;
    float cameraZ;
    Pixel expected;  // red quad at z −1, green at 0, blue at +1, each 60 % opaque, black behind
};

class BlendOrder : public SeeThroughAndSpritesTest, public ::testing::WithParamInterface<Side> {};

TEST_P(BlendOrder, OverlappingQuadsBlendNearestOnTop) {
    app.GetService<RenderSettings>().skyColor = {0, 0, 0, 1};
    // Listed nearest-to-the-second-camera first, so drawing in list order would be wrong from one side.
    const Rgba colors[] = {{0, 0, 1, 0.6f}, {0, 1, 0, 0.6f}, {1, 0, 0, 0.6f}};
    const float zs[] = {1, 0, -1};
    // The empty colour does not matter, because the material made from it is replaced straight
    // away.
    for (int i = 0; i < 3; ++i) Add(app, "Quad", MeshKind::Box, {0, 0, zs[i]}, {3, 3, 0.02f}, {}).material = SeeThrough(colors[i]);
    Look({0, 0, GetParam().cameraZ}, {0, 0, 0});
    Image frame = Draw(32, 32);
    Pixel p = At(frame, 16, 16);
    // Nearest 0.6, middle 0.6 × 0.4, farthest 0.6 × 0.4².
    EXPECT_NEAR(p.r, GetParam().expected.r, 4);
    // Green is in the middle from both sides: 0.6 × 0.4 × 255 is about 61. The nearest quad gives
    // 153 and the farthest about 24; the margin of 4 absorbs rounding in the blends.
    EXPECT_NEAR(p.g, GetParam().expected.g, 4);
    EXPECT_NEAR(p.b, GetParam().expected.b, 4);
}

// Red at z = -1 is nearest from -8 and blue at z = 1 is nearest from 8, so the red and blue levels
// swap.
INSTANTIATE_TEST_SUITE_P(Sides, BlendOrder,
                         ::testing::Values(Side{"FromBehind", -8, {153, 61, 24}}, Side{"FromInFront", 8, {24, 61, 153}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SeeThroughAndSpritesTest, OpaqueSurfacesShowThroughGlassAndHideGlassBehindThem) {
    app.GetService<RenderSettings>().skyColor = {0, 0, 0, 1};
    // The glass is listed before the wall behind it; the green pane further back is behind the wall.
    Add(app, "Glass", MeshKind::Box, {0, 0, 0}, {3, 3, 0.02f}, {}).material = SeeThrough({0, 0, 1, 0.5f});
    Add(app, "Wall", MeshKind::Box, {0, 0, 2}, {2, 2, 0.2f}, {1, 0, 0}, Shading::Unlit);
    Add(app, "Hidden", MeshKind::Box, {0, 0, 4}, {6, 6, 0.02f}, {}).material = SeeThrough({0, 1, 0, 0.5f});
    Look({0, 0, -8}, {0, 0, 0});
    Image frame = Draw(48, 48);
    Pixel centre = At(frame, 24, 24);
    // Half of the red wall passes through the half-opaque blue glass: 0.5 × 255 is about 128, and
    // the glass adds the same amount of blue.
    EXPECT_NEAR(centre.r, 128, 4) << "the wall through the glass";
    EXPECT_NEAR(centre.b, 128, 4) << "the glass over the wall";
    EXPECT_LE(centre.g, 2) << "the pane behind the wall is hidden by it";
    // Six pixels left of centre the view passes the wall's edge but still crosses the wider glass.
    Pixel beside = At(frame, 18, 24);
    // The far pane puts 0.5 green over black and the glass lets half of that through: 0.25 × 255
    // is about 64.
    EXPECT_NEAR(beside.g, 64, 4) << "beside the wall the far pane shows through the glass";
    EXPECT_NEAR(beside.b, 128, 4);
}

TEST_F(SeeThroughAndSpritesTest, TiledFloorAndWallMatch) {
    auto tiles = Checker(16, 8, {0.95f, 0.93f, 0.85f}, {0.55f, 0.7f, 0.5f}, "tiles");
    auto floor = MakeMaterial({1, 1, 1}, Shading::Lambert, "floor");
    floor->texture = tiles;
    floor->tiling = {0.5f, 0.5f};  // one checker square per world unit
    auto bricks = MakeMaterial({0.95f, 0.75f, 0.6f}, Shading::Lambert, "wall");
    bricks->texture = tiles;
    // The picture is two squares across, so at one repeat per unit each square is half a unit
    // wide, half the size of those on the floor.
    bricks->tiling = {1, 1};
    auto sign = MakeMaterial({1, 1, 1}, Shading::Unlit, "sign");
    sign->texture = Checker(8, 2, {0.9f, 0.3f, 0.3f}, {1, 1, 1}, "sign");
    sign->wrap = TextureWrap::Clamp;
    sign->tiling = {1 / 3.0f, 1 / 3.0f};  // shown once over the 3 × 3 plane
    Add(app, "Floor", MeshKind::Plane, {0, 0, 10}, {16, 1, 40}, {}).material = floor;
    Add(app, "Wall", MeshKind::Box, {-4, 1, 10}, {1, 2, 30}, {}).material = bricks;
    Add(app, "Crate", MeshKind::Box, {2, 0.5f, 2}, {1, 1, 1}, {}).material = bricks;
    // Raised 0.01 above the floor so the two planes do not compete for the same depth.
    Add(app, "Sign", MeshKind::Plane, {1, 0.01f, 6}, {3, 1, 3}, {}).material = sign;
    Look({1, 5, -6}, {0, 0, 6});
    ExpectMatchesGolden(Draw(160, 240), "textured_floor");
}

TEST_F(SeeThroughAndSpritesTest, SpriteFillsMatch) {
    // Without perspective, all nine cells appear at the same size.
    camera->orthographic = true;
    camera->orthographicSize = 2.2f;
    Look({0, 0, -10}, {0, 0, 0});
    app.GetService<RenderSettings>().skyColor = {0.3f, 0.3f, 0.35f, 1};
    auto picture = Checker(8, 2, {1, 0.85f, 0.3f}, {1, 0.55f, 0.2f}, "fill picture");
    const FillMethod methods[] = {FillMethod::Horizontal, FillMethod::Vertical, FillMethod::Radial};
    const float amounts[] = {0, 0.5f, 1};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            // Rows run downwards through the methods and columns rightwards through the amounts:
            // row 0, column 0 is at (-1.4, 1.4).
            Vec3 at{(col - 1) * 1.4f, (1 - row) * 1.4f, 0};
            // The dark back is created before the fill at the same spot so that it lies
            // underneath. In the first column, where the amount is 0, only this back shows.
            Sprite(at, {1.2f, 1.2f}, {0, 0, 0, 0.6f});
            WorldSprite& fill = Sprite(at, {1.2f, 1.2f}, {1, 1, 1, 1});
            fill.sprite = ImageRegion::Whole(picture);
            fill.fillMethod = methods[row];
            fill.fillAmount = amounts[col];
        }
    ExpectMatchesGolden(Draw(160, 160), "sprite_fills");
}

// A few units on a floor with blob shadows (one jumping), upright bars with a fill over their
// heads, a badge, a see-through aim ring and an additive glow disc.
TEST_F(SeeThroughAndSpritesTest, DressedSceneMatches) {
    Add(app, "Floor", MeshKind::Plane, {0, 0, 2}, {14, 1, 20}, {0.55f, 0.78f, 0.5f});
    const Rgba shirts[] = {{0.95f, 0.45f, 0.45f}, {0.45f, 0.65f, 0.95f}, {0.95f, 0.8f, 0.35f}};
    for (int i = 0; i < 3; ++i) {
        // Only the third unit is off the floor, which separates its body from its shadow.
        float lift = i == 2 ? 0.8f : 0;
        MeshRenderer& unit = Add(app, "Unit", MeshKind::Humanoid, {-2.0f + i * 2.0f, lift, 1}, {1, 1, 1}, shirts[i]);
        unit.GetTransform().SetEulerAngles({0, 180 + i * 30.0f, 0});
        BlobShadow& blob = unit.GetObject().AddComponent<BlobShadow>();
        blob.radius = 0.55f;
        blob.opacity = 0.5f;
        // Taken from the placed unit, so the bar rises with it: y is 2.2 for the first two and 3.0
        // for the jumping one.
        Vec3 head = unit.GetTransform().Position() + Vec3{0, 2.2f, 0};
        Sprite(head, {1, 0.16f}, {0.1f, 0.1f, 0.1f, 0.8f}).billboard = Billboard::Upright;
        WorldSprite& fill = Sprite(head, {1, 0.16f}, {0.35f, 0.9f, 0.35f, 1});
        fill.billboard = Billboard::Upright;
        fill.fillMethod = FillMethod::Horizontal;
        // The three bars are 30, 60 and 90 percent full.
        fill.fillAmount = 0.3f + 0.3f * static_cast<float>(i);
    }
    WorldSprite& badge = Sprite({2.5f, 2.7f, 1}, {0.5f, 0.5f}, {1, 1, 1, 1});
    badge.sprite = ImageRegion::Whole(Checker(8, 4, {1, 0.85f, 0.2f}, {1, 0.5f, 0.1f}, "badge"));
    // The ring and the glow lie 0.02 above the floor, clear of its surface.
    MeshRenderer& ring = Add(app, "Aim", MeshKind::Ring, {0.8f, 0.02f, -1}, {2, 1, 2}, {});
    ring.material = SeeThrough({1, 1, 1, 0.7f});
    ring.innerRadius = 0.75f;
    // Additive blending brightens the floor beneath it instead of covering it as the alpha-blended
    // ring does.
    Add(app, "Glow", MeshKind::Disc, {-2.5f, 0.02f, -1.2f}, {1.4f, 1, 1.4f}, {}).material =
        SeeThrough({1, 0.6f, 0.2f, 0.8f}, BlendMode::Additive);
    Look({0, 6, -6}, {0, 0.5f, 2});
    ExpectMatchesGolden(Draw(180, 240), "dressed_scene");
}

}  // namespace
