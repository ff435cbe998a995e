// Golden images of the Game scene's screens drawn with GL on an offscreen EGL context, on the
// Crowd fixture at a fixed seed and step: the start screen, the game screen with the first
// level's tutorial, the completed and failed screens, the settings menu open and the debug strip.
// A pixel is off when a channel differs by more than a few levels; a tiny share of such pixels is
// tolerated. On failure the frame and a diff go to game_gl_failures/ in the working folder.
// Regenerate: ORVEKIN_UPDATE_GOLDEN=1 ./test_game_gl  (look at them first).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "game/gameplay/GameState.h"
#include "game/ui/SettingsPanel.h"
#include "tests/game/RoundFixtures.h"
#include "tests/render_gl/EglContext.h"
#include "tests/support/GoldenImage.h"

using namespace Engine;
using namespace TestSupport;
using Orvekin::Gameplay::GameState;

// Mesa's software driver keeps about 2.5 KB from the fourth frame of a context on, freed only when
// the context is, and the shared test context lives to the end of the process. Only allocations
// made inside the driver are ignored; heap leaks of our own code still fail the ASan build.
extern "C" const char* __lsan_default_suppressions() { return "leak:swrast_dri.so\n"; }

namespace {

constexpr int kWidth = 360, kHeight = 640;

struct GoldenCase {
    const char* name;
    bool debugMode;
    std::function<void()> before;  ///< after the first frame: what brings the screen up
    int frames;                    ///< frames played after that
    int charges = 3;
};

class ScreensGoldenTest : public ::testing::TestWithParam<GoldenCase> {
protected:
    void SetUp() override {
        const auto& gl = Testing::EglContext::Shared();
        if (!gl.Ok()) GTEST_SKIP() << "no GL context: " << gl.Reason();
    }
};

TEST_P(ScreensGoldenTest, MatchesItsGolden) {
    const GoldenCase& c = GetParam();
    GameHarness::Options o = FixtureGame("Crowd", c.charges);
    o.screen = {kWidth, kHeight};
    o.debugMode = c.debugMode;
    GameHarness game(o);
    Renderer& renderer = game.App().GetService<Renderer>();
    renderer.AttachGl();
    game.Step();
    if (c.before) c.before();
    game.Step(c.frames);
    renderer.RenderFrame(kWidth, kHeight);
    Image frame;
    ASSERT_TRUE(renderer.ReadLastFrame(frame));
    ExpectMatchesGolden(frame, std::filesystem::path(ORVEKIN_SOURCE_DIR) / "tests/game/golden", c.name,
                        std::filesystem::current_path() / "game_gl_failures", {3, 0.005});
    EXPECT_TRUE(game.HookErrors().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ScreensGoldenTest,
    ::testing::Values(GoldenCase{"start", false, nullptr, 0},
                      GoldenCase{"game_tutorial", false, nullptr, 90},
                      GoldenCase{"completed", false, [] { GameState::Instance()->Win(); }, 200},
                      GoldenCase{"failed", false, [] { GameState::Instance()->CheckForLose(); }, 100, 0},
                      GoldenCase{"settings_open", false, [] { Orvekin::UI::SettingsPanel::Instance()->Show(); }, 90},
                      GoldenCase{"debug_mode", true, nullptr, 60}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
