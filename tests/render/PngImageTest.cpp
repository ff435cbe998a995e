// PNG reading: pixels come through, and files that are not PNGs, are damaged or claim a picture
// over the size limit are data errors naming the file, refused before any pixel is decoded.
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/Error.h"
#include "engine/render/PngImage.h"

using namespace Engine;

namespace {

// PNG files are made in memory, written to a temporary file and read back through LoadPngImage.
// One small valid picture is the source for the good case and, with its header rewritten or its
// end cut off, for most of the refused ones. Every refusal must be a data error that names the
// file, and the table also fixes the reason given. The picture is 2 × 1 RGBA, opaque red then
// half-transparent blue, with rows of 8 bytes.
std::vector<unsigned char> TinyPng() {
    const unsigned char pixels[] = {255, 0, 0, 255, 0, 0, 255, 128};
    std::vector<unsigned char> bytes;
    stbi_write_png_to_func([](void* out, void* data, int size) {
        auto* b = static_cast<std::vector<unsigned char>*>(out);
        b->insert(b->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    }, &bytes, 2, 1, 4, pixels, 8);
    return bytes;
}

/// The same PNG claiming another size in its header (the picture data stay 2 × 1).
std::vector<unsigned char> Claiming(uint32_t width, uint32_t height) {
    std::vector<unsigned char> png = TinyPng();
    // A PNG starts with an 8-byte signature, then the header chunk's length and type, so the width
    // sits at byte 16 and the height at byte 20, both with the highest byte first. A width of 4097
    // becomes 0, 0, 16, 1. The chunk's checksum stays that of the 2 × 1 picture.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<unsigned char>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<unsigned char>(height >> (24 - 8 * i));
    }
    return png;
}

// Named after the test: CTest runs tests side by side.
struct PngFile {
    std::filesystem::path path;
    explicit PngFile(const std::vector<unsigned char>& bytes)
        : path(std::filesystem::temp_directory_path() /
               (std::string("orvekin-png-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png")) {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the loader opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Runs when the test or loop round ends, also when a check returned early, so the next case
    // can write the same path again.
    ~PngFile() { std::filesystem::remove(path); }
};

TEST(PngImage, DecodesPixelsRowsFromTheTop) {
    PngFile file(TinyPng());
    Image image = LoadPngImage(file.path.string());
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 1);
    // The bytes must match exactly: four per pixel, with the blue of the second pixel not
    // multiplied by its alpha of 128.
    EXPECT_EQ(image.pixels, (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 128}));
    EXPECT_EQ(image.name, file.path.string());
}

TEST(PngImage, RefusesWhatItCanNotReadNamingTheFile) {
    std::vector<unsigned char> truncated = TinyPng();
    // Forty bytes keep the signature and the whole header chunk, 33 bytes together, and end inside
    // the next chunk. The size can be read, but the picture can not.
    truncated.resize(40);
    // The reason is a fragment of the message, so each case must fail on its own check. The huge
    // one claims 2^60 pixels, far beyond what could be allocated, and an empty file counts as one
    // without a signature.
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* reason;
    } cases[] = {
        {"wider than the limit", Claiming(kMaxImageSide + 1, 1), "it is 4097 × 1 pixels; images may be at most 4096 × 4096"},
        {"a huge claimed size", Claiming(1u << 30, 1u << 30), "images may be at most 4096 × 4096"},
        {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}, "does not start with the PNG signature"},
        {"empty", {}, "does not start with the PNG signature"},
        {"truncated", truncated, "it is damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PngFile file(c.bytes);
        try {
            LoadPngImage(file.path.string());
            // Reached when nothing was thrown. It records the failure without leaving the test, so
            // the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_EQ(e.Kind(), ErrorKind::Data);
            EXPECT_NE(std::string(e.what()).find("Image '" + file.path.string() + "' can not be read as PNG"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST(PngImage, AMissingFileIsADataErrorNamingIt) {
    try {
        LoadPngImage("/nonexistent/sprites/Flask.png");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Data);
        EXPECT_NE(std::string(e.what()).find("/nonexistent/sprites/Flask.png"), std::string::npos);
    }
}

}  // namespace
