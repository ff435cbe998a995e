// Level choice, tutorial placement, level changes and fog.
#include <gtest/gtest.h>

#include <limits>

#include "engine/render/RenderSettings.h"
#include "game/gameplay/Level.h"
#include "game/gameplay/LevelLoader.h"
#include "game/settings/LevelsSettings.h"
#include "game/system/PlayerProgress.h"
#include "tests/game/GameHarness.h"

using namespace Engine;
using Orvekin::Enums::SaveKey;
using Orvekin::Gameplay::LevelLoader;
using Orvekin::System::PlayerProgress;
using TestSupport::GameHarness;

namespace {

// Three fixture levels with fogs of their own, the cycle starting with the second, so these
// tests do not follow the shipped catalogue's content.
const char* kCatalogue = R"({"type": "Orvekin.Settings.LevelsSettings", "startCycleWithLevel": 2, "levels": [
    {"prefab": "levels/fixtures/Courtyard", "charges": 3, "fogColor": "#bfe3f5", "fogStart": 30, "fogEnd": 70},
    {"prefab": "levels/fixtures/Market", "charges": 3, "fogColor": "#f5dcc0", "fogStart": 28, "fogEnd": 66},
    {"prefab": "levels/fixtures/Plaza", "charges": 2, "fogColor": "#d8c8f0", "fogStart": 26, "fogEnd": 62}]})";

// The save directory belongs to the caller, so two games built one after the other from the same
// `save` share their stored progress. That is how StoreLevel hands a level to the game under test.
// Replacing the settings file fixes the number of levels and the cycle start that the expected
// indices rest on.
GameHarness::Options AtLevel(const TestSupport::TempResources& save) {
    return {.saveDir = save.Root(), .replacedFiles = {{"Settings/LevelsSettings.json", kCatalogue}}};
}

// Writes the progress through a game of its own, which is destroyed on return. The test then
// builds a second game on the same directory, which starts at the stored level. The tutorial key
// is written only when `tutorialDone` is true; otherwise it stays as the seed game left it.
void StoreLevel(const TestSupport::TempResources& save, int level, bool tutorialDone = false) {
    GameHarness seed(AtLevel(save));
    PlayerProgress::SaveValue(SaveKey::Level, int32_t{level});
    if (tutorialDone) PlayerProgress::SaveValue(SaveKey::TutorialComplete, true);
}

// `stored` is the saved level number, `index` the zero-based catalogue position it must lead to,
// and `level` the last part of the prefab path, which is also the name looked up in the scene.
struct ChoiceCase {
    int stored;
    int index;
    const char* level;
};

class LevelChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

// Stored numbers 0 and 2 are below the catalogue's three entries and serve directly as indices.
// From 3 on the cycle decides. `startCycleWithLevel` counts from one while `index` counts from
// zero, so its value 2 means index 1, and entry 0 is not played again.
TEST_P(LevelChoiceTest, InstantiatesTheCatalogueEntryOfTheStoredNumber) {
    TestSupport::TempResources save;
    StoreLevel(save, GetParam().stored);
    GameHarness game(AtLevel(save));
    auto loads = game.Events("level_load");
    // Asserted rather than expected, because the lines below read `loads[0]`.
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0]["number"], GetParam().stored);
    EXPECT_EQ(loads[0]["index"], GetParam().index);
    EXPECT_EQ(loads[0]["template"], std::string("levels/fixtures/") + GetParam().level);
    EXPECT_NE(game.App().ActiveScene().Find(GetParam().level), nullptr);
    EXPECT_TRUE(Orvekin::Gameplay::Level::Exists());
}

// Three levels, the cycle starting with the second: 3 → index 1, 4 → 2, 5 → 1.
INSTANTIATE_TEST_SUITE_P(Catalogue, LevelChoiceTest,
                         ::testing::Values(ChoiceCase{0, 0, "Courtyard"}, ChoiceCase{2, 2, "Plaza"}, ChoiceCase{3, 1, "Market"},
                                           ChoiceCase{4, 2, "Plaza"}, ChoiceCase{5, 1, "Market"}));

// A number below zero has no catalogue entry. The loader must report 0 as its level, and the
// warning must quote the rejected value, which is why the loop looks for "-4" in the text.
TEST(LevelLoaderTest, NegativeStoredLevelPlaysLevelZeroWithAWarning) {
    TestSupport::TempResources save;
    StoreLevel(save, -4);
    GameHarness game(AtLevel(save));
    EXPECT_EQ(LevelLoader::Instance()->LevelNumber(), 0);
    int warnings = 0;
    // The whole `&&` expression is one bool, so each matching event adds 1 and the others 0. The
    // text is read only for events whose level is "warning".
    for (auto& e : game.Events("log")) warnings += e["level"] == "warning" && e["text"].get<std::string>().find("-4") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

struct TutorialCase {
    int level;
    bool completed;
    bool shown;
};

class TutorialPlacementTest : public ::testing::TestWithParam<TutorialCase> {};

// The three cases separate the two conditions: level 0 shows the tutorial until the flag is
// stored, the flag hides it on level 0, and level 3 hides it even with the flag unset.
TEST_P(TutorialPlacementTest, OnlyLevelZeroUntilCompleted) {
    TestSupport::TempResources save;
    StoreLevel(save, GetParam().level, GetParam().completed);
    GameHarness game(AtLevel(save));  // the shipped settings place templates/Tutorial
    game.Step();
    Object* canvas = game.App().ActiveScene().Find("MainCanvas");
    // Stops here when there is no canvas, since the next line calls through the pointer and needs
    // a canvas to search for the tutorial.
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->FindChild("Tutorial") != nullptr, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Rules, TutorialPlacementTest,
                         ::testing::Values(TutorialCase{0, false, true}, TutorialCase{0, true, false}, TutorialCase{3, false, false}));

// Follows two values that change at different times: the stored number, written during the call,
// and the loader's own LevelNumber, which keeps the level in play until the scene has been
// reloaded in a later frame.
TEST(LevelLoaderTest, ChangesStoreTheNumberAndReload) {
    TestSupport::TempResources save;
    StoreLevel(save, 4);
    GameHarness game(AtLevel(save));
    game.Step();
    LevelLoader::Instance()->IncrementLevel(false);  // a win
    EXPECT_EQ(PlayerProgress::LoadValue(SaveKey::Level, int32_t{0}), 5);
    // The next number comes from the level in play, not from the stored one. That makes a second
    // increment in the same scene harmless: 4 + 1 gives 5 both times.
    EXPECT_EQ(LevelLoader::Instance()->LevelNumber(), 4);
    LevelLoader::Instance()->IncrementLevel(true);  // the debug switch in the same scene: 5 again, not 6
    EXPECT_EQ(PlayerProgress::LoadValue(SaveKey::Level, int32_t{0}), 5);
    game.Step();
    EXPECT_EQ(LevelLoader::Instance()->LevelNumber(), 5);
    // The argument is a catalogue index. Index 2 lies within the three entries, so the level
    // number after the reload is 2 as well.
    LevelLoader::Instance()->LoadLevelByIndex(2);
    game.Step();
    EXPECT_EQ(LevelLoader::Instance()->LevelNumber(), 2);
    // The three loads are the start of the game, one for the two increments together and one for
    // LoadLevelByIndex.
    EXPECT_EQ(game.Events("scene_load").size(), 3u);
}

// Adding one to 2147483647 would overflow an int32_t, so the stored number has to stay as it is,
// with one warning that names it. The level must also load at that number, which is checked before
// the win.
TEST(LevelLoaderTest, WinAtTheLargestStoredLevelKeepsItInsteadOfWrapping) {
    TestSupport::TempResources save;
    StoreLevel(save, std::numeric_limits<int32_t>::max());
    GameHarness game(AtLevel(save));
    game.Step();
    EXPECT_EQ(game.Events("level_load").at(0)["number"], std::numeric_limits<int32_t>::max());
    LevelLoader::Instance()->IncrementLevel(false);
    EXPECT_EQ(PlayerProgress::LoadValue(SaveKey::Level, int32_t{0}), std::numeric_limits<int32_t>::max());
    int warnings = 0;
    for (auto& e : game.Events("log")) warnings += e["level"] == "warning" && e["text"].get<std::string>().find("2147483647") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

TEST(LevelLoaderTest, DecrementAtLevelZeroDoesNothing) {
    GameHarness game({});
    game.Step();
    // Starting the game may already have saved something, so the count is compared with this
    // baseline and not with zero.
    size_t saves = game.Events("save").size();
    LevelLoader::Instance()->DecrementLevel();
    // A requested reload would take place in a following frame, so the scene count means something
    // only after stepping.
    game.Step(2);
    EXPECT_EQ(game.Events("scene_load").size(), 1u);
    EXPECT_EQ(game.Events("save").size(), saves);
}

// Stored number 1 selects index 1, the Market entry, whose fog runs from 28 to 66. The expected
// values are read back from the loaded settings, so the catalogue text stays the one place that
// holds them.
TEST(LevelLoaderTest, LevelVisualAppliesTheEntrysFog) {
    TestSupport::TempResources save;
    StoreLevel(save, 1);
    GameHarness game(AtLevel(save));
    game.Step();
    auto& fog = game.App().GetService<RenderSettings>();
    const auto& entry = Orvekin::Settings::LevelsSettings::Instance()->Levels()[1];
    EXPECT_TRUE(fog.fogEnabled);  // the scene's own switch
    EXPECT_FLOAT_EQ(fog.fogStart, entry.FogStart());
    EXPECT_FLOAT_EQ(fog.fogEnd, entry.FogEnd());
    EXPECT_EQ(fog.fogColor, entry.FogColor());
    // The second entry's fog differs from the first's, so the level, not a default, decided it.
    EXPECT_NE(entry.FogColor(), Orvekin::Settings::LevelsSettings::Instance()->Levels()[0].FogColor());
}

}  // namespace

// A level file that parses but cannot be built: its collider's size is not a vector.
const char* kBrokenLevel = R"({"name": "Broken", "components": [{"type": "Engine.BoxCollider", "size": "big"}]})";

// The playable level is index 0, where a fresh save starts, and the broken one is index 1, a
// single increment away. The prefab path has no extension, while the replaced file and the error
// text carry ".json".
GameHarness::Options WithBrokenSecondLevel(const TestSupport::TempResources& save) {
    return {.saveDir = save.Root(),
            .replacedFiles = {{"levels/TestBroken.json", kBrokenLevel},
                              {"Settings/LevelsSettings.json", R"({"type": "Orvekin.Settings.LevelsSettings", "levels": [
                                   {"prefab": "levels/fixtures/Courtyard", "charges": 3}, {"prefab": "levels/TestBroken", "charges": 3}]})"}}};
}

// Both ways of changing level have to try the target before they store its number or give up the
// scene. Otherwise the save would point at a level that cannot start.
TEST(LevelLoaderTest, ChangeToALevelThatCannotBeBuiltKeepsTheSceneAndTheStoredNumber) {
    TestSupport::TempResources save;
    GameHarness game(WithBrokenSecondLevel(save));
    game.Step();
    LevelLoader* loader = LevelLoader::Instance();
    // Taken before the first attempt, so that objects left over from a half-built level show up as
    // a difference after either change.
    const size_t objects = game.App().ObjectCount();
    // The unary plus turns each captureless lambda into a plain function pointer. Without it the
    // two would have different types and could not share one initializer list.
    for (auto change : {+[] { LevelLoader::Instance()->IncrementLevel(true); }, +[] { LevelLoader::Instance()->LoadLevelByIndex(1); }}) {
        try {
            change();
            ADD_FAILURE() << "the broken level went unnoticed";
        } catch (const Error& e) {
            EXPECT_EQ(e.Kind(), ErrorKind::Data);
            EXPECT_NE(std::string(e.what()).find("levels/TestBroken.json"), std::string::npos) << e.what();
        }
        game.Step(2);
        // The same loader object must still be in place; the single scene_load event checked after
        // the loop confirms it from the log.
        EXPECT_EQ(LevelLoader::Instance(), loader) << "the scene was not reloaded";
        EXPECT_NE(game.App().ActiveScene().Find("Courtyard"), nullptr);
        EXPECT_EQ(game.App().ActiveScene().Find("Broken"), nullptr) << "nothing of the check stays";
        EXPECT_EQ(game.App().ObjectCount(), objects);
        EXPECT_EQ(PlayerProgress::LoadValue(SaveKey::Level, int32_t{0}), 0) << "the stored number stays playable";
    }
    EXPECT_EQ(game.Events("scene_load").size(), 1u);
}

// A win stores the next number without building that level, so the error appears only at
// ReloadScene. Unlike the change above, the stored number already names the broken level here, and
// what must survive is the running scene.
TEST(LevelLoaderTest, ReloadIntoAStoredLevelThatCannotBeBuiltKeepsTheScene) {
    TestSupport::TempResources save;
    GameHarness game(WithBrokenSecondLevel(save));
    game.Step();
    LevelLoader::Instance()->IncrementLevel(false);  // a win stores the broken level's number
    // Counted after the win, so that the win's own save is not mistaken for one raised by the
    // reload.
    const size_t saves = game.Events("save").size();
    EXPECT_THROW(LevelLoader::Instance()->ReloadScene(), Error);  // the continue button
    game.Step(2);
    EXPECT_NE(game.App().ActiveScene().Find("Courtyard"), nullptr);
    EXPECT_EQ(game.Events("save").size(), saves) << "the failed reload raised no save signal";
}
