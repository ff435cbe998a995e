// Sprite fields in data files: a whole PNG, a region of a sheet ("sprites/Icons#skull") shared
// with every other use of the sheet's image, and each wrong reference named with its place.
#include <gtest/gtest.h>

#include <stb_image_write.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/Assets.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/assets/SceneFiles.h"
#include "engine/core/App.h"
#include "engine/core/Scene.h"
#include "engine/registry/EngineTypes.h"
#include "engine/render/SpriteSheet.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// A resource folder of its own: a 64 × 32 sheet with two regions, a plain PNG and one scene.
class SpriteFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        root_ = fs::temp_directory_path() / ("orvekin-sprite-field-" + std::to_string(::getpid()));
        fs::create_directories(root_ / "sprites");
        fs::create_directories(root_ / "scenes");
        // One opaque white buffer serves both images: the sheet uses all 64 * 32 * 4 = 8192 bytes,
        // the 8 × 4 image just the first 128.
        std::vector<unsigned char> pixels(64 * 32 * 4, 255);
        // The last argument is the length of a row in bytes, 64 * 4 = 256. A failed assertion in
        // SetUp makes gtest skip the test body.
        ASSERT_TRUE(stbi_write_png((root_ / "sprites/Icons.png").string().c_str(), 64, 32, 4, pixels.data(), 64 * 4));
        ASSERT_TRUE(stbi_write_png((root_ / "sprites/Plain.png").string().c_str(), 8, 4, 4, pixels.data(), 8 * 4));
        // The two regions split the sheet down the middle: skull covers columns 0 to 31 and star
        // 32 to 63.
        Write("sprites/Icons.json", R"({"image": "sprites/Icons.png", "regions": {
            "skull": {"x": 0, "y": 0, "width": 32, "height": 32}, "star": {"x": 32, "y": 0, "width": 32, "height": 32}}})");
        // The region is one pixel too wide: 0 + 65 against an image width of 64. The sheet is
        // loaded just by the test that names it, so it does not disturb the others.
        Write("sprites/Broken.json", R"({"image": "sprites/Icons.png", "regions": {"big": {"x": 0, "y": 0, "width": 65, "height": 8}}})");
        Write("scenes/build.json", R"({"scenes": ["Icons"]})");
        RegisterEngineTypes();
    }
    void TearDown() override {
        // The App goes before its resource folder is deleted, so nothing in it outlives the files
        // it was given.
        app_.reset();
        fs::remove_all(root_);
    }

    // The temporary stream closes at the end of the statement, so the text is written out before
    // the next load. Opening it truncates, so a second scene replaces the first. The parent folder
    // must already exist.
    void Write(const std::string& relative, const std::string& text) { std::ofstream(root_ / relative) << text; }

    /// Loads a scene of one image object per sprite reference ("Icon0", "Icon1", …).
    void LoadIcons(const std::vector<nlohmann::json>& sprites) {
        std::vector<nlohmann::json> images;
        for (const auto& sprite : sprites) images.push_back({{"sprite", sprite}});
        LoadImages(images);
    }
    /// Loads a scene of one image object per set of UiImage fields.
    void LoadImages(const std::vector<nlohmann::json>& images) {
        nlohmann::json objects = nlohmann::json::array();
        for (size_t i = 0; i < images.size(); ++i) {
            // A copy, because the caller's fields are const and the type is added here.
            nlohmann::json component = images[i];
            component["type"] = "Engine.UiImage";
            // The 64 × 64 rect differs from the 32 × 32 regions, so a native size that was not
            // applied would show.
            objects.push_back({{"name", "Icon" + std::to_string(i)}, {"rect", {{"sizeDelta", {64, 64}}}}, {"components", {component}}});
        }
        Write("scenes/Icons.json", nlohmann::json{{"name", "Icons"}, {"objects", objects}}.dump());
        app_.reset();  // one App at a time: the asset loaders work for the current one
        app_ = std::make_unique<App>();
        app_->GetService<ResourceFolder>().SetRoot(root_);
        app_->SetSceneSource(std::make_unique<SceneFiles>(*app_));
        app_->LoadSceneNow("Icons");
    }
    // The reference belongs to the current App and dies with the next LoadIcons, LoadImages or
    // LoadError call.
    UiImage& Icon(int i) { return *app_->ActiveScene().Find("Icon" + std::to_string(i))->GetComponent<UiImage>(); }

    /// The message of the data error loading one image with `fields` raises.
    std::string LoadError(const nlohmann::json& fields) {
        try {
            // The braces make a list of one, so the failing object is Icon0, the name the error
            // tests look for.
            LoadImages({fields});
        } catch (const Error& e) {
            // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not
            // compile in a function that returns a string.
            EXPECT_EQ(e.Kind(), ErrorKind::Data);
            return e.what();
        }
        ADD_FAILURE() << "expected a data error for " << fields.dump();
        return {};
    }

    fs::path root_;
    std::unique_ptr<App> app_;
};

TEST_F(SpriteFieldTest, RegionsOfOneSheetShareItsImageWithThePngItself) {
    // The position in this list is the number passed to Icon below; nullptr becomes a JSON null.
    LoadIcons({"sprites/Icons#skull", "sprites/Icons#star", "sprites/Icons.png", "sprites/Plain.png", nullptr});
    const ImageRegion& skull = Icon(0).SpriteRegion();
    const ImageRegion& star = Icon(1).SpriteRegion();
    ASSERT_TRUE(skull);
    EXPECT_EQ(skull.name, "sprites/Icons#skull");
    EXPECT_EQ(skull.PixelWidth(), 32);
    // The star starts at pixel 32 of 64, so its left edge is at u = 32 / 64 = 0.5.
    EXPECT_EQ(star.UvMin(), Vec2(0.5f, 0));
    EXPECT_EQ(skull.image, star.image);
    EXPECT_EQ(Icon(2).Sprite(), skull.image) << "the PNG loaded directly is the sheet's own image";
    EXPECT_TRUE(Icon(2).SpriteRegion().IsWhole());
    EXPECT_EQ(Icon(3).SpriteRegion().PixelWidth(), 8);
    EXPECT_FALSE(Icon(4).SpriteRegion()) << "null leaves the image without a sprite";
}

// One wrong sprite value, with a label for the failure trace and the texts its message must hold
// besides the place of the field.
struct BadReference {
    const char* name;
    nlohmann::json sprite;
    std::vector<std::string> mentions;
};

TEST_F(SpriteFieldTest, WrongReferencesNameTheFileObjectFieldSheetAndRegion) {
    const BadReference cases[] = {
        {"unknown region", "sprites/Icons#skul", {"sprites/Icons.json", "no region 'skul'", "skull, star"}},
        {"missing sheet file", "sprites/Nope#skull", {"sprites/Nope.json"}},
        {"sheet with a region outside its image", "sprites/Broken#big", {"sprites/Broken.json", "region 'big'", "field 'width'"}},
        {"no region after the hash", "sprites/Icons#", {"sheet region", "sprites/Icons#skull"}},
        {"no sheet before the hash", "#skull", {"sheet region"}},
        {"missing png", "sprites/Nope.png", {"sprites/Nope.png"}},
        {"not text", 12, {"a sprite"}},
    };
    // Every pass builds a new App through LoadImages, so a failed load leaves nothing behind for
    // the next case.
    for (const BadReference& c : cases) {
        SCOPED_TRACE(c.name);
        std::string message = LoadError({{"sprite", c.sprite}});
        // These four hold for every case, even when the fault lies in the sheet file: the message
        // names the scene field that asked for the sheet as well as the sheet.
        for (const std::string& at : {std::string("scenes/Icons.json"), std::string("object 'Icon0'"),
                                      std::string("component 'Engine.UiImage'"), std::string("field 'sprite'")})
            EXPECT_NE(message.find(at), std::string::npos) << message;
        for (const std::string& m : c.mentions) EXPECT_NE(message.find(m), std::string::npos) << message;
    }
}

TEST_F(SpriteFieldTest, BorderAndNativeSizeApplyWhateverTheFieldOrder) {
    // "border" and "nativeSize" sort before "sprite" in a file; both still see the sprite.
    LoadImages({{{"sprite", "sprites/Icons#star"}, {"border", 8}, {"nativeSize", true}},
                {{"sprite", "sprites/Plain.png"}, {"border", {1, 0, 3, 2}}},
                {{"border", 500}}});
    // A single number sets all four sides; 8 + 8 = 16 fits inside the 32 pixel region both ways.
    EXPECT_EQ(Icon(0).Border(), (SpriteBorder{8, 8, 8, 8}));
    EXPECT_TRUE(Icon(0).IsSliced());
    EXPECT_EQ(RectOf(Icon(0).GetObject()).Size(), Vec2(32, 32)) << "native size of the region, not the sheet";
    // The order is left, bottom, right, top. Across, 1 + 3 = 4 of 8 pixels; upwards, 0 + 2 = 2 of
    // 4, so the border fits.
    EXPECT_EQ(Icon(1).Border(), (SpriteBorder{1, 0, 3, 2}));
    // 500 would fit neither test image, but with no sprite there is no size to check it against,
    // so the load succeeds.
    EXPECT_FALSE(Icon(2).IsSliced()) << "a border without a sprite waits for one";
}

TEST_F(SpriteFieldTest, BadBordersNameTheFileObjectAndField) {
    struct BadBorder {
        const char* name;
        nlohmann::json fields;
        std::vector<std::string> mentions;
    };
    // The fit is judged on the sum of opposite sides: 20 + 20 = 40 is over the region's 32, and 2
    // + 3 = 5 is over the image's 4, though each side alone would fit. The other cases fail on the
    // value itself, whatever the sprite.
    const BadBorder cases[] = {
        {"wider than the region", {{"sprite", "sprites/Icons#skull"}, {"border", {20, 0, 20, 0}}},
         {"does not fit", "sprites/Icons#skull", "32 x 32"}},
        {"taller than the image", {{"sprite", "sprites/Plain.png"}, {"border", {0, 2, 0, 3}}}, {"does not fit", "8 x 4"}},
        {"negative", {{"sprite", "sprites/Icons#skull"}, {"border", -2}}, {"out of range"}},
        {"three sides", {{"sprite", "sprites/Icons#skull"}, {"border", {1, 2, 3}}}, {"[left, bottom, right, top]"}},
        {"text", {{"sprite", "sprites/Icons#skull"}, {"border", "wide"}}, {"a number"}},
    };
    for (const BadBorder& c : cases) {
        SCOPED_TRACE(c.name);
        std::string message = LoadError(c.fields);
        for (const char* at : {"scenes/Icons.json", "object 'Icon0'", "component 'Engine.UiImage'", "field 'border'"})
            EXPECT_NE(message.find(at), std::string::npos) << message;
        for (const std::string& m : c.mentions) EXPECT_NE(message.find(m), std::string::npos) << message;
    }
}

TEST(ShippedSpriteSheets, EveryRegionOfTheGallerySheetLiesInsideItsImage) {
    // Reads the resources in the source tree and not a temporary folder, so an edit to the gallery
    // sheet is tested here.
    const fs::path resources = fs::path(ORVEKIN_SOURCE_DIR) / "resources";
    App app;
    app.GetService<ResourceFolder>().SetRoot(resources);
    RegisterEngineTypes();
    // Loading is itself the bounds check: a region outside its image raises an error, as
    // Broken.json shows above. The static cast is unchecked, so its type must match the typeid
    // passed in.
    auto sheet = std::static_pointer_cast<SpriteSheet>(app.GetService<AssetCache>().LoadShared(typeid(SpriteSheet), "sprites/gallery/Icons"));
    // An exact count, so adding or removing a region in the gallery sheet means changing this
    // number.
    EXPECT_EQ(sheet->RegionNames().size(), 8u);
    // Fatal, because the next line dereferences the result.
    ASSERT_NE(sheet->Find("skull"), nullptr);
    EXPECT_EQ(sheet->Find("skull")->PixelWidth(), 64);
}

}  // namespace
