// Nine-sliced panels and packed icons drawn with GL: one panel sprite at three sizes keeps its
// corners (golden), a sliced bar is cut by its fill, and twenty icons of one sheet are one draw.
// Regenerate: ORVEKIN_UPDATE_GOLDEN=1 ./test_runner_ui --gtest_filter='NineSlice*'  (look at it first).
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/Assets.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/registry/EngineTypes.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SpriteSheet.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiService.h"
#include "tests/render_gl/EglContext.h"
#include "tests/support/GoldenImage.h"

using namespace Engine;

namespace {

constexpr int kWidth = 360, kHeight = 640;
// 0xRRGGBBAA.
Rgba Hex(uint32_t c) {
    auto ch = [c](int shift) { return static_cast<float>((c >> shift) & 0xff) / 255.0f; };
    return {ch(24), ch(16), ch(8), ch(0)};
}

const std::filesystem::path kGoldenDir = std::filesystem::path(ORVEKIN_SOURCE_DIR) / "tests/runner_ui/golden";

class NineSliceGolden : public ::testing::Test {
protected:
    void SetUp() override {
        const auto& gl = Testing::EglContext::Shared();
        if (!gl.Ok()) GTEST_SKIP() << "no GL context: " << gl.Reason();
        app_.GetService<ResourceFolder>().SetRoot(std::filesystem::path(ORVEKIN_SOURCE_DIR) / "resources");
        RegisterEngineTypes();
        ConnectEngineServices(app_);
        app_.GetService<RenderSettings>().skyColor = Hex(0x1d2433ff);
        app_.GetService<UiService>().SetScreen(kWidth, kHeight);
        app_.GetService<Renderer>().AttachGl();
        Object& root = CreateUiObject(app_, "Canvas");
        root.AddComponent<Canvas>().SetReferenceResolution({kWidth, kHeight});  // one unit per pixel
        canvas_ = &root;
    }

    /// An image centred at `pos` (from the screen centre) of `size` units.
    UiImage& Place(Vec2 pos, Vec2 size, ImageRegion sprite, uint32_t color) {
        Object& o = CreateUiObject(app_, "Image", canvas_);
        RectTransform& r = RectOf(o);
        r.SetSizeDelta(size);
        r.SetAnchoredPosition(pos);
        auto& image = o.AddComponent<UiImage>();
        image.SetSprite(std::move(sprite));
        image.SetColor(Hex(color));
        return image;
    }

    App app_;
    Object* canvas_ = nullptr;
};

TEST_F(NineSliceGolden, CornersKeepTheirSizeAtThreeSizesAndTwentyIconsAreOneDraw) {
    AssetCache& assets = app_.GetService<AssetCache>();
    auto panel = ImageRegion::Whole(std::static_pointer_cast<Image>(assets.LoadShared(typeid(Image), "sprites/gallery/Panel.png")));
    auto icons = std::static_pointer_cast<SpriteSheet>(assets.LoadShared(typeid(SpriteSheet), "sprites/gallery/Icons"));

    // The 96-pixel panel with its 32-pixel border: at its own size, wider, and larger both ways.
    Place({-110, 240}, {96, 96}, panel, 0xe9c46aff).SetBorder({32, 32, 32, 32});
    Place({55, 240}, {200, 96}, panel, 0x2a9d8fff).SetBorder({32, 32, 32, 32});
    Place({0, 40}, {330, 260}, panel, 0xe76f51ff).SetBorder({32, 32, 32, 32});
    // A bar sliced with the panel's 24-pixel corner, 60 % filled over its empty track.
    Place({0, -135}, {300, 48}, panel, 0xffffff26).SetBorder({24, 24, 24, 24});
    UiImage& bar = Place({0, -135}, {300, 48}, panel, 0x8ecae6ff);
    bar.SetBorder({24, 24, 24, 24});
    bar.SetFill(FillMethod::Horizontal);
    bar.SetFillAmount(0.6f);

    const std::vector<std::string> names = icons->RegionNames();
    const uint32_t tints[] = {0xffd166ff, 0xef476fff, 0x06d6a0ff, 0xf1faeeff, 0x118ab2ff};
    for (int i = 0; i < 20; ++i) {
        Vec2 pos{-153.0f + 34.0f * static_cast<float>(i % 10), -205.0f - 36.0f * static_cast<float>(i / 10)};
        Place(pos, {32, 32}, icons->Get(names[static_cast<size_t>(i) % names.size()]), tints[i % 5]);
    }

    const UiDrawList& list = app_.GetService<UiService>().BuildDrawList();
    int iconDraws = 0;
    for (const UiDrawCommand& c : list.commands)
        if (c.texture == icons->GetImage().get()) {
            ++iconDraws;
            EXPECT_EQ(c.indexCount, 20u * 6);
        }
    EXPECT_EQ(iconDraws, 1);
    EXPECT_EQ(list.commands.size(), 2u) << "one draw for the panels, one for the icons";

    Renderer& renderer = app_.GetService<Renderer>();
    renderer.RenderFrame(kWidth, kHeight);
    Image frame;
    ASSERT_TRUE(renderer.ReadLastFrame(frame));
    TestSupport::ExpectMatchesGolden(frame, kGoldenDir, "nine_slice", std::filesystem::current_path() / "runner_ui_failures");
}

}  // namespace
