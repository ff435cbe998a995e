// Attempt counting per level number and the analytics events with their debug echo lines.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include <nlohmann/json.hpp>

#include "game/system/AnalyticsSender.h"
#include "game/system/LevelAttemptCounter.h"
#include "game/system/PlayerProgress.h"
#include "tests/game/GameHarness.h"

using namespace Engine;
using Orvekin::Enums::SaveKey;
using Orvekin::System::AnalyticsSender;
using Orvekin::System::LevelAttemptCounter;
using Orvekin::System::PlayerProgress;
using TestSupport::GameHarness;

namespace {

using Attempts = Engine::IntMap;

TEST(AttemptsTest, EverySceneCountsOneAttemptStoredAtTheNextSave) {
    GameHarness game({});
    game.Step();
    EXPECT_EQ(LevelAttemptCounter::Instance()->GetAttemptForThisLevel(), 1);
    EXPECT_TRUE(PlayerProgress::LoadValue(SaveKey::LevelsAttempts, Attempts{}).empty());  // not saved yet
    // Only the first scene's attempt is in the saved map. The reloaded scene counts its own
    // afterwards, so the counter says 2 while the stored value is still 1.
    game.Reload();  // a restart: the reload raises the save signal first
    game.Step(2);
    EXPECT_EQ(PlayerProgress::LoadValue(SaveKey::LevelsAttempts, Attempts{}), (Attempts{{1, 1}}));
    EXPECT_EQ(LevelAttemptCounter::Instance()->GetAttemptForThisLevel(), 2);
}

TEST(AttemptsTest, LevelNumbersPastTheCatalogueEndKeepTheirOwnKey) {
    TestSupport::TempResources save;
    {
        // The seeding game has its own scope so that it is closed before the next one opens the
        // same save folder.
        GameHarness seed({.saveDir = save.Root()});
        PlayerProgress::SaveValue(SaveKey::Level, int32_t{24});
    }
    GameHarness game({.saveDir = save.Root()});
    game.Step();
    PlayerProgress::SaveProgress();
    // The stored level counts from zero and the attempts are keyed by the level number, so a
    // stored 24 is counted under 25.
    EXPECT_EQ(PlayerProgress::LoadValue(SaveKey::LevelsAttempts, Attempts{}), (Attempts{{25, 1}}));
}

TEST(AttemptsTest, TwoHeadlessLaunchesCountTwoAttempts) {
    TestSupport::TempResources save;
    for (int run = 0; run < 2; ++run) {
        GameHarness game({.saveDir = save.Root()});
        game.Step(3);
        // No save is asked for here: pausing has to write the attempt, or the next launch would
        // not find it.
        game.App().Pause(true);  // a clean exit
    }
    // This game is not stepped, so it adds no attempt of its own and reads just what the two runs
    // left.
    GameHarness check({.saveDir = save.Root()});
    EXPECT_EQ(PlayerProgress::LoadValue(SaveKey::LevelsAttempts, Attempts{}), (Attempts{{1, 2}}));
}

TEST(AttemptsTest, TheLargestStoredLevelCountsAndReportsOnePastIt) {
    TestSupport::TempResources save;
    {
        GameHarness seed({.saveDir = save.Root()});
        // The level number is the stored value plus one: 2147483647 gives 2147483648, which no
        // longer fits 32 bits. The map key, the analytics field and the echo line must all carry
        // it without wrapping to a negative number.
        PlayerProgress::SaveValue(SaveKey::Level, std::numeric_limits<int32_t>::max());
    }
    GameHarness game({.saveDir = save.Root(), .debugMode = true});
    game.Step();
    AnalyticsSender::LevelStart();
    AnalyticsSender::LevelComplete();
    PlayerProgress::SaveProgress();
    EXPECT_EQ(PlayerProgress::LoadValue(SaveKey::LevelsAttempts, Attempts{}), (Attempts{{2147483648LL, 1}}));
    nlohmann::json file = nlohmann::json::parse(std::ifstream(game.SaveDir() / "prefs.json"));
    // JSON object keys are strings, so the number appears as text in the file.
    EXPECT_EQ(file["values"]["Analytics_LevelsAttempts"]["value"], (nlohmann::json{{"2147483648", 1}}));
    auto events = game.Events("analytics");  // the round's own start, game start, then the two calls
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0]["level"], 2147483648LL);
    EXPECT_EQ(events[2]["level"], 2147483648LL);
    EXPECT_EQ(events[3]["level"], 2147483648LL);
    EXPECT_EQ(events[3]["attempt"], 1);
    int echoes = 0;
    // Each comparison adds 0 or 1, so this counts the log lines with exactly this text.
    for (auto& e : game.Events("log")) echoes += e["text"] == "EVENT <b>level_finish</b> level 2147483648 complete attempts 1";
    EXPECT_EQ(echoes, 1);
}

struct EchoCase {
    bool debug;
};

class AnalyticsTest : public ::testing::TestWithParam<EchoCase> {};

TEST_P(AnalyticsTest, SendsLevelEventsAndEchoesThemOnlyInDebugMode) {
    GameHarness game({.debugMode = GetParam().debug});
    game.Step();
    AnalyticsSender::LevelStart();
    AnalyticsSender::LevelComplete();
    AnalyticsSender::LevelFailed();
    // The round's own start reports first, in the first frame; the three calls follow it.
    auto events = game.Events("analytics");
    // Two events from the round's own start and one for each of the three calls above.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0]["event"], "level_start");
    EXPECT_EQ(events[1]["event"], "game_start");
    EXPECT_FALSE(events[1].contains("level"));
    // The whole event is compared, so a field added to or dropped from level_start fails here.
    EXPECT_EQ(events[2], (nlohmann::json{{"frame", 1}, {"kind", "analytics"}, {"event", "level_start"}, {"level", 1},
                                          {"mission_type", "Level"}, {"mission_name", "Level"}}));
    EXPECT_EQ(events[3]["attempt"], 1);
    // A completed level reports its attempt count, but a failed one does not, which the echo lines
    // below repeat.
    EXPECT_FALSE(events[4].contains("attempt"));
    std::vector<std::string> echoes;
    for (auto& e : game.Events("log"))
        if (e["text"].get<std::string>().rfind("EVENT", 0) == 0) echoes.push_back(e["text"]);
    // The first level_start echo comes from the round itself and the second from the direct call.
    // The game_start event leaves no echo, so five events give four lines.
    if (GetParam().debug) {
        EXPECT_EQ(echoes, (std::vector<std::string>{"EVENT <b>level_start</b> level 1", "EVENT <b>level_start</b> level 1",
                                                    "EVENT <b>level_finish</b> level 1 complete attempts 1",
                                                    "EVENT <b>level_finish</b> level 1 failed"}));
    } else {
        EXPECT_TRUE(echoes.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, AnalyticsTest, ::testing::Values(EchoCase{false}, EchoCase{true}));

}  // namespace
