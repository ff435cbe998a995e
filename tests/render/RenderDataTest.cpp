// Render types in data files: materials with blend, opacity, texture, wrap and tiling; world
// sprites and blob shadows on scene objects; errors naming the file and field for a missing
// texture and for values out of range.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/assets/SceneFiles.h"
#include "engine/core/App.h"
#include "engine/core/Error.h"
#include "engine/core/Scene.h"
#include "engine/registry/EngineTypes.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/WorldSprite.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TempResources.h"

using namespace Engine;

namespace {

// Scenes and materials are written as JSON into a temporary resource folder and loaded through the
// real scene loader, and the resulting components or the raised error are inspected. SetUp must
// come first: it registers the component types the files name, writes the layer settings and a
// small texture, and points the resource folder at the temporary root. LoadScene then wraps a list
// of objects into the single scene Main, and LoadError does the same but expects a failure and
// returns its message. Materials are separate files that a scene refers to by path without the
// extension.
class RenderDataTest : public ::testing::Test {
protected:
    TestSupport::TempResources res;
    App app;

    void SetUp() override {
        RegisterEngineTypes();
        res.Write("Settings/Layers.json", R"({"layers": ["Default"], "raysSkip": []})");
        Image tiles;
        tiles.width = 4;
        tiles.height = 2;
        // A 4 × 2 picture with four bytes per pixel needs 32 bytes.
        tiles.pixels.assign(32, 180);
        TestSupport::WritePng(res.Root() / "sprites/Tiles.png", tiles);
        app.GetService<ResourceFolder>().SetRoot(res.Root());
    }
    void LoadScene(const std::string& objectsJson) {
        // The build list holds just Main, so index 0 below is the scene written next.
        res.Write("scenes/build.json", R"({"scenes": ["Main"]})");
        res.Write("scenes/Main.json", R"({"objects": )" + objectsJson + "}");
        // The scene source is set once the files exist, and the scene is loaded at once instead of
        // at a later frame.
        app.SetSceneSource(std::make_unique<SceneFiles>(app));
        app.LoadSceneNow(0);
    }
    // The message of the data error that loading `objectsJson` raises.
    std::string LoadError(const std::string& objectsJson) {
        try {
            LoadScene(objectsJson);
        } catch (const Error& e) {
            EXPECT_EQ(e.Kind(), ErrorKind::Data) << e.what();
            return e.what();
        }
        // Loading without an error fails the test here. The empty message returned then makes the
        // searches of the caller fail too, instead of passing by accident.
        ADD_FAILURE() << "loaded without an error: " << objectsJson;
        return {};
    }
};

TEST_F(RenderDataTest, MaterialsAndTheNewComponentsReadEveryField) {
    // The values differ from one another and from plain choices such as 0 or 1 where possible, so
    // a field that is skipped or mixed up with its neighbour shows in the checks.
    res.Write("materials/Glass.json", R"({"color": "#336699", "blend": "Alpha", "opacity": 0.4,
        "texture": "sprites/Tiles.png", "wrap": "Clamp", "tiling": [0.5, 2]})");
    LoadScene(R"([{"name": "Aim", "components": [
        {"type": "Engine.MeshRenderer", "mesh": "Ring", "innerRadius": 0.6, "material": "materials/Glass"},
        {"type": "Engine.BlobShadow", "radius": 0.7, "opacity": 0.5, "groundHeight": -1, "fadeHeight": 4, "color": "#102030"},
        {"type": "Engine.WorldSprite", "sprite": "sprites/Tiles.png", "billboard": "Upright", "size": [1.5, 0.25],
         "color": "#ff0000", "fillMethod": "Radial", "fillAmount": 0.25, "fillOrigin": 2, "fillClockwise": false}]}])");
    Object* aim = app.ActiveScene().Find("Aim");
    // Stops the test here if the object is missing, since everything below reads through this
    // pointer.
    ASSERT_NE(aim, nullptr);
    const MeshRenderer& ring = *aim->GetComponent<MeshRenderer>();
    EXPECT_EQ(ring.mesh, MeshKind::Ring);
    EXPECT_FLOAT_EQ(ring.innerRadius, 0.6f);
    const Material& glass = *ring.material;
    EXPECT_EQ(glass.blend, BlendMode::Alpha);
    EXPECT_FLOAT_EQ(glass.opacity, 0.4f);
    EXPECT_EQ(glass.wrap, TextureWrap::Clamp);
    EXPECT_EQ(glass.tiling, (Vec2{0.5f, 2}));
    ASSERT_NE(glass.texture, nullptr);
    EXPECT_EQ(glass.texture->width, 4);
    const BlobShadow& blob = *aim->GetComponent<BlobShadow>();
    EXPECT_FLOAT_EQ(blob.radius, 0.7f);
    EXPECT_FLOAT_EQ(blob.opacity, 0.5f);
    EXPECT_FLOAT_EQ(blob.groundHeight, -1);
    EXPECT_FLOAT_EQ(blob.fadeHeight, 4);
    const WorldSprite& sprite = *aim->GetComponent<WorldSprite>();
    // Compares pointers, not pixels: the material and the sprite name the same file and must share
    // one loaded image.
    EXPECT_EQ(sprite.sprite.image, glass.texture) << "one image for every use of the file";
    EXPECT_EQ(sprite.billboard, Billboard::Upright);
    EXPECT_EQ(sprite.size, (Vec2{1.5f, 0.25f}));
    EXPECT_EQ(sprite.fillMethod, FillMethod::Radial);
    EXPECT_FLOAT_EQ(sprite.fillAmount, 0.25f);
    EXPECT_EQ(sprite.fillOrigin, 2);
    EXPECT_FALSE(sprite.fillClockwise);
}

// The mistake sits two files deep: the scene names the material, and the material names the
// picture. The message must give the missing picture, the material file that asked for it and the
// field.
TEST_F(RenderDataTest, AMissingTextureFileIsADataErrorNamingIt) {
    res.Write("materials/Ground.json", R"({"color": "#ffffff", "texture": "sprites/Missing.png"})");
    std::string message = LoadError(R"([{"name": "Floor", "components": [
        {"type": "Engine.MeshRenderer", "mesh": "Plane", "material": "materials/Ground"}]}])");
    EXPECT_NE(message.find("sprites/Missing.png"), std::string::npos) << message;
    EXPECT_NE(message.find("materials/Ground.json"), std::string::npos) << message;
    EXPECT_NE(message.find("texture"), std::string::npos) << message;
}

// A component with one bad value, the field to be named, and a fragment showing which values are
// allowed.
struct OutOfRange {
    const char* name;
    const char* component;  // the component's JSON
    const char* field;
    const char* range;  // part of the message
};

// Takes the files and loading helpers of RenderDataTest and adds the parameter, so SetUp runs for
// every case.
class RenderDataRange : public RenderDataTest, public ::testing::WithParamInterface<OutOfRange> {};

TEST_P(RenderDataRange, IsADataErrorNamingTheFieldAndTheRange) {
    // The component's JSON is set into an otherwise valid scene with one object, which leaves the
    // bad value as the reason for the error.
    std::string message = LoadError(std::string(R"([{"name": "Thing", "components": [)") + GetParam().component + "]}]");
    EXPECT_NE(message.find("scenes/Main.json"), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().field), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().range), std::string::npos) << message;
}

// The numbers lie just outside or well beyond their range: an innerRadius of 1 would leave no ring
// at all, so the limit is 0.98, and fillOrigin 4 is one past the last of 0..3. For an unknown word
// such as Sideways the message must list an accepted one, here Upright.
INSTANTIATE_TEST_SUITE_P(
    Fields, RenderDataRange,
    ::testing::Values(OutOfRange{"RingHole", R"({"type": "Engine.MeshRenderer", "mesh": "Ring", "innerRadius": 1})", "innerRadius", "from 0 to 0.98"},
                      OutOfRange{"BlobOpacity", R"({"type": "Engine.BlobShadow", "opacity": 1.5})", "opacity", "from 0 to 1"},
                      OutOfRange{"BlobRadius", R"({"type": "Engine.BlobShadow", "radius": -0.5})", "radius", "from 0 to 100"},
                      OutOfRange{"SpriteFillOrigin", R"({"type": "Engine.WorldSprite", "fillOrigin": 4})", "fillOrigin", "0..3"},
                      OutOfRange{"Billboard", R"({"type": "Engine.WorldSprite", "billboard": "Sideways"})", "billboard", "Upright"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderDataTest, AMaterialOpacityOutOfRangeNamesTheMaterialFile) {
    res.Write("materials/Smoke.json", R"({"blend": "Additive", "opacity": 2})");
    std::string message = LoadError(R"([{"name": "Puff", "components": [
        {"type": "Engine.MeshRenderer", "mesh": "Disc", "material": "materials/Smoke"}]}])");
    // The scene itself is valid, so the error has to point at the material's own file, where the
    // value must be mended.
    EXPECT_NE(message.find("materials/Smoke.json"), std::string::npos) << message;
    EXPECT_NE(message.find("opacity"), std::string::npos) << message;
    EXPECT_NE(message.find("from 0 to 1"), std::string::npos) << message;
}

}  // namespace
