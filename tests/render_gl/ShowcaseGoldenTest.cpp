// The showcase fixture: one small scene with everything the game's look is made of — a crowd in
// varied shirts with blob shadows, a helmeted unit, a see-through aim ring, lifespan bars and a
// "×2" badge, a bright highlight round a dark outline, a ring of burst particles over a glow, a
// paved floor, tweened markers and a nine-sliced HUD with sheet icons — drawn on the offscreen
// context and, under a display, by the runner in a window; both must match one golden. The
// fixture (fixtures/showcase) lies over a copy of the shipped resources, so the scene stays out of
// the shipped build list while it uses the game's own sheets and materials.
// Regenerate: ORVEKIN_UPDATE_GOLDEN=1 ./test_render_showcase  (then look at the PNG before committing).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "EglContext.h"
#include "GlScene.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/assets/SceneFiles.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/registry/EngineTypes.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiService.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TempResources.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 360, kHeight = 640;
constexpr int kFrames = 20;  // a third of a second: the burst's ring is on its way out
constexpr float kDt = 1 / 60.0f;

/// The shipped resources with the showcase fixture laid over them (its own scene list included).
class ShowcaseResources {
public:
    ShowcaseResources() {
        const fs::path source(ORVEKIN_SOURCE_DIR);
        const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
        fs::copy(source / "resources", dir_.Root(), options);
        fs::copy(source / "tests/render_gl/fixtures/showcase", dir_.Root(), options);
    }
    const fs::path& Root() const { return dir_.Root(); }

private:
    TestSupport::TempResources dir_;
};

class ShowcaseGolden : public ::testing::Test {
protected:
    ShowcaseResources resources;
};

TEST_F(ShowcaseGolden, EveryDressingOfTheLookMatchesItsGolden) {
    const auto& gl = Testing::EglContext::Shared();
    if (!gl.Ok()) GTEST_SKIP() << "no GL context: " << gl.Reason();
    App app;
    CaptureLogSink logs;
    app.Logs().Attach(&logs);
    app.Rng().Seed(1);  // the runner's default --seed: shirts and the burst as it picks them
    app.GetService<ResourceFolder>().SetRoot(resources.Root());
    RegisterEngineTypes();
    ConnectEngineServices(app);
    Renderer& renderer = app.GetService<Renderer>();
    renderer.AttachGl();
    app.GetService<UiService>().SetScreen(kWidth, kHeight);
    app.SetSceneSource(std::make_unique<SceneFiles>(app));
    app.LoadSceneNow("Showcase");
    for (int i = 0; i < kFrames; ++i) {
        app.Step(kDt, kDt);
        renderer.RenderFrame(kWidth, kHeight);
    }
    Image frame;
    ASSERT_TRUE(renderer.ReadLastFrame(frame));
    GlTesting::ExpectMatchesGolden(frame, "showcase");
    EXPECT_EQ(logs.Count(LogLevel::Warning) + logs.Count(LogLevel::Error), 0) << "the fixture loads and plays cleanly";
    app.Logs().Detach(&logs);
}

// The same frame from the built runner in a shown window (drawn straight into the window's own
// framebuffer and kept for the screenshot), so what a player sees is what the golden holds.
TEST_F(ShowcaseGolden, TheRunnersWindowShowsTheGoldensPicture) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "the runner's window needs a display (DISPLAY is unset)";
    const fs::path shot = resources.Root() / "shot.png", err = resources.Root() / "stderr.txt";
    auto quote = [](const fs::path& p) {
        std::string q(1, '\'');  // built by appending: "'" + std::string trips GCC 12's -O3 -Wrestrict false positive
        return q.append(p.string()).append(1, '\'');
    };
    const std::string cmd = quote(ORVEKIN_BINARY) + " --resources " + quote(resources.Root()) + " --scene Showcase --frames " +
                            std::to_string(kFrames) + " --screen " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                            " --screenshot " + quote(shot) + " --save-dir " + quote(resources.Root() / "save") +
                            " --quiet >/dev/null 2>" + quote(err);
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    GlTesting::ExpectMatchesGolden(TestSupport::ReadPng(shot), "showcase");
}

}  // namespace
