// A level played by scripted taps alone: the scripts under tests/scripts on the Throw fixture win,
// miss and cancel as a player's fingers would, and a flask template without its burst effect
// stops the run with exit code 3 and one line naming it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/runner/RunnerProcess.h"
#include "tests/support/TempResources.h"

namespace fs = std::filesystem;

namespace {

using namespace RunnerTest;

/// Runs a script of tests/scripts on the Throw fixture with a fresh save folder (on an iPhone,
/// where haptics play); the events it wrote.
std::vector<nlohmann::json> PlayScript(const char* script, const TestSupport::TempResources& dir, const std::string& extra = "") {
    // `extra` is joined straight onto "iphone", so a caller's flags must begin with a space, as in
    // " --observe 15".
    RunResult r = PlayFixtureScript(dir.Root(), "Throw", 3, script, "--frames 900 --platform iphone" + extra);
    // EXPECT rather than ASSERT, because a gtest ASSERT can only be used in a function returning
    // void; after a bad exit the events are still read and returned.
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    return EventsOf(dir.Root() / "e.jsonl");
}

TEST(ThrowRunTest, TheWinScriptWinsTheLevelByTapsAlone) {
    TestSupport::TempResources dir;
    const auto events = PlayScript("throw_win.jsonl", dir);
    EXPECT_EQ(Where(events, "aim", "event", "start").size(), 2u);
    EXPECT_EQ(Where(events, "aim", "event", "drop").size(), 2u);
    const auto bursts = Where(events, "flask", "event", "burst");
    ASSERT_EQ(bursts.size(), 2u);
    // Sums what both bursts caught. The sum must equal the number of humans spawned, so with seven
    // humans the two throws together account for all seven.
    int caught = 0;
    for (const auto& b : bursts) {
        EXPECT_EQ(b["miss"], false);
        caught += b["caught"].get<int>();
    }
    size_t humans = 0;
    // The comparison adds 1 for a human and 0 for any other unit.
    for (const auto& spawn : Where(events, "unit", "event", "spawn")) humans += spawn["unit"] == "human";
    EXPECT_EQ(humans, 7u);
    EXPECT_EQ(static_cast<size_t>(caught), humans);
    EXPECT_EQ(Where(events, "unit", "event", "turn").size(), humans);
    // One "on" event per human: an outline that went off and on again while the aim moved would
    // raise the count above seven and fail here.
    EXPECT_EQ(Where(events, "outline", "on", true).size(), humans) << "each was outlined before the drop that turned it";
    EXPECT_EQ(Where(events, "round", "state", "Completed").size(), 1u);
    const auto completes = Where(events, "analytics", "event", "level_complete");
    ASSERT_EQ(completes.size(), 1u);
    EXPECT_EQ(completes[0]["level"], 1);
    EXPECT_EQ(completes[0]["attempt"], 1);
    EXPECT_EQ(Where(events, "popup", "name", "perfect").size(), 2u);
}

TEST(ThrowRunTest, TheMissScriptDropsOnEmptyGroundAndGetsTheChargeBack) {
    TestSupport::TempResources dir;
    const auto events = PlayScript("throw_miss.jsonl", dir);
    const auto bursts = Where(events, "flask", "event", "burst");
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts[0]["miss"], true);
    EXPECT_EQ(Where(events, "popup", "name", "miss").size(), 1u);
    std::vector<int> counts;
    for (const auto& e : Where(events, "charges")) counts.push_back(e["count"]);
    // The whole history in order: 3 at the start, 2 once the drop spends a charge, and 3 again
    // when the miss returns it. Checking only the last value would also pass if no charge had ever
    // been spent.
    EXPECT_EQ(counts, (std::vector<int>{3, 2, 3}));
    EXPECT_EQ(Where(events, "haptic", "pattern", "failure").size(), 1u);
    EXPECT_EQ(Where(events, "log", "text", "Play ProjectileImpact").size(), 1u);
    // Nobody turns, so the miss is a real one and not just a burst flagged that way.
    EXPECT_EQ(Where(events, "unit", "event", "turn").size(), 0u);
}

TEST(ThrowRunTest, TheOffScriptReleasesOffTheFloorAndSpendsNothing) {
    TestSupport::TempResources dir;
    const auto events = PlayScript("throw_off.jsonl", dir, " --observe 15");
    EXPECT_EQ(Where(events, "aim", "event", "cancel").size(), 1u);
    EXPECT_EQ(Where(events, "aim", "event", "drop").size(), 0u);
    // The throw_miss script writes three of these events for a spent and returned charge; a single
    // one here shows the charge was not taken at all, rather than taken and given back.
    EXPECT_EQ(Where(events, "charges").size(), 1u) << "only the level's count at the start";
    EXPECT_EQ(Where(events, "flask").size(), 0u);
    // The snapshot at frame 15, while the finger is held: aiming, with a marker pushed ahead.
    const auto worlds = Where(events, "world", "frame", 15);
    // Stops the test before `worlds[0]` would read an empty vector.
    ASSERT_EQ(worlds.size(), 1u);
    const auto& world = worlds[0];
    EXPECT_EQ(world["aiming"], true);
    ASSERT_TRUE(world["marker"].is_array());
    // Index 1 is the height and index 2 the depth, so the marker is pushed along the ground and
    // not lifted off it.
    EXPECT_EQ(world["aim_offset"][1], 0.0);
    EXPECT_GT(world["aim_offset"][2].get<double>(), 1.0) << "ahead of the finger, up the screen";
    EXPECT_EQ(world["camera"]["position"], (nlohmann::json{0.0, 22.0, -23.0}));
    EXPECT_TRUE(world["units"][0].contains("outlined"));
    // By frame 45 the finger has been released. The marker, an array of coordinates while aiming,
    // must now be null.
    const auto later = Where(events, "world", "frame", 45);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0]["aiming"], false);
    EXPECT_TRUE(later[0]["marker"].is_null()) << "popped out and gone";
}

TEST(ThrowRunTest, AFlaskTemplateWithoutItsBurstEffectExitsThreeNamingItAndTheField) {
    TestSupport::TempResources dir;
    // Works on a full copy of the resources, so the source tree stays untouched and the flask
    // template is the only thing that differs from a normal run.
    fs::copy(fs::path(ORVEKIN_SOURCE_DIR) / "resources", dir.Root() / "resources", fs::copy_options::recursive);
    const fs::path flask = dir.Root() / "resources" / "templates" / "aim" / "Flask.json";
    std::string text = Slurp(flask);
    const size_t at = text.find("\"fx\": \"Burst\"");
    // Without this check a reformatted template would make `replace` throw on `npos` instead of
    // failing with a clear assertion.
    ASSERT_NE(at, std::string::npos);
    // 13 is the length of the text searched for: 4 for the quoted key, 2 for the colon and space,
    // 7 for the quoted value. The field stays present with a null value, so the file is still
    // valid JSON.
    dir.Write("resources/templates/aim/Flask.json", text.replace(at, 13, "\"fx\": null"));
    RunResult r = RunOrvekin("--headless --frames 5 --quiet --resources " + Quote((dir.Root() / "resources").string()) + " --save-dir " +
                                 Quote((dir.Root() / "save").string()),
                             dir.Root());
    EXPECT_EQ(r.exitCode, 3);
    const std::vector<std::string> lines = Lines(r.stderrText);
    // Exactly one line, so the two checks below find the file and the field in the same message.
    ASSERT_EQ(lines.size(), 1u) << r.stderrText;
    EXPECT_NE(lines[0].find("templates/aim/Flask.json"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("field 'fx'"), std::string::npos) << lines[0];
}

}  // namespace
