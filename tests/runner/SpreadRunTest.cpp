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

TEST(SpreadRunTest, OneFlaskOnThePlazaWinsTheLevel) {
    TestSupport::TempResources dir;
    const fs::path events = dir.Root() / "e.jsonl";
    RunResult r = PlayFixtureScript(dir.Root(), "Spread", 1, "spread_one_flask.jsonl", "--frames 1500");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const std::vector<nlohmann::json> all = EventsOf(events);

    // One touch: an aim and a drop, then nothing but the zombies.
    EXPECT_EQ(Where(all, "aim", "event", "start").size(), 1u);
    EXPECT_EQ(Where(all, "aim", "event", "drop").size(), 1u);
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
    EXPECT_EQ(Where(all, "round", "state", "Completed").size(), 1u);
    EXPECT_EQ(Where(all, "analytics", "event", "level_complete").size(), 1u);

    // The spread: targets chosen, every human the burst missed fled and was infected.
    EXPECT_GE(Where(all, "target").size(), caught);
    EXPECT_EQ(Where(all, "infect").size(), humans - caught);
    EXPECT_GE(Where(all, "flee", "event", "start").size(), humans - caught);
    EXPECT_EQ(Where(all, "log", "level", "error").size(), 0u);
}

}  // namespace
