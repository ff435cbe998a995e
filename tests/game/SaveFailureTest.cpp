// Saves the device refuses in the middle of play: the win still counts in memory, each failed save
// logs one error naming prefs.json, the game goes on, and the next save that can writes it all.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/gameplay/GameState.h"
#include "game/gameplay/LevelLoader.h"
#include "game/system/PlayerProgress.h"
#include "tests/game/RoundFixtures.h"
#include "tests/support/ReadOnlyFolder.h"

using namespace Engine;
using namespace TestSupport;
using Orvekin::Enums::RoundState;
using Orvekin::Enums::SaveKey;
using Orvekin::Gameplay::GameState;
using Orvekin::Gameplay::LevelLoader;
using Orvekin::System::PlayerProgress;

namespace {

std::string FileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int ErrorsNaming(GameHarness& game, const std::string& fragment) {
    int n = 0;
    for (const auto& e : game.Events("log"))
        n += e["level"] == "error" && e["text"].get<std::string>().find(fragment) != std::string::npos;
    return n;
}

TEST(SaveFailureTest, AWinWhileTheFolderRefusesWritesAdvancesTheLevelAndTheNextSaveWritesIt) {
    GameHarness game(FixtureGame("Crowd"));
    game.Step();
    const std::filesystem::path prefs = game.SaveDir() / "prefs.json";
    const std::string before = FileText(prefs);
    const size_t savesBefore = game.Events("save").size();
    {
        ReadOnlyFolder readOnly(game.SaveDir());
        if (!readOnly.Ok()) GTEST_SKIP() << "this file system lets the test write into any folder";
        TurnEveryHuman();
        game.Step();
        EXPECT_EQ(GameState::Instance()->State(), RoundState::Completed);
        EXPECT_EQ(PlayerProgress::LoadValue(SaveKey::Level, int32_t{0}), 1) << "the win counts in memory";
        EXPECT_EQ(game.Events("save").size(), savesBefore) << "nothing reached the file";
        // The win's three saves (tutorial flag, attempts, level) each logged one error.
        // Appended piece by piece: GCC 12 at -O3 reports a false -Wrestrict overlap on "literal" + a temporary.
        std::string quoted = "\"";
        quoted += prefs.string();
        quoted += '"';
        EXPECT_EQ(ErrorsNaming(game, quoted), 3);
        EXPECT_EQ(FileText(prefs), before) << "the file keeps the old values whole";
        game.Step(30);  // the game goes on
        EXPECT_TRUE(game.HookErrors().empty());
    }
    // The player presses continue: the reload's save writes everything memory kept.
    game.Reload();
    game.Step(2);
    EXPECT_EQ(LevelLoader::Instance()->LevelNumber(), 1);
    nlohmann::json file = nlohmann::json::parse(FileText(prefs));
    EXPECT_EQ(file["values"]["Progression_Level"]["value"], 1);
    EXPECT_EQ(file["values"]["Progression_Tutorial"]["value"], true);
    EXPECT_TRUE(file["values"].contains("Analytics_LevelsAttempts"));
    EXPECT_TRUE(game.HookErrors().empty());
}

}  // namespace
