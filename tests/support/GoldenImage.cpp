// Golden-image comparison shared by the GL test programs.
#include "tests/support/GoldenImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <stb_image.h>
#include <stb_image_write.h>

namespace TestSupport {

using Engine::Image;

Image ReadPng(const std::filesystem::path& path) {
    Image img;
    int channels = 0;
    unsigned char* data = stbi_load(path.string().c_str(), &img.width, &img.height, &channels, 4);
    if (!data) return img;
    img.pixels.assign(data, data + static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4);
    stbi_image_free(data);
    return img;
}

void WritePng(const std::filesystem::path& path, const Image& img) {
    std::filesystem::create_directories(path.parent_path());
    stbi_write_png(path.string().c_str(), img.width, img.height, 4, img.pixels.data(), img.width * 4);
}

void ExpectMatchesGolden(const Image& frame, const std::filesystem::path& goldenDir, const std::string& name,
                         const std::filesystem::path& failureDir, GoldenTolerance tolerance) {
    auto golden = goldenDir / (name + ".png");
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
        bool bad = worst > tolerance.channelLevels;
        off += bad ? 1 : 0;
        auto level = static_cast<uint8_t>(std::min(255, worst * 8));
        diff.pixels[p] = bad ? 255 : level;
        diff.pixels[p + 1] = diff.pixels[p + 2] = bad ? 0 : level;
        diff.pixels[p + 3] = 255;
    }
    double share = static_cast<double>(off) / static_cast<double>(frame.pixels.size() / 4);
    if (share > tolerance.offShare) {
        WritePng(failureDir / (name + ".actual.png"), frame);
        WritePng(failureDir / (name + ".diff.png"), diff);
        ADD_FAILURE() << name << ": " << off << " pixels (" << share * 100 << "%) differ by more than " << tolerance.channelLevels
                      << " levels; frame and diff written to " << failureDir;
    }
}

}  // namespace TestSupport
