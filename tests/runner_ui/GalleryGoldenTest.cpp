// Golden images of the gallery scene drawn with GL on an offscreen EGL context: at rest, with
// the dropdown open and with the panel half faded. A pixel is off when a channel differs by more
// than a few levels; a tiny share of such pixels is tolerated. On failure the frame and a diff go
// to runner_ui_failures/ in the working folder.
// Regenerate: ORVEKIN_UPDATE_GOLDEN=1 ./test_runner_ui --gtest_filter='GalleryGolden*'  (look at them first).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "GalleryScene.h"
#include "engine/render/Image.h"
#include "tests/support/GoldenImage.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Dropdown.h"
#include "tests/render_gl/EglContext.h"

using namespace Engine;
using GalleryTesting::GalleryScene;

// Mesa's software driver keeps about 2.5 KB from the fourth frame of a context on, freed only when
// the context is, and the shared test context lives to the end of the process. Only allocations
// made inside the driver are ignored; heap leaks of our own code still fail the ASan build.
extern "C" const char* __lsan_default_suppressions() { return "leak:swrast_dri.so\n"; }

namespace {

constexpr int kWidth = 360, kHeight = 640;
constexpr int kChannelTolerance = 3;        // levels out of 255
constexpr double kAllowedOffShare = 0.005;  // of all pixels

const std::filesystem::path kGoldenDir = std::filesystem::path(ORVEKIN_SOURCE_DIR) / "tests/runner_ui/golden";

void ExpectMatchesGolden(const Image& frame, const std::string& name) {
    TestSupport::ExpectMatchesGolden(frame, kGoldenDir, name, std::filesystem::current_path() / "runner_ui_failures",
                                     {kChannelTolerance, kAllowedOffShare});
}

class GalleryGoldenTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto& gl = Testing::EglContext::Shared();
        if (!gl.Ok()) GTEST_SKIP() << "no GL context: " << gl.Reason();
        gallery_ = std::make_unique<GalleryScene>(kWidth, kHeight);
        gallery_->app.GetService<Renderer>().AttachGl();
    }
    void TearDown() override { gallery_.reset(); }

    /// Runs `frames` more frames and returns what the last one drew.
    Image Render(int frames = 1) {
        Renderer& renderer = gallery_->app.GetService<Renderer>();
        for (int i = 0; i < frames; ++i) {
            gallery_->Step();
            renderer.RenderFrame(kWidth, kHeight);
        }
        Image frame;
        EXPECT_TRUE(renderer.ReadLastFrame(frame));
        return frame;
    }

    std::unique_ptr<GalleryScene> gallery_;
};

TEST_F(GalleryGoldenTest, GalleryAtRestMatches) {
    Image frame = Render();
    ExpectMatchesGolden(frame, "gallery");
    EXPECT_EQ(gallery_->logs.Count(LogLevel::Error), 0);
}

TEST_F(GalleryGoldenTest, OpenDropdownListMatches) {
    gallery_->Tap(gallery_->CentreOf("Canvas/Panel/Dropdown"));
    ASSERT_TRUE(gallery_->Find("Canvas/Panel/Dropdown").GetComponent<Dropdown>()->IsExpanded());
    ExpectMatchesGolden(Render(), "gallery_dropdown_open");
}

TEST_F(GalleryGoldenTest, HalfFadedPanelMatches) {
    // 1.2 s of hold, then 0.4 s into the 0.8 s fade out.
    ExpectMatchesGolden(Render(96), "gallery_fading");
}

}  // namespace
