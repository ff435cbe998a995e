// The Turrets fixture played by the runner from a fresh save folder with tests/scripts/
// turrets_win.jsonl: the turrets pick the fixture's zombies and shoot them, the flask turns the
// four humans behind the gunner, turrets and gunner shoot the new zombies, the last human's turn
// wins and both turrets break — and none of them fires after the win.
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

std::vector<nlohmann::json> Where(const std::vector<nlohmann::json>& events, const char* kind, const char* field, const nlohmann::json& value) {
    std::vector<nlohmann::json> out;
    for (const auto& e : events)
        if (e["kind"] == kind && e.contains(field) && e[field] == value) out.push_back(e);
    return out;
}

TEST(TurretsRunTest, TurretsShootTheZombiesAndBreakAfterTheWinTheScriptPlays) {
    TestSupport::TempResources dir;
    const fs::path events = dir.Root() / "e.jsonl";
    RunResult r = PlayFixtureScript(dir.Root(), "Turrets", 3, "turrets_win.jsonl", "--quiet --frames 400");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const std::vector<nlohmann::json> all = EventsOf(events);

    const std::vector<nlohmann::json> won = Where(all, "round", "state", "Completed");
    ASSERT_EQ(won.size(), 1u);
    const int winFrame = won[0]["frame"];
    for (const char* turret : {"Turrets/Hazards/TurretWest/Head", "Turrets/Hazards/TurretEast/Head"}) {
        std::vector<std::string> story;
        for (const auto& e : Where(all, "turret", "name", turret)) {
            story.push_back(e["event"]);
            if (e["event"] == "shoot") {
                EXPECT_LT(e["frame"].get<int>(), winFrame) << turret;
            } else if (e["event"] == "broken") {
                EXPECT_EQ(e["frame"], winFrame) << turret;
            }
        }
        ASSERT_GE(story.size(), 3u) << turret;
        EXPECT_EQ(story.front(), "target") << turret;
        EXPECT_NE(std::find(story.begin(), story.end(), "shoot"), story.end()) << turret;
        EXPECT_EQ(story.back(), "broken") << turret;
    }
    const std::vector<nlohmann::json> hits = Where(all, "projectile", "event", "hit");
    ASSERT_GE(hits.size(), 2u);
    for (const auto& hit : hits) {
        const auto deaths = Where(Where(all, "unit", "id", hit["target"]), "unit", "event", "die");
        ASSERT_EQ(deaths.size(), 1u) << hit.dump();
        EXPECT_EQ(deaths[0]["frame"], hit["frame"]) << "the zombie dies as the bolt arrives";
    }
    EXPECT_FALSE(Where(all, "turret", "name", "Turrets/Units/Gunner").empty()) << "the gunner took part";
    EXPECT_TRUE(Where(all, "turret", "name", "Turrets/Units/Gunner").back()["event"] != "broken");
}

}  // namespace
