// The infection spreading by itself, played by the runner from a fresh save folder: on the Spread
// fixture (a plaza crowd and wandering humans in two rooms behind a long wall, one charge)
// tests/scripts/spread_one_flask.jsonl drops the level's one flask on the plaza and never touches
// the screen again; the zombies choose targets, the humans flee, every one is infected and the
// round is won.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/runner/RunnerProcess.h"
#include "tests/support/TempResources.h"

namespace fs = std::filesystem;

namespace {

using namespace RunnerTest;

size_t Count(const std::vector<nlohmann::json>& events, const char* kind, const char* field = nullptr, const nlohmann::json& value = nullptr) {
    size_t n = 0;
    for (const auto& e : events) n += e["kind"] == kind && (!field || (e.contains(field) && e[field] == value));
    return n;
}

TEST(SpreadRunTest, OneFlaskOnThePlazaWinsTheLevel) {
    TestSupport::TempResources dir;
    const fs::path events = dir.Root() / "e.jsonl";
    const fs::path script = fs::path(ORVEKIN_SOURCE_DIR) / "tests" / "scripts" / "spread_one_flask.jsonl";
    RunResult r = RunOrvekin(std::string("--headless --frames 1500 --set ") +
                                 R"('Settings/LevelsSettings:levels=[{"prefab":"levels/fixtures/Spread","charges":1}]')" + " --script " +
                                 Quote(script.string()) + " --events " + Quote(events.string()) + " --save-dir " +
                                 Quote((dir.Root() / "save").string()),
                             dir.Root());
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const std::vector<nlohmann::json> all = EventsOf(events);

    // One touch: an aim and a drop, then nothing but the zombies.
    EXPECT_EQ(Count(all, "aim", "event", "start"), 1u);
    EXPECT_EQ(Count(all, "aim", "event", "drop"), 1u);
    size_t humans = 0, caught = 0;
    int completed = -1, lastAim = -1;
    for (const auto& e : all) {
        if (e["kind"] == "unit" && e["event"] == "spawn" && e["unit"] == "human") ++humans;
        if (e["kind"] == "flask" && e["event"] == "burst") caught += e["caught"].get<size_t>();
        if (e["kind"] == "aim") lastAim = e["frame"];
        if (e["kind"] == "round" && e["state"] == "Completed") completed = e["frame"];
    }
    ASSERT_EQ(humans, 13u);
    EXPECT_GE(caught, 3u);
    EXPECT_LT(caught, humans) << "the burst leaves the rooms to the zombies";
    ASSERT_GT(completed, lastAim) << "the round was not won";
    EXPECT_EQ(Count(all, "round", "state", "Completed"), 1u);
    EXPECT_EQ(Count(all, "analytics", "event", "level_complete"), 1u);

    // The spread: targets chosen, every human the burst missed fled and was infected.
    EXPECT_GE(Count(all, "target"), caught);
    EXPECT_EQ(Count(all, "infect"), humans - caught);
    EXPECT_GE(Count(all, "flee", "event", "start"), humans - caught);
    EXPECT_EQ(Count(all, "log", "level", "error"), 0u);
}

}  // namespace
