// Golden-image comparison shared by the GL test programs.
#include "tests/support/GoldenImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <stb_image.h>
#include <stb_image_write.h>

#include "engine/render/ImageDiff.h"

namespace TestSupport {

using Engine::Image;

Image ReadPng(const std::filesystem::path& path) {
    Image img;
    int channels = 0;
    // The final 4 forces RGBA whatever the file holds; `channels` receives the file's own count
    // and must not be used for the buffer size. A 10x10 image always yields 400 bytes.
    unsigned char* data = stbi_load(path.string().c_str(), &img.width, &img.height, &channels, 4);
    if (!data) return img;
    img.pixels.assign(data, data + static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4);
    stbi_image_free(data);
    return img;
}

void WritePng(const std::filesystem::path& path, const Image& img) {
    std::filesystem::create_directories(path.parent_path());
    // The last argument is the row stride in bytes, so rows must be packed without padding.
    stbi_write_png(path.string().c_str(), img.width, img.height, 4, img.pixels.data(), img.width * 4);
}

void ExpectMatchesGolden(const Image& frame, const std::filesystem::path& goldenDir, const std::string& name,
                         const std::filesystem::path& failureDir, GoldenTolerance tolerance) {
    auto golden = goldenDir / (name + ".png");
    // Only the exact value "1" rewrites. This comes before the golden is read, so a golden that
    // does not exist yet can be created; GTEST_SKIP then returns from this function without
    // comparing.
    if (const char* update = std::getenv("ORVEKIN_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        WritePng(golden, frame);
        GTEST_SKIP() << "golden image " << golden << " rewritten";
    }
    Image expected = ReadPng(golden);
    // The ASSERT macros return from this function only, so the calling test body carries on after
    // a failure. Sizes are settled here before the pixels are compared.
    ASSERT_FALSE(expected.pixels.empty()) << "missing golden " << golden << ": run with ORVEKIN_UPDATE_GOLDEN=1";
    ASSERT_EQ(expected.width, frame.width);
    ASSERT_EQ(expected.height, frame.height);
    const Engine::ImageDiff d = Engine::DiffImages(frame, expected, tolerance.channelLevels);
    const size_t off = d.offPixels;
    const double share = d.offShare;
    const Image& diff = d.picture;
    // A share equal to the tolerance still passes: at the default 0.005, 0.004 passes and 0.006
    // fails, shown as 0.6%.
    if (share > tolerance.offShare) {
        WritePng(failureDir / (name + ".actual.png"), frame);
        WritePng(failureDir / (name + ".diff.png"), diff);
        ADD_FAILURE() << name << ": " << off << " pixels (" << share * 100 << "%) differ by more than " << tolerance.channelLevels
                      << " levels; frame and diff written to " << failureDir;
    }
}

}  // namespace TestSupport
