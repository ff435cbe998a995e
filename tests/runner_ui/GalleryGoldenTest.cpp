// Golden images of the gallery scene drawn with GL on an offscreen EGL context: at rest, with
// the dropdown open and with the panel half faded. A pixel is off when a channel differs by more
// than a few levels; a tiny share of such pixels is tolerated. On failure the frame and a diff go
// to runner_ui_failures/ in the working folder.
// Regenerate: ORVEKIN_UPDATE_GOLDEN=1 ./test_runner_ui --gtest_filter='GalleryGolden*'  (look at them first).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stb_image.h>
#include <stb_image_write.h>

#include "GalleryScene.h"
#include "engine/render/Image.h"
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

Image ReadPng(const std::filesystem::path& path) {
    Image img;
    int channels = 0;
    unsigned char* data = stbi_load(path.string().c_str(), &img.width, &img.height, &channels, 4);
    if (!data) return img;
    img.pixels.assign(data, data + static_cast<size_t>(img.width) * img.height * 4);
    stbi_image_free(data);
    return img;
}

void WritePng(const std::filesystem::path& path, const Image& img) {
    std::filesystem::create_directories(path.parent_path());
    stbi_write_png(path.string().c_str(), img.width, img.height, 4, img.pixels.data(), img.width * 4);
}

void ExpectMatchesGolden(const Image& frame, const std::string& name) {
    auto golden = kGoldenDir / (name + ".png");
    if (const char* update = std::getenv("ORVEKIN_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        WritePng(golden, frame);
        GTEST_SKIP() << "golden image " << golden << " rewritten";
    }
    Image expected = ReadPng(golden);
    ASSERT_FALSE(expected.pixels.empty()) << "missing golden " << golden << ": run with ORVEKIN_UPDATE_GOLDEN=1";
    ASSERT_EQ(expected.width, frame.width);
    ASSERT_EQ(expected.height, frame.height);
    Image diff = frame;
    size_t off = 0;
    for (size_t p = 0; p < frame.pixels.size(); p += 4) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(frame.pixels[p + c] - expected.pixels[p + c]));
        bool bad = worst > kChannelTolerance;
        off += bad ? 1 : 0;
        auto level = static_cast<uint8_t>(std::min(255, worst * 8));
        diff.pixels[p] = bad ? 255 : level;
        diff.pixels[p + 1] = diff.pixels[p + 2] = bad ? 0 : level;
        diff.pixels[p + 3] = 255;
    }
    double share = static_cast<double>(off) / static_cast<double>(frame.pixels.size() / 4);
    if (share > kAllowedOffShare) {
        auto dir = std::filesystem::current_path() / "runner_ui_failures";
        WritePng(dir / (name + ".actual.png"), frame);
        WritePng(dir / (name + ".diff.png"), diff);
        ADD_FAILURE() << name << ": " << off << " pixels (" << share * 100 << "%) differ by more than " << kChannelTolerance
                      << " levels; frame and diff written to " << dir;
    }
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
