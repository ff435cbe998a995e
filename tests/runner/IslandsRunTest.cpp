// A round lost to zombies that can reach nobody, played by the runner from a fresh save folder: on
// the Islands fixture (humans in a walled yard no path enters, and a square of four) with a 3 s
// lifespan, tests/scripts/islands_lose.jsonl spends the one charge on the square; the four zombies
// stand confused, die of age together, and the last death loses the round.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/runner/RunnerProcess.h"
#include "tests/support/TempResources.h"

namespace fs = std::filesystem;

namespace {

using namespace RunnerTest;

TEST(IslandsRunTest, SpendingTheLastChargeOnZombiesThatReachNobodyLosesTheRound) {
    TestSupport::TempResources dir;
    const fs::path events = dir.Root() / "e.jsonl";
    RunResult r = PlayFixtureScript(dir.Root(), "Islands", 1, "islands_lose.jsonl",
                                    R"(--frames 400 --set 'Settings/GameSettings:zombieSettings={"lifespan":3}')");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const std::vector<nlohmann::json> all = EventsOf(events);

    // The story in order, the zombies' states and the round's end with its analytics.
    std::vector<std::string> story;
    int burst = -1, confused = -1, failed = -1;
    for (const auto& e : all) {
        const std::string kind = e["kind"];
        if (kind == "flask" && e["event"] == "burst") {
            story.push_back("burst " + std::to_string(e["caught"].get<int>()));
            burst = e["frame"];
        } else if (kind == "zombie") {
            story.push_back("zombie " + e["state"].get<std::string>());
            if (e["state"] == "confused" && confused < 0) confused = e["frame"];
        } else if (kind == "round" && e["state"] != "InProgress") {
            story.push_back("round " + e["state"].get<std::string>());
            failed = e["frame"];
        } else if (kind == "analytics" && (e["event"] == "level_fail" || e["event"] == "level_complete")) {
            story.push_back("analytics " + e["event"].get<std::string>());
        } else if (kind == "target" || kind == "infect") {
            story.push_back(kind);
        }
    }
    const std::vector<std::string> expected = {"burst 4",         "zombie confused", "zombie confused", "zombie confused", "zombie confused",
                                               "zombie dead",     "zombie dead",     "zombie dead",     "zombie dead",     "round Failed",
                                               "analytics level_fail"};
    EXPECT_EQ(story, expected);
    EXPECT_EQ(confused, burst + 1) << "confused in their first frame";
    EXPECT_NEAR((failed - confused) / 60.0, 3.0, 2.0 / 60) << "lost when the 3 s lifespans ran out";
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const nlohmann::json& e) { return e["kind"] == "save" && e["key"] == "Progression_Level" && e["frame"] > 0; }),
              0)
        << "a loss does not advance the level";
}

}  // namespace
