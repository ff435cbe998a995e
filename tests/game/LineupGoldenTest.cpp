// The line-up scene drawn with GL on an offscreen EGL context: every unit of the game on its own
// plinth (six shirts, an outlined human, the immune, both carriers, the boss, the gunner and a
// zombie), compared with its golden PNG. Then the scene plays on past the zombie's lifespan with
// no hook error, so it stays a scene anyone can open with --scene Lineup.
// Regenerate: ORVEKIN_UPDATE_GOLDEN=1 ./test_game_gl --gtest_filter='Lineup*'  (look at it first).
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "tests/game/GameHarness.h"
#include "tests/game/RoundFixtures.h"
#include "tests/render_gl/EglContext.h"
#include "tests/support/GoldenImage.h"

using namespace Engine;
using TestSupport::GameHarness;
using TestSupport::ZombieCount;

namespace {

constexpr int kWidth = 540, kHeight = 960;

TEST(LineupGoldenTest, EveryUnitSideBySideMatchesItsGoldenAndPlaysOnClean) {
    const auto& gl = Testing::EglContext::Shared();
    if (!gl.Ok()) GTEST_SKIP() << "no GL context: " << gl.Reason();
    GameHarness game({.scene = "Lineup", .screen = {kWidth, kHeight}});
    Renderer& renderer = game.App().GetService<Renderer>();
    renderer.AttachGl();
    game.Step(40);  // the first wander starts later: everyone stands on the plinth it was put on
    renderer.RenderFrame(kWidth, kHeight);
    Image frame;
    ASSERT_TRUE(renderer.ReadLastFrame(frame));
    TestSupport::ExpectMatchesGolden(frame, std::filesystem::path(ORVEKIN_SOURCE_DIR) / "tests/game/golden", "lineup",
                                     std::filesystem::current_path() / "game_gl_failures", {3, 0.005});
    EXPECT_EQ(ZombieCount(), 1u);
    game.Step(60 * 13);  // past the zombie's 12 s lifespan: it pops, and the round is not lost (charges remain)
    EXPECT_EQ(ZombieCount(), 0u);
    for (const HookError& e : game.HookErrors()) ADD_FAILURE() << e.message;
}

}  // namespace
