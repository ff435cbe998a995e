// Sprite sheets: regions and their texture coordinates, region look-up, and sheet files that are
// wrong in each way a designer can get them wrong, each named with file, region and field.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Error.h"
#include "engine/render/SpriteSheet.h"

using namespace Engine;

namespace {

// An opaque white RGBA image with four bytes per pixel, so 256 by 128 gives 131072 bytes. The cast
// makes the whole product a size_t rather than an int. The name equals the one path the loader in
// Read accepts.
std::shared_ptr<Image> Blank(int w, int h) {
    auto image = std::make_shared<Image>();
    image->width = w;
    image->height = h;
    image->pixels.assign(static_cast<size_t>(w) * h * 4, 255);
    image->name = "sprites/Icons.png";
    return image;
}

// Builds a sheet from text, with a loader that hands back the captured image instead of touching
// the disk. Any path but the one known PNG throws a Data error, which the ImageThatFails case
// relies on. The default image is made anew for each call. The text must be well-formed JSON: a
// parse failure throws nlohmann's own exception, which ErrorOf doesn't catch.
std::shared_ptr<SpriteSheet> Read(const std::string& text, const std::shared_ptr<Image>& image = Blank(256, 128)) {
    return SpriteSheet::FromJson(nlohmann::json::parse(text), "sprites/Icons", [image](const std::string& path) {
        if (path != "sprites/Icons.png") throw Error(ErrorKind::Data, "Sprite '" + path + "' can not be read as PNG");
        return image;
    });
}

// Runs fn and returns the message of the Error it throws. A wrong kind fails the test but still
// returns the message, so the caller's checks run too. If nothing is thrown, the failure is
// recorded and the empty result makes the later find checks fail as well. Exceptions of other
// types pass straight through.
std::string ErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Data);
        return e.what();
    }
    ADD_FAILURE() << "expected a data error";
    return {};
}

TEST(SpriteSheet, RegionsCarryTheirPixelsAndTextureCoordinates) {
    auto image = Blank(256, 128);
    auto sheet = Read(R"({"image": "sprites/Icons.png", "regions": {
        "skull": {"x": 192, "y": 0, "width": 64, "height": 64},
        "bar": {"x": 0, "y": 96, "width": 256, "height": 32}}})",
                      image);
    EXPECT_EQ(sheet->Path(), "sprites/Icons");
    EXPECT_EQ(sheet->GetImage(), image);
    // Names come back sorted, although the text lists skull first.
    EXPECT_EQ(sheet->RegionNames(), (std::vector<std::string>{"bar", "skull"}));

    const ImageRegion& skull = sheet->Get("skull");
    EXPECT_EQ(skull.image, image) << "every region shares the sheet's one texture";
    EXPECT_EQ(skull.name, "sprites/Icons#skull");
    EXPECT_EQ(skull.PixelWidth(), 64);
    EXPECT_EQ(skull.PixelHeight(), 64);
    // 192 / 256 = 0.75 on the left and (192 + 64) / 256 = 1 on the right; 64 / 128 = 0.5 at the
    // bottom. These fractions are exact in binary, so plain equality is enough.
    EXPECT_EQ(skull.UvMin(), Vec2(0.75f, 0));
    EXPECT_EQ(skull.UvMax(), Vec2(1, 0.5f));
    EXPECT_EQ(sheet->Get("bar").UvMin(), Vec2(0, 0.75f));
    // Find answers an unknown name with null, where Get throws.
    EXPECT_EQ(sheet->Find("nope"), nullptr);

    ImageRegion whole = ImageRegion::Whole(image);
    EXPECT_EQ(whole.PixelWidth(), 256);
    EXPECT_EQ(whole.UvMin(), Vec2(0, 0));
    EXPECT_EQ(whole.UvMax(), Vec2(1, 1));
}

TEST(SpriteSheet, UnknownRegionNamesTheSheetTheRegionAndWhatItHas) {
    auto sheet = Read(R"({"image": "sprites/Icons.png", "regions": {"star": {"x": 0, "y": 0, "width": 8, "height": 8},
                                                                    "coin": {"x": 8, "y": 0, "width": 8, "height": 8}}})");
    std::string message = ErrorOf([&] { sheet->Get("skul"); });
    // The sheet was read under a path without an extension; the message must add .json so that it
    // points at the real file.
    EXPECT_NE(message.find("sprites/Icons.json"), std::string::npos) << message;
    EXPECT_NE(message.find("'skul'"), std::string::npos) << message;
    EXPECT_NE(message.find("coin, star"), std::string::npos) << message;
}

// One faulty sheet. The name becomes the end of a test name, so it must be unique and hold only
// letters, digits and underscores.
struct BrokenSheet {
    const char* name;
    const char* text;
    std::vector<std::string> mentions;  // every one must be in the message
};

class BrokenSpriteSheet : public ::testing::TestWithParam<BrokenSheet> {};

TEST_P(BrokenSpriteSheet, IsADataErrorNamingFileRegionAndField) {
    // The lambda needs no capture because GetParam is static.
    std::string message = ErrorOf([] { Read(GetParam().text); });
    EXPECT_NE(message.find("sprites/Icons.json"), std::string::npos) << message;
    for (const std::string& m : GetParam().mentions) EXPECT_NE(message.find(m), std::string::npos) << message;
}

// Each text is valid JSON with one fault, so the message can only be about that fault. The size
// limits depend on the 256 by 128 image: x 200 leaves 256 - 200 = 56 pixels of width, and y 100
// leaves 28 of height, which 29 exceeds by one. HugeNumber is too big for a 64-bit integer, so the
// parser holds it as a floating-point value, and it must still end as an error on the width field.
const BrokenSheet kBrokenSheets[] = {
    {"NotAnObject", R"([1, 2])", {"\"image\""}},
    {"UnknownField", R"({"image": "sprites/Icons.png", "regions": {"a": {"x": 0, "y": 0, "width": 1, "height": 1}}, "pad": 2})",
     {"field 'pad'", "unknown"}},
    {"NoImage", R"({"regions": {"a": {"x": 0, "y": 0, "width": 1, "height": 1}}})", {"field 'image'"}},
    {"ImageThatFails", R"({"image": "sprites/Nope.png", "regions": {"a": {"x": 0, "y": 0, "width": 1, "height": 1}}})",
     {"field 'image'", "sprites/Nope.png"}},
    {"NoRegions", R"({"image": "sprites/Icons.png", "regions": {}})", {"field 'regions'"}},
    {"RegionNotAnObject", R"({"image": "sprites/Icons.png", "regions": {"a": [0, 0, 4, 4]}})", {"region 'a'"}},
    {"MissingWidth", R"({"image": "sprites/Icons.png", "regions": {"a": {"x": 0, "y": 0, "height": 4}}})",
     {"region 'a'", "field 'width'", "missing"}},
    {"UnknownRegionField", R"({"image": "sprites/Icons.png", "regions": {"a": {"x": 0, "y": 0, "width": 4, "height": 4, "border": 2}}})",
     {"region 'a'", "field 'border'", "unknown"}},
    {"FractionalPixels", R"({"image": "sprites/Icons.png", "regions": {"a": {"x": 0.5, "y": 0, "width": 4, "height": 4}}})",
     {"region 'a'", "field 'x'", "whole number"}},
    {"NegativeY", R"({"image": "sprites/Icons.png", "regions": {"a": {"x": 0, "y": -1, "width": 4, "height": 4}}})",
     {"region 'a'", "field 'y'"}},
    {"PastTheRightEdge", R"({"image": "sprites/Icons.png", "regions": {"wide": {"x": 200, "y": 0, "width": 64, "height": 4}}})",
     {"region 'wide'", "field 'width'", "from 1 to 56", "got 64"}},
    {"PastTheBottom", R"({"image": "sprites/Icons.png", "regions": {"tall": {"x": 0, "y": 100, "width": 4, "height": 29}}})",
     {"region 'tall'", "field 'height'", "from 1 to 28"}},
    {"EmptyRegion", R"({"image": "sprites/Icons.png", "regions": {"a": {"x": 0, "y": 0, "width": 0, "height": 4}}})",
     {"region 'a'", "field 'width'"}},
    {"HashInName", R"({"image": "sprites/Icons.png", "regions": {"a#b": {"x": 0, "y": 0, "width": 4, "height": 4}}})",
     {"region 'a#b'", "'#'"}},
    {"HugeNumber", R"({"image": "sprites/Icons.png", "regions": {"a": {"x": 0, "y": 0, "width": 99999999999999999999, "height": 4}}})",
     {"region 'a'", "field 'width'"}},
};

INSTANTIATE_TEST_SUITE_P(SpriteSheet, BrokenSpriteSheet, ::testing::ValuesIn(kBrokenSheets),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpriteSheet, TooManyRegionsIsRefusedBeforeAnyIsRead) {
    nlohmann::json j = {{"image", "sprites/Icons.png"}, {"regions", nlohmann::json::object()}};
    // The <= makes one region more than the limit, the smallest count that must be refused.
    for (size_t i = 0; i <= SpriteSheet::kMaxRegions; ++i) {
        std::string name = "r";
        name += std::to_string(i);  // appended: "r" + std::to_string(i) trips GCC 12's -O3 -Wrestrict false positive
        // Every region is valid by itself and overlaps the others, which leaves the count as the
        // only thing to refuse.
        j["regions"][name] = {{"x", 0}, {"y", 0}, {"width", 1}, {"height", 1}};
    }
    std::string message = ErrorOf([&] { Read(j.dump()); });
    EXPECT_NE(message.find("field 'regions'"), std::string::npos) << message;
    EXPECT_NE(message.find(std::to_string(SpriteSheet::kMaxRegions)), std::string::npos) << message;
}

TEST(SpriteSheet, ReferencesSplitAtTheirHash) {
    std::string_view sheet, region;
    // Without a hash the reference is a plain image path, and the result is false.
    EXPECT_FALSE(SplitRegionReference("sprites/Flask.png", sheet, region));
    // An assertion, since the two views are only worth reading after a successful split. They
    // point into the literal, which outlives them.
    ASSERT_TRUE(SplitRegionReference("sprites/Icons#skull", sheet, region));
    EXPECT_EQ(sheet, "sprites/Icons");
    EXPECT_EQ(region, "skull");
}

}  // namespace
