// Small start-up utilities: debug-only elements and delayed self-destruction.
#include <gtest/gtest.h>

#include "engine/assets/Template.h"
#include "engine/core/App.h"
#include "engine/ui/Canvas.h"
#include "tests/game/GameHarness.h"

using namespace Engine;
using TestSupport::GameHarness;

namespace {

// Tests two start-up components on objects made from small templates, which the harness serves in
// place of resource files. Each test builds its own game, spawns one template and then reads the
// object's state or the collected hook errors.
const std::map<std::string, std::string> kTemplates = {
    {"templates/TestDebugElement.json", R"({"name": "DebugOnly", "components": [
        {"type": "Engine.CanvasGroup", "alpha": 0.25}, {"type": "Orvekin.Utilities.DebugElement"}]})"},
    {"templates/TestBareDebugElement.json", R"({"name": "NoGroup", "components": [{"type": "Orvekin.Utilities.DebugElement"}]})"},
    {"templates/TestDestroyDelay.json", R"({"name": "Doomed", "components": [{"type": "Orvekin.Utilities.DestroyDelay", "delay": 2}]})"},
};

// The path leaves out the .json that the map's keys carry. The reference is good only while the
// object lives, so a test that expects its removal wraps it in a Ref.
Object& Spawn(GameHarness& game, const std::string& path) {
    return Instantiate(*game.App().GetService<TemplateLibrary>().Get(path));
}

class DebugElementTest : public ::testing::TestWithParam<bool> {};

TEST_P(DebugElementTest, IsActiveExactlyInDebugModeAndFullyOpaque) {
    const bool debug = GetParam();
    GameHarness game({.replacedFiles = kTemplates, .debugMode = debug});
    Object& element = Spawn(game, "templates/TestDebugElement");
    game.Step();
    EXPECT_EQ(element.IsActiveSelf(), debug);
    // The template sets 0.25, so reading 1 shows that the component wrote the alpha, and did so
    // even where it left the object inactive.
    EXPECT_FLOAT_EQ(element.GetComponent<CanvasGroup>()->Alpha(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Modes, DebugElementTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Debug" : "Release"; });

TEST(DebugElementTest, WithoutACanvasGroupNamesTheObject) {
    GameHarness game({.replacedFiles = kTemplates});
    Spawn(game, "templates/TestBareDebugElement");
    // Read without a step: the complaint has to come while the object is being made, and only
    // once.
    ASSERT_EQ(game.HookErrors().size(), 1u);
    EXPECT_NE(game.HookErrors()[0].message.find("'NoGroup' needs a CanvasGroup"), std::string::npos) << game.HookErrors()[0].message;
}

TEST(DestroyDelayTest, RemovesItsObjectTheDelayAfterItsStartEvenWhileInactive) {
    GameHarness game({.replacedFiles = kTemplates});
    Ref<Object> doomed(&Spawn(game, "templates/TestDestroyDelay"));
    game.Step();  // its start: two seconds from here
    game.Step(60);
    // Stops here if the object went too early, because the next line dereferences it.
    ASSERT_TRUE(doomed);
    doomed->SetActive(false);  // the count goes on while it is inactive
    // This makes 115 steps since the start and the last call makes 125, which brackets the 120
    // steps that two seconds take at sixty steps a second.
    game.Step(55);
    EXPECT_TRUE(doomed) << "gone before its delay";
    game.Step(10);
    EXPECT_FALSE(doomed) << "still there after its delay";
}

}  // namespace
