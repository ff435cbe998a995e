// The AllUnits fixture drawn with GL on three screen shapes: a 9:16 phone, a 9:19.5 phone with a
// notch inset and a 3:4 tablet. The camera keeps the floor's width on each, and the HUD keeps
// inside the safe area. Regenerate: ORVEKIN_UPDATE_GOLDEN=1 ./test_game_gl (look at them first).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "tests/game/RoundFixtures.h"
#include "tests/render_gl/EglContext.h"
#include "tests/support/GoldenImage.h"

using namespace Engine;
using namespace TestSupport;

namespace {

struct ShapeCase {
    const char* name;
    Vec2i screen;
    std::optional<PixelRect> safeArea;
};

void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }

/// The width of ground (height 0) across the view at the height of the screen where the world
/// origin, the floor's centre, is drawn.
float GroundWidthInView() {
    const Camera& camera = Camera::Main();
    const float y = camera.WorldToViewportPoint({0, 0, 0}).y;
    auto groundAt = [&](float x) {
        const Ray ray = camera.ViewportPointToRay(Vec2{x, y});
        return ray.At(-ray.origin.y / ray.direction.y);
    };
    return (groundAt(1) - groundAt(0)).Length();
}

class ScreenShapesGoldenTest : public ::testing::TestWithParam<ShapeCase> {
protected:
    void SetUp() override {
        const auto& gl = Testing::EglContext::Shared();
        if (!gl.Ok()) GTEST_SKIP() << "no GL context: " << gl.Reason();
    }
};

TEST_P(ScreenShapesGoldenTest, ShowsTheSameWidthOfFloorWithTheHudInTheSafeArea) {
    const ShapeCase& c = GetParam();
    // The 9:16 screen the levels are laid out on, for the width every other shape must show.
    float layoutWidth = 0;
    {
        GameHarness layout(FixtureGame("AllUnits"));
        layout.Step();
        layoutWidth = GroundWidthInView();
    }
    GameHarness::Options o = FixtureGame("AllUnits");
    o.screen = c.screen;
    o.safeArea = c.safeArea;
    GameHarness game(o);
    Renderer& renderer = game.App().GetService<Renderer>();
    renderer.AttachGl();
    game.Step(60);  // the start splash gone, the HUD in
    EXPECT_NEAR(GroundWidthInView(), layoutWidth, layoutWidth * 1e-3f) << c.name;
    renderer.RenderFrame(c.screen.x, c.screen.y);
    Image frame;
    ASSERT_TRUE(renderer.ReadLastFrame(frame));
    ExpectMatchesGolden(frame, std::filesystem::path(ORVEKIN_SOURCE_DIR) / "tests/game/golden", c.name,
                        std::filesystem::current_path() / "game_gl_failures", {3, 0.005});
    EXPECT_TRUE(game.HookErrors().empty());
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreenShapesGoldenTest,
                         ::testing::Values(ShapeCase{"all_units_1080x1920", {1080, 1920}, std::nullopt},
                                           ShapeCase{"all_units_1179x2556_notch", {1179, 2556}, PixelRect{0, 102, 1179, 2313}},
                                           ShapeCase{"all_units_1536x2048", {1536, 2048}, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
