// Render types read from data files: a ring emitter, several outlines on one body each with its
// own enabled flag, and a humanoid attachment; a wrong part name is a data error naming its place.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/ResourceFolder.h"
#include "engine/assets/SceneFiles.h"
#include "engine/core/App.h"
#include "engine/core/Error.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/registry/EngineTypes.h"
#include "engine/render/HumanoidAttachment.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleSystem.h"
#include "tests/support/TempResources.h"

using namespace Engine;

namespace {

/// A unit with two outlines, a sword held by `attachment` and a ring burst.
nlohmann::json UnitWithGear(const nlohmann::json& attachment) {
    // The tests reach the children by index, Sword as 0 and Burst as 1, and the outlines by their
    // order here, so reordering this text means changing the tests too.
    nlohmann::json unit = nlohmann::json::parse(R"({"name": "Boss", "components": [
        {"type": "Engine.MeshRenderer", "mesh": "Humanoid"},
        {"type": "Engine.Outline", "color": "#141420", "width": 0.03},
        {"type": "Engine.Outline", "enabled": false, "color": "#ffe14d", "width": 0.08}],
      "children": [{"name": "Sword", "components": [{"type": "Engine.MeshRenderer", "mesh": "Capsule"}]},
                   {"name": "Burst", "components": [{"type": "Engine.ParticleSystem", "shape": "Circle", "radius": 1.5,
                                                     "upwardSpeed": 0.75}]}]})");
    // The attachment joins the Sword, a child of Boss, so its body has to be found on the object
    // above it.
    unit["children"][0]["components"].push_back(attachment);
    return unit;
}

class RenderFieldsTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterEngineTypes(); }

    void Load(const nlohmann::json& attachment) {
        files_.Write("scenes/build.json", R"({"scenes": ["Fields"]})");
        // Braces round the single unit make a one-element JSON array, so Boss becomes the scene's
        // one root object.
        files_.Write("scenes/Fields.json", nlohmann::json{{"name", "Fields"}, {"objects", {UnitWithGear(attachment)}}}.dump());
        app_ = std::make_unique<App>();
        app_->GetService<ResourceFolder>().SetRoot(files_.Root());
        app_->SetSceneSource(std::make_unique<SceneFiles>(*app_));
        app_->LoadSceneNow("Fields");
    }

    TestSupport::TempResources files_;
    // Destroyed before files_, since members go in reverse order of declaration.
    std::unique_ptr<App> app_;
};

TEST_F(RenderFieldsTest, RingsOutlinesAndAttachmentsLoadWithEveryField) {
    Load({{"type", "Engine.HumanoidAttachment"}, {"part", "RightHand"}, {"offset", {0, -0.05, 0.02}}, {"rotation", {90, 0, 0}}});
    Object& boss = *app_->ActiveScene().Find("Boss");
    auto outlines = boss.GetComponents<Outline>();
    // Fatal on a wrong count, because the lines below index both outlines.
    ASSERT_EQ(outlines.size(), 2u);
    EXPECT_TRUE(outlines[0]->IsEnabled());
    EXPECT_FALSE(outlines[1]->IsEnabled()) << "each outline keeps its own switch";
    EXPECT_FLOAT_EQ(outlines[1]->width, 0.08f);
    auto& sword = *boss.Children()[0]->GetComponent<HumanoidAttachment>();
    EXPECT_EQ(sword.part, AttachPart::RightHand);
    EXPECT_EQ(sword.offset, (Vec3{0, -0.05f, 0.02f}));
    // Compared by its effect on a vector, because q and -q are the same turn and a 90° turn is not
    // exact in floats. Here (0, 1, 0) has to land on (0, 0, 1).
    EXPECT_LT(Distance(sword.rotation * Vec3::Up(), Vec3::Forward()), 1e-5f) << "90° about x tips the part's up forward";
    // The Sword has a MeshRenderer of its own, but with a Capsule mesh; the body is the Humanoid
    // one on its parent.
    EXPECT_EQ(sword.Body(), boss.GetComponent<MeshRenderer>());
    auto& ring = *boss.Children()[1]->GetComponent<ParticleSystem>();
    EXPECT_EQ(ring.shape, EmitShape::Circle);
    EXPECT_FLOAT_EQ(ring.upwardSpeed, 0.75f);
}

TEST_F(RenderFieldsTest, AnUnknownPartIsADataErrorNamingFileObjectAndField) {
    try {
        Load({{"type", "Engine.HumanoidAttachment"}, {"part", "Tail"}});
        FAIL() << "loaded a part the rig does not have";
    } catch (const Error& e) {
        const std::string message = e.what();
        EXPECT_EQ(e.Kind(), ErrorKind::Data);
        // The expected texts run from the outside in: file, object, component, field and the bad
        // value. Sword is a nested object, so this also shows that an error inside a child names
        // that child and not just the root.
        for (const char* at : {"scenes/Fields.json", "Sword", "Engine.HumanoidAttachment", "part", "Tail"})
            EXPECT_NE(message.find(at), std::string::npos) << message;
    }
}

}  // namespace
