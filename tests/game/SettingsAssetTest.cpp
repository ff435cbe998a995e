// Settings assets the game asks for: a missing or mistyped file is a data error naming the file
// and the expected type wherever it is read; bonus visuals by type.
#include <gtest/gtest.h>

#include "engine/assets/Template.h"
#include "game/settings/BonusSettings.h"
#include "tests/game/GameHarness.h"

using namespace Engine;
using Orvekin::Enums::BonusType;
using Orvekin::Settings::BonusSettings;
using TestSupport::GameHarness;

namespace {

struct BrokenSettingsCase {
    const char* name;
    const char* file;      ///< the settings asset that is broken
    const char* content;   ///< nullptr: the file is deleted
    const char* expected;  ///< the type the game expects there
    const char* reader;    ///< the component whose hook reads it
    const char* problem;   ///< a fragment of the message
};

class BrokenSettingsTest : public ::testing::TestWithParam<BrokenSettingsCase> {};

TEST_P(BrokenSettingsTest, IsADataErrorNamingTheFileAndTheExpectedType) {
    const BrokenSettingsCase& c = GetParam();
    GameHarness::Options options;
    if (c.content) {
        options.replacedFiles[c.file] = c.content;
    } else {
        options.removedFiles.push_back(c.file);
    }
    GameHarness game(options);
    game.Step(2);
    ASSERT_FALSE(game.HookErrors().empty()) << "the broken settings asset went unnoticed";
    const auto& error = game.HookErrors().front();
    EXPECT_EQ(error.kind, ErrorKind::Data) << error.message;
    EXPECT_NE(error.message.find(std::string("\"") + c.file + "\""), std::string::npos) << error.message;
    EXPECT_NE(error.message.find(c.expected), std::string::npos) << error.message;
    EXPECT_NE(error.message.find(c.reader), std::string::npos) << error.message;
    EXPECT_NE(error.message.find(c.problem), std::string::npos) << error.message;
}

constexpr const char* kBonusTable = R"({"type": "Orvekin.Settings.BonusSettings", "bonuses": []})";

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenSettingsTest,
    ::testing::Values(
        BrokenSettingsCase{"GeneralMissing", "Settings/GeneralSettings.json", nullptr, "Orvekin.Settings.GeneralSettings",
                           "Orvekin.Utilities.GameStartPoint", "is missing"},
        BrokenSettingsCase{"GeneralOfAnotherType", "Settings/GeneralSettings.json", kBonusTable,
                           "Orvekin.Settings.GeneralSettings", "Orvekin.Utilities.GameStartPoint",
                           "is of type Orvekin.Settings.BonusSettings"},
        // The round's state machine reads the game settings first: it checks the templates a round needs.
        BrokenSettingsCase{"GameMissing", "Settings/GameSettings.json", nullptr, "Orvekin.Settings.GameSettings",
                           "Orvekin.Gameplay.GameState", "is missing"},
        BrokenSettingsCase{"GameOfAnotherType", "Settings/GameSettings.json", kBonusTable, "Orvekin.Settings.GameSettings",
                           "Orvekin.Gameplay.GameState", "is of type Orvekin.Settings.BonusSettings"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsAssetTest, LevelVisualNamesAMissingCatalogue) {
    // The loader holds its catalogue by a designer reference; the level visual reads it by path.
    GameHarness game({.replacedFiles = {{"Settings/Catalogue.json", TestSupport::SourceResourceText("Settings/LevelsSettings.json")},
                                        {"scenes/Game.json", TestSupport::EditedSourceResource("scenes/Game.json",
                                                                                              "\"Settings/LevelsSettings\"",
                                                                                              "\"Settings/Catalogue\"")}},
                      .removedFiles = {"Settings/LevelsSettings.json"}});
    game.Step();
    // The player aim reads its charges from the catalogue by path too: each reader names the file.
    ASSERT_EQ(game.HookErrors().size(), 2u);
    for (const auto& error : game.HookErrors()) {
        EXPECT_EQ(error.kind, ErrorKind::Data);
        EXPECT_NE(error.message.find("\"Settings/LevelsSettings.json\" is missing"), std::string::npos) << error.message;
    }
    EXPECT_NE(game.HookErrors()[0].message.find("Orvekin.Gameplay.PlayerAim"), std::string::npos) << game.HookErrors()[0].message;
    EXPECT_NE(game.HookErrors()[1].message.find("Orvekin.Misc.LevelVisual"), std::string::npos) << game.HookErrors()[1].message;
}

TEST(SettingsAssetTest, BonusObjectIsTheFirstEntryOfItsType) {
    GameHarness game({.replacedFiles = {
                          {"templates/TestBonusA.json", R"({"name": "A"})"},
                          {"templates/TestBonusB.json", R"({"name": "B"})"},
                          {"Settings/BonusSettings.json", R"({"type": "Orvekin.Settings.BonusSettings", "bonuses": [
                              {"bonusType": "Multiplier", "prefab": "templates/TestBonusA"},
                              {"bonusType": "Multiplier", "prefab": "templates/TestBonusB"}]})"}}});
    BonusSettings* bonuses = BonusSettings::Instance();
    EXPECT_EQ(bonuses->GetBonusObject(BonusType::Multiplier).asset->Path(), "templates/TestBonusA");
    try {
        bonuses->GetBonusObject(BonusType::AdditionalShot);
        ADD_FAILURE() << "a type without an entry must be an error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::NoMatch);
        EXPECT_NE(std::string(e.what()).find("AdditionalShot"), std::string::npos) << e.what();
    }
}

}  // namespace
