// The level themes: each theme's floor and wall are the plain floor and wall (layer, collider,
// walkable surface or carving obstacle) with a textured material of their own, and its surround
// is a ground plane that nothing collides with, so taps on it are never on the ground.
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/Template.h"
#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "engine/nav/NavObstacle.h"
#include "engine/nav/NavSurface.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "tests/game/GameHarness.h"

using namespace Engine;
using TestSupport::GameHarness;

namespace {

const char* const kThemes[] = {"park", "street", "beach", "snow", "night"};

class ThemeTest : public ::testing::TestWithParam<const char*> {
protected:
    GameHarness game{{}};
    Object& Make(const std::string& path) { return Instantiate(*game.App().GetService<TemplateLibrary>().Get(path)); }
};

TEST_P(ThemeTest, FloorAndWallPlayLikeThePlainOnesUnderATextureOfTheirOwn) {
    const std::string theme = GetParam();
    for (const char* piece : {"Floor", "Wall"}) {
        SCOPED_TRACE(theme + "/" + piece);
        Object& plain = Make(std::string("templates/") + piece);
        Object& themed = Make("templates/themes/" + theme + "/" + piece);
        EXPECT_EQ(themed.Layer(), plain.Layer());
        EXPECT_NE(themed.GetComponent<Collider>(), nullptr);
        EXPECT_EQ(themed.GetComponent<NavSurface>() != nullptr, plain.GetComponent<NavSurface>() != nullptr);
        EXPECT_EQ(themed.GetComponent<NavObstacle>() != nullptr, plain.GetComponent<NavObstacle>() != nullptr);
        const MeshRenderer* renderer = themed.GetComponent<MeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        ASSERT_NE(renderer->GetMaterial(), nullptr);
        EXPECT_NE(renderer->GetMaterial(), plain.GetComponent<MeshRenderer>()->GetMaterial());
        EXPECT_NE(renderer->GetMaterial()->texture, nullptr) << "a theme's floor and walls are textured";
    }
}

TEST_P(ThemeTest, TheSurroundLiesUnderTheFloorAndCatchesNoTap) {
    Object& surround = Make(std::string("templates/themes/") + GetParam() + "/Surround");
    EXPECT_EQ(surround.GetComponent<Collider>(), nullptr);
    EXPECT_EQ(surround.GetComponent<NavSurface>(), nullptr);
    EXPECT_LT(surround.GetTransform().Position().y, 0.0f) << "below the floor's top at 0, so the floor draws over it";
    EXPECT_NE(surround.GetComponent<MeshRenderer>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Themes, ThemeTest, ::testing::ValuesIn(kThemes), [](const auto& info) { return std::string(info.param); });

}  // namespace
