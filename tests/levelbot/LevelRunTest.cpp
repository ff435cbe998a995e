// The bot's games on fixture levels: its throws land the marker on the group it chose, each one
// in the frame after the record it read, and its script replays under the runner to the very
// same events file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "tests/runner/RunnerProcess.h"
#include "tests/support/TempResources.h"
#include "tools/levelbot/LevelRun.h"

namespace {

using namespace LevelBot;
namespace fs = std::filesystem;

RunSetup FixtureSpec(const fs::path& dir, const std::string& levels) {
    RunSetup setup;
    setup.resources = (fs::path(ORVEKIN_SOURCE_DIR) / "resources").string();
    setup.sets = {{"Settings/LevelsSettings", "levels", levels}};
    setup.workDir = dir;
    return setup;
}

TEST(LevelRun, EachThrowActsInTheNextFrameAndLandsTheMarkerOnTheChosenGroup) {
    TestSupport::TempResources dir;
    // Two groups far apart and three charges: the bot throws at least once, maybe twice.
    const RunResult r = PlayLevel(FixtureSpec(dir.Root(), R"([{"prefab":"levels/fixtures/Throw","charges":3}])"));
    ASSERT_EQ(r.outcome, Outcome::Won) << r.error;
    EXPECT_EQ(r.level, "levels/fixtures/Throw");
    EXPECT_EQ(r.charges, 3);
    const auto events = RunnerTest::EventsOf(dir.Root() / "events.jsonl");
    std::vector<nlohmann::json> starts, drops;
    for (const auto& e : events) {
        if (e["kind"] != "aim") continue;
        if (e["event"] == "start") starts.push_back(e);
        if (e["event"] == "drop") drops.push_back(e);
    }
    ASSERT_FALSE(r.taps.empty());
    ASSERT_EQ(drops.size(), r.taps.size());
    EXPECT_EQ(r.used, static_cast<int>(r.taps.size()));
    for (size_t i = 0; i < r.taps.size(); ++i) {
        const Tap& tap = r.taps[i];
        EXPECT_EQ(tap.kind, "throw");
        EXPECT_EQ(starts[i]["frame"].get<uint64_t>(), tap.frame + 1) << "the decision on frame F's record presses at F + 1";
        const auto& p = drops[i]["position"];
        EXPECT_NEAR(p[0].get<float>(), tap.target.x, 0.01f) << "throw " << i;
        EXPECT_NEAR(p[2].get<float>(), tap.target.z, 0.01f) << "throw " << i << ": the offset was taken off the press";
        EXPECT_GE(tap.expected, 3) << "each throw at one of the fixture's groups of three or four";
    }
}

TEST(LevelRun, TheBotsScriptReplaysUnderTheRunnerToTheSameEvents) {
    // Both games in fresh processes (the validator plays each in its own): unit ids are the same
    // across runs of the runner, not across games made one after another in one process.
    TestSupport::TempResources dir;
    const std::string levels = R"([{"prefab":"levels/fixtures/Gates","charges":2}])";
    const fs::path catalogue = dir.Root() / "catalogue.json";
    std::ofstream(catalogue) << R"({"levels": )" << levels << "}\n";
    const RunnerTest::RunResult bot = RunnerTest::RunOrvekin("--catalogue " + RunnerTest::Quote(catalogue.string()) +
                                                                 " --no-singles --work " + RunnerTest::Quote((dir.Root() / "work").string()),
                                                             dir.Root(), ORVEKIN_LEVELBOT);
    ASSERT_EQ(bot.exitCode, 0) << bot.stderrText;
    const fs::path played = dir.Root() / "work" / "par-1";
    const RunResult r = RunResult::FromJson(nlohmann::json::parse(RunnerTest::Slurp(played / "result.json")));
    bool pressed = false;
    for (const Tap& t : r.taps) pressed = pressed || t.kind == "button";
    EXPECT_TRUE(pressed) << "the Gates fixture is won through its button";

    SeedSaveFolder(dir.Root() / "save", 0);
    const fs::path events = dir.Root() / "replay.jsonl";
    const RunnerTest::RunResult replay = RunnerTest::RunOrvekin(
        "--headless --quiet --frames " + std::to_string(r.frames) + " --set " + RunnerTest::Quote("Settings/LevelsSettings:levels=" + levels) +
            " --save-dir " + RunnerTest::Quote((dir.Root() / "save").string()) + " --script " + RunnerTest::Quote((played / "script.jsonl").string()) +
            " --events " + RunnerTest::Quote(events.string()),
        dir.Root());
    ASSERT_EQ(replay.exitCode, 0) << replay.stderrText;
    EXPECT_EQ(RunnerTest::Slurp(events), RunnerTest::Slurp(played / "events.jsonl"));
    EXPECT_EQ(HashFile(events), r.eventsHash);
}

}  // namespace
