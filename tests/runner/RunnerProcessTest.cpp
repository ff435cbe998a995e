// The `orvekin` binary end to end: exit codes, the events file, determinism, save folder writes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/runner/RunnerProcess.h"
#include "tests/support/TempResources.h"

namespace fs = std::filesystem;

namespace {

using namespace RunnerTest;

// The lines of standard error that are not warnings (the run's warnings come before its failure).
std::vector<std::string> LinesBesidesWarnings(const std::string& text) {
    std::vector<std::string> lines = Lines(text);
    // Only lines that start with the warning prefix go; error lines stay, with or without "error:
    // " after the program's name.
    std::erase_if(lines, [](const std::string& l) { return l.rfind("orvekin: warning: ", 0) == 0; });
    return lines;
}

TEST(RunnerProcessTest, HeadlessRunWritesTheEventsFileAndExitsZero) {
    TestSupport::TempResources dir;
    fs::path events = dir.Root() / "f.jsonl";
    RunResult r = RunOrvekin("--headless --scene Game --frames 60 --events " + Quote(events.string()) + " --save-dir " +
                          Quote((dir.Root() / "save").string()),
                      dir.Root());
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    std::string text = Slurp(events);
    // Compared as raw text, so it also fixes the key order, the lack of spaces and that the file
    // records the scene load at frame 0.
    EXPECT_NE(text.find(R"({"frame":0,"kind":"scene_load")"), std::string::npos);
    EXPECT_NE(text.find(R"("kind":"level_load")"), std::string::npos);
    // Everything the run wrote is in the save folder it was given.
    EXPECT_TRUE(fs::exists(dir.Root() / "save" / "prefs.json"));
}

TEST(RunnerProcessTest, UnknownSceneNamesTheFlagAndListsEveryScene) {
    TestSupport::TempResources dir;
    RunResult r = RunOrvekin("--headless --scene Nope --save-dir " + Quote((dir.Root() / "save").string()), dir.Root());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_FALSE(fs::exists(dir.Root() / "save")) << "refused before the game wrote anything";
    std::ifstream buildList(fs::path(ORVEKIN_SOURCE_DIR) / "resources" / "scenes" / "build.json");
    // The expected list is built from the same build.json in the source tree, so adding a scene
    // needs no change here.
    const nlohmann::json build = nlohmann::json::parse(buildList);
    std::string names;
    for (const auto& name : build.at("scenes")) {
        // Puts the separator before each name but the first: scenes A and B give "A, B", in the
        // file's order.
        if (!names.empty()) names += ", ";
        names += name.get<std::string>();
    }
    EXPECT_NE(r.stderrText.find("--scene expects a scene of scenes/build.json (" + names + "), got 'Nope'"), std::string::npos)
        << r.stderrText;
}

TEST(RunnerProcessTest, AnOutputFileThatCanNotBeWrittenFailsBeforeTheFirstFrame) {
    for (const char* flag : {"--events", "--stats", "--screenshot"}) {
        // A fresh folder for each flag, so a prefs.json left by one pass can not be blamed on the
        // next.
        TestSupport::TempResources dir;
        fs::path save = dir.Root() / "save";
        // A million frames would take minutes: only a check at the start returns at once.
        RunResult r = RunOrvekin(std::string("--headless --frames 1000000 ") + flag + " " + Quote((dir.Root() / "gone" / "out").string()) +
                                     " --save-dir " + Quote(save.string()),
                                 dir.Root());
        EXPECT_EQ(r.exitCode, 2) << flag;
        // The text must open with this message, so no warning may come before it.
        EXPECT_EQ(r.stderrText.rfind(std::string("orvekin: ") + flag + " can not write", 0), 0u) << r.stderrText;
        EXPECT_FALSE(fs::exists(save / "prefs.json")) << flag << ": the game started before the check";
    }
}

// A catalogue of one fixture level whose Level component holds a value of the wrong type, so the
// first scene's build fails whatever the shipped catalogue holds.
void WriteBrokenFirstLevel(TestSupport::TempResources& res) {
    res.Write("Settings/LevelsSettings.json", R"({"type": "Orvekin.Settings.LevelsSettings", "startCycleWithLevel": 1,
        "levels": [{"prefab": "levels/fixtures/Courtyard", "charges": 3}]})");
    // The file is valid JSON and only the type of `timeBurst` is wrong, a string. The failure thus
    // comes from reading the field, and the error can name both file and field.
    res.Write("levels/fixtures/Courtyard.json",
              R"({"name": "Courtyard", "components": [{"type": "Orvekin.Gameplay.Level", "timeBurst": "yes"}]})");
}

TEST(RunnerProcessTest, BrokenDataFileExitsThreeNamingTheFile) {
    TestSupport::TempResources res;
    // Copied straight into the root, so the relative paths in `WriteBrokenFirstLevel` land on the
    // copied files. The copy must come first, or it would meet files that are already there.
    fs::copy(fs::path(ORVEKIN_SOURCE_DIR) / "resources", res.Root(), fs::copy_options::recursive);
    WriteBrokenFirstLevel(res);
    RunResult r = RunOrvekin("--headless --frames 5 --resources " + Quote(res.Root().string()) + " --save-dir " +
                          Quote((res.Root() / "save").string()),
                      res.Root());
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.stderrText.find("levels/fixtures/Courtyard.json"), std::string::npos) << r.stderrText;
    EXPECT_NE(r.stderrText.find("timeBurst"), std::string::npos) << r.stderrText;
}

// One broken settings file: `content` replaces `file`, or deletes it when null, and `fragment` is
// what the error must say besides the file's name.
struct BrokenSettingsRun {
    const char* file;
    const char* content;  // nullptr: the file is deleted from the copy
    const char* fragment;
};

class BrokenSettingsRunTest : public ::testing::TestWithParam<BrokenSettingsRun> {};

TEST_P(BrokenSettingsRunTest, ExitsThreeWithOneLineNamingTheFile) {
    const BrokenSettingsRun& c = GetParam();
    TestSupport::TempResources res;
    // The copy sits one level down, in "resources", which keeps the save folder and stderr.txt out
    // of the resource tree. Paths written or removed below need that prefix.
    fs::copy(fs::path(ORVEKIN_SOURCE_DIR) / "resources", res.Root() / "resources", fs::copy_options::recursive);
    if (c.content) {
        res.Write(std::string("resources/") + c.file, c.content);
    } else {
        fs::remove(res.Root() / "resources" / c.file);
    }
    RunResult r = RunOrvekin("--headless --frames 5 --resources " + Quote((res.Root() / "resources").string()) + " --save-dir " +
                                 Quote((res.Root() / "save").string()),
                             res.Root());
    EXPECT_EQ(r.exitCode, 3) << r.stderrText;
    // The name is looked for between double quotes, so a longer path that merely ends in it does
    // not count.
    EXPECT_NE(r.stderrText.find(std::string("\"") + c.file + "\""), std::string::npos) << r.stderrText;
    EXPECT_NE(r.stderrText.find(c.fragment), std::string::npos) << r.stderrText;
    EXPECT_EQ(LinesBesidesWarnings(r.stderrText).size(), 1u) << r.stderrText;
}

// The first two rows delete a file, and the error must name the type that was wanted. The third
// leaves valid JSON of another settings type in its place, so the type check has to catch it
// rather than the parser.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenSettingsRunTest,
    ::testing::Values(BrokenSettingsRun{"Settings/GeneralSettings.json", nullptr, "Orvekin.Settings.GeneralSettings"},
                      BrokenSettingsRun{"Settings/GameSettings.json", nullptr, "Orvekin.Settings.GameSettings"},
                      BrokenSettingsRun{"Settings/GeneralSettings.json",
                                        R"({"type": "Orvekin.Settings.BonusSettings", "bonuses": []})",
                                        "type Orvekin.Settings.GeneralSettings is expected"}));

// A published build's SDK secrets, read from build-config.json beside the binary or in the
// working folder; logs and events show them masked.
const std::string kToken = "a1b2c3d4e5f6";
// Comes to 4 + 40 + 40 + 2 = 86 characters. The first four differ from the rest, so the masked
// form, which keeps just those, can be told from the whole key.
const std::string kKey = "Ab-_" + std::string(40, 'x') + std::string(40, '7') + "Zz";

/// The `sdk` events of a run, by sdk name.
std::map<std::string, nlohmann::json> SdkEvents(const fs::path& events) {
    std::map<std::string, nlohmann::json> out;
    std::ifstream in(events);
    for (std::string line; std::getline(in, line);) {
        auto e = nlohmann::json::parse(line);
        // A later event of the same sdk replaces the earlier one, so the map holds the last step
        // each sdk reported.
        if (e["kind"] == "sdk") out[e["sdk"]] = e;
    }
    return out;
}

// Shows that the two files are merged field by field. The binary's folder gives a token and a key,
// the working folder only a key: the token must survive and the key must be replaced.
TEST(RunnerProcessTest, BuildConfigIsReadBesideTheBinaryAndInTheWorkingFolder) {
    TestSupport::TempResources dir;
    fs::path binDir = dir.Root() / "bin";
    fs::path work = dir.Root() / "work";
    fs::create_directories(binDir);
    fs::create_directories(work);
    std::error_code ec;
    // A hard link works only within one file system. The `ec` overload reports a failure instead
    // of throwing, and the next line then makes a full copy.
    fs::create_hard_link(ORVEKIN_BINARY, binDir / "orvekin", ec);  // the binary finds its folder from its own path
    if (ec) fs::copy_file(ORVEKIN_BINARY, binDir / "orvekin");
    // The key given here is a poor one, so the start of ad mediation checked below depends on the
    // working folder's key taking its place.
    dir.Write("bin/build-config.json", R"({"attributionAppToken": ")" + kToken + R"(", "adSdkKey": "too-short"})");
    dir.Write("work/build-config.json", R"({"adSdkKey": ")" + kKey + "\"}");

    fs::path events = dir.Root() / "e.jsonl";
    // Starts the linked binary instead of the default one, from `work`, so the two
    // build-config.json files lie in different folders.
    RunResult r = RunOrvekin("--headless --frames 3 --resources " + Quote((fs::path(ORVEKIN_SOURCE_DIR) / "resources").string()) +
                                 " --events " + Quote(events.string()) + " --save-dir " + Quote((dir.Root() / "save").string()),
                             work, binDir / "orvekin");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    auto sdks = SdkEvents(events);
    // `operator[]` adds a null entry for an sdk without an event, so a missing event shows as a
    // failed comparison and not as an exception.
    EXPECT_EQ(sdks["attribution"]["step"], "start") << "the token came from beside the binary";
    EXPECT_EQ(sdks["attribution"]["config"]["app_token"], "a1b2…");
    EXPECT_EQ(sdks["ad_mediation"]["step"], "start") << "the working folder's key replaced the binary folder's";
    EXPECT_EQ(sdks["ad_mediation"]["config"]["sdk_key"], "Ab-_…");
    // The events and standard error are joined so that one search covers both places where a
    // secret could appear.
    const std::string all = Slurp(events) + r.stderrText;
    EXPECT_EQ(all.find(kToken), std::string::npos) << "a secret shown whole";
    EXPECT_EQ(all.find(kKey), std::string::npos) << "a secret shown whole";
    // The escaped backslash and quote match how a quoted path looks inside a JSON string, so this
    // finds the message in the events file and not as plain text.
    EXPECT_NE(all.find("Build settings read from \\\"" + (work / "build-config.json").string()), std::string::npos);
}

TEST(RunnerProcessTest, BadBuildConfigInTheWorkingFolderExitsThreeNamingIt) {
    TestSupport::TempResources dir;
    // A number where a string belongs: the JSON parses, and the error can name the field.
    dir.Write("build-config.json", R"({"attributionAppToken": 12})");
    RunResult r = RunOrvekin("--headless --frames 3 --save-dir " + Quote((dir.Root() / "save").string()), dir.Root());
    EXPECT_EQ(r.exitCode, 3) << r.stderrText;
    EXPECT_NE(r.stderrText.find((dir.Root() / "build-config.json").string()), std::string::npos) << r.stderrText;
    EXPECT_NE(r.stderrText.find("\"attributionAppToken\""), std::string::npos) << r.stderrText;
    // Counts line ends in the whole text, so not even a warning is allowed beside the error.
    EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1) << r.stderrText;
}

TEST(RunnerProcessTest, ADataErrorIsOneLineOnStandardErrorQuietOrNot) {
    TestSupport::TempResources res;
    fs::copy(fs::path(ORVEKIN_SOURCE_DIR) / "resources", res.Root(), fs::copy_options::recursive);
    WriteBrokenFirstLevel(res);
    // Both passes use the same broken resources, so `--quiet` is the only flag that differs.
    for (bool quiet : {false, true}) {
        RunResult r = RunOrvekin(std::string("--headless --frames 5 ") + (quiet ? "--quiet " : "") + "--resources " +
                                     Quote(res.Root().string()) + " --save-dir " + Quote((res.Root() / "save").string()),
                                 res.Root());
        EXPECT_EQ(r.exitCode, 3);
        std::vector<std::string> lines = Lines(r.stderrText);
        // Must stop on failure, as `lines[0]` is read next.
        ASSERT_EQ(lines.size(), 1u) << r.stderrText;
        // `--quiet` changes only the start of the line: "orvekin: error: OnCreate" becomes
        // "orvekin: OnCreate". The error itself is still printed.
        EXPECT_EQ(lines[0].rfind(quiet ? "orvekin: OnCreate" : "orvekin: error: OnCreate", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find("levels/fixtures/Courtyard.json"), std::string::npos) << lines[0];
    }
}

TEST(RunnerProcessTest, ErrorsThatDoNotStopTheRunAreRunnerLinesUnlessQuiet) {
    // Two obstacles without a usable root: each is an error the game logs and plays past.
    TestSupport::TempResources res;
    for (bool quiet : {false, true}) {
        RunResult r = RunOrvekin(std::string("--headless --frames 5 ") + (quiet ? "--quiet " : "") +
                                     R"(--set 'Settings/LevelsSettings:levels=[{"prefab":"levels/fixtures/BadObstacles","charges":3}]')" +
                                     " --save-dir " + Quote((res.Root() / "save").string()),
                                 res.Root());
        EXPECT_EQ(r.exitCode, 0) << r.stderrText;
        // With `--quiet` the same errors leave standard error empty, so there are no lines left to
        // check in this pass.
        if (quiet) {
            EXPECT_EQ(r.stderrText, "");
            continue;
        }
        std::vector<std::string> lines = Lines(r.stderrText);
        // Each message must stand on exactly one error line; a repeat fails as well as a missing
        // one.
        for (const char* message : {"Assign root for obstacle NoRoot", "Root of obstacle SelfRoot cannot be the main"})
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [&](const std::string& l) { return l.rfind("orvekin: error: ", 0) == 0 && l.find(message) != std::string::npos; }),
                      1)
                << r.stderrText;
        // Nothing else may be printed: each remaining line has to be a warning or an error with
        // the program's prefix.
        for (const std::string& line : lines)
            EXPECT_TRUE(line.rfind("orvekin: warning: ", 0) == 0 || line.rfind("orvekin: error: ", 0) == 0) << line;
    }
}

TEST(RunnerProcessTest, AWindowedRunPrintsOnlyItsOwnLines) {
    // Without a sound card the audio library would print a dozen lines of its own here.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (CI starts Xvfb)";
    TestSupport::TempResources dir;
    // No `--headless` here, so this run opens a real window and needs the display checked above.
    RunResult r = RunOrvekin("--frames 20 --save-dir " + Quote(dir.Root().string()), dir.Root());
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    // Any line is allowed as long as it starts with the program's name; output from a library
    // would lack it.
    for (const std::string& line : Lines(r.stderrText)) EXPECT_EQ(line.rfind("orvekin: ", 0), 0u) << line;
}

TEST(RunnerProcessTest, StatsFileHasEveryFigure) {
    TestSupport::TempResources dir;
    fs::path stats = dir.Root() / "stats.json";
    RunResult r = RunOrvekin("--headless --quiet --frames 30 --stats " + Quote(stats.string()) + " --save-dir " +
                                 Quote((dir.Root() / "save").string()),
                             dir.Root());
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    std::ifstream in(stats);
    nlohmann::json j = nlohmann::json::parse(in);
    EXPECT_EQ(j.at("frames"), 30);
    EXPECT_GT(j.at("frame_ms_mean").get<double>(), 0);
    // Rank 29 of 30 is the slowest frame, so never below the mean (but for the histogram's 0.5 %).
    EXPECT_GE(j.at("frame_ms_p99").get<double>(), j.at("frame_ms_mean").get<double>() * 0.995);
    // Only the presence of these figures is checked, since their values depend on the machine and
    // the scene.
    for (const char* key : {"draw_calls", "triangles", "peak_rss_mb"}) EXPECT_TRUE(j.contains(key)) << key;
}

TEST(RunnerProcessTest, SameFlagsSeedAndScriptGiveTheSameEventsFile) {
    TestSupport::TempResources dir;
    // The raw string keeps its line breaks, which gives the script one JSON object a line.
    dir.Write("tap.jsonl", R"({"frame":10,"type":"down","x":540,"y":900}
{"frame":12,"type":"move","x":560,"y":950}
{"frame":14,"type":"up","x":560,"y":950}
)");
    std::string outputs[2];
    // Each run gets its own save folder. With a shared one the second run would start from the
    // prefs the first had saved, and the files could differ for that reason alone.
    for (int i = 0; i < 2; ++i) {
        fs::path events = dir.Root() / ("run" + std::to_string(i) + ".jsonl");
        RunResult r = RunOrvekin("--headless --frames 120 --seed 7 --observe 30 --script " + Quote((dir.Root() / "tap.jsonl").string()) +
                              " --events " + Quote(events.string()) + " --save-dir " +
                              Quote((dir.Root() / ("save" + std::to_string(i))).string()),
                          dir.Root());
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        outputs[i] = Slurp(events);
    }
    // Two empty files would compare equal, so one is checked for content first.
    EXPECT_FALSE(outputs[0].empty());
    EXPECT_EQ(outputs[0], outputs[1]);
}

// One step length and the number of quality drops expected over the 400 frames.
struct WatchdogRun {
    const char* name;
    const char* dt;  // nullptr: the default step
    size_t drops;
};

class RunnerWatchdogTest : public ::testing::TestWithParam<WatchdogRun> {};

// 400 frames of 0.05 s are 20 s of a slow device; at the default step the game is fast after its warm-up.
TEST_P(RunnerWatchdogTest, TheGameSceneDropsTheQualityOnlyWhenTheFramesAreSlow) {
    TestSupport::TempResources dir;
    fs::path events = dir.Root() / "e.jsonl";
    // A null `dt` must be tested first, because a `std::string` can not be built from a null
    // pointer. The empty text then leaves the flag out altogether.
    std::string dt = GetParam().dt ? std::string(" --dt ") + GetParam().dt : std::string();
    RunResult r = RunOrvekin("--headless --frames 400" + dt + " --events " + Quote(events.string()) + " --save-dir " +
                                 Quote((dir.Root() / "save").string()),
                             dir.Root());
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    std::vector<nlohmann::json> drops;
    std::ifstream in(events);
    for (std::string line; std::getline(in, line);)
        if (auto e = nlohmann::json::parse(line); e["kind"] == "quality") drops.push_back(e);
    // The exact count matters: the slow run must drop once and not again in its 20 seconds, and
    // the default run not at all.
    ASSERT_EQ(drops.size(), GetParam().drops);
    for (const nlohmann::json& drop : drops) EXPECT_EQ(drop["level"], 0);
}

// The last argument names each case after its `name`, so test names end in /SlowDevice and
// /DefaultStep instead of /0 and /1. GoogleTest allows only letters, digits and underscores there,
// and no duplicates.
INSTANTIATE_TEST_SUITE_P(Steps, RunnerWatchdogTest,
                         ::testing::Values(WatchdogRun{"SlowDevice", "0.05", 1}, WatchdogRun{"DefaultStep", nullptr, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a round on a fixture level

const char* kCrowdCatalogue = R"('Settings/LevelsSettings:levels=[{"prefab":"levels/fixtures/Crowd","charges":3}]')";

// Boils the events file down to a short list of steps and compares it whole, so a step that is
// missing, repeated or out of place fails. The unit ids are gathered on the way and compared with
// the first world event.
TEST(RunnerRoundTest, ACrowdRoundStartsWithItsSpawnsAndChargesAndTheWorldListsTheSameUnits) {
    TestSupport::TempResources dir;
    fs::path events = dir.Root() / "e.jsonl";
    RunResult r = RunOrvekin(std::string("--headless --frames 30 --observe 10 --set ") + kCrowdCatalogue + " --events " +
                                 Quote(events.string()) + " --save-dir " + Quote((dir.Root() / "save").string()),
                             dir.Root());
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    std::vector<std::string> order;
    std::vector<std::string> spawned;
    nlohmann::json world;
    for (const nlohmann::json& e : EventsOf(events)) {
        const std::string kind = e["kind"];
        if (kind == "level_load") {
            EXPECT_EQ(e["frame"], 0);
            order.push_back(kind);
        } else if (kind == "round" || kind == "charges") {
            // Gives texts such as "round:InProgress" and "charges:3". The count is a number, so it
            // is dumped as JSON, while the state is read as a string and carries no quotes.
            order.push_back(kind + ":" + (kind == "round" ? e["state"].get<std::string>() : e["count"].dump()));
        } else if (kind == "unit" && e["event"] == "spawn") {
            // A run of spawns becomes one entry: 12 spawns in a row add "spawns" once. If another
            // recorded step came between them a second entry would appear and the comparison would
            // fail. `empty()` has to be tested before `back()`.
            if (order.empty() || order.back() != "spawns") order.push_back("spawns");
            spawned.push_back(e["id"]);
        } else if (kind == "world" && world.is_null()) {
            // Only the first world event is kept, since `world` is no longer null afterwards.
            world = e;
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"level_load", "round:InProgress", "spawns", "charges:3"}));
    EXPECT_EQ(spawned.size(), 12u);
    ASSERT_FALSE(world.is_null());
    // `level` is an index from 0 and `shown_level` counts from 1, so the catalogue's only entry
    // reads 0 and 1.
    EXPECT_EQ(world["level"], 0);
    EXPECT_EQ(world["shown_level"], 1);
    std::vector<std::string> listed;
    for (const auto& u : world["units"]) listed.push_back(u["id"]);
    // Compares order as well as content: the world must list the units in the order they spawned.
    EXPECT_EQ(listed, spawned);
}

TEST(RunnerRoundTest, TwoRunsGiveTheSameUnitIds) {
    TestSupport::TempResources dir;
    std::vector<nlohmann::json> units[2];
    for (int i = 0; i < 2; ++i) {
        fs::path events = dir.Root() / ("e" + std::to_string(i) + ".jsonl");
        // Both runs share the seed and the level but have their own save and events files, so
        // neither can affect the other's outcome.
        RunResult r = RunOrvekin(std::string("--headless --frames 20 --observe 20 --seed 3 --set ") +
                                     R"('Settings/LevelsSettings:levels=[{"prefab":"levels/fixtures/AllUnits","charges":3}]')" +
                                     " --events " + Quote(events.string()) + " --save-dir " +
                                     Quote((dir.Root() / ("save" + std::to_string(i))).string()),
                                 dir.Root());
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        for (const nlohmann::json& e : EventsOf(events))
            if (e["kind"] == "unit" || e["kind"] == "world") units[i].push_back(e);
    }
    // Without this, two runs with no unit or world events would count as equal.
    ASSERT_FALSE(units[0].empty());
    // Compares whole events, so positions or states that differ fail just as ids do.
    EXPECT_EQ(units[0], units[1]);
}

TEST(RunnerRoundTest, AnUnsetInfectionIconStopsTheRunWithOneLineNamingTheFileAndField) {
    TestSupport::TempResources dir;
    // The second `--set` clears the field on the command line, and the resources stay untouched.
    // The error is still expected to name the settings file that the field belongs to.
    RunResult r = RunOrvekin(std::string("--headless --frames 30 --set ") + kCrowdCatalogue +
                                 " --set Settings/GameSettings:infectionIcon=null --save-dir " + Quote((dir.Root() / "save").string()),
                             dir.Root());
    EXPECT_EQ(r.exitCode, 3);
    std::vector<std::string> lines = LinesBesidesWarnings(r.stderrText);
    // Must stop on failure, because `lines[0]` does not exist when nothing was printed.
    ASSERT_EQ(lines.size(), 1u) << r.stderrText;
    EXPECT_NE(lines[0].find("Settings/GameSettings.json"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("field 'infectionIcon'"), std::string::npos) << lines[0];
}

TEST(RunnerRoundTest, AGunnerWithoutItsTurretStopsTheRunWithOneLineNamingTheGunnerAndField) {
    TestSupport::TempResources res;
    fs::copy(fs::path(ORVEKIN_SOURCE_DIR) / "resources", res.Root(), fs::copy_options::recursive);
    std::string gunner = Slurp(res.Root() / "templates/units/Gunner.json");
    const std::string field = R"("turretComponent": {"object": ".", "component": "Orvekin.Gameplay.Turret"})";
    // The search is for exact text, spaces included. If the template is written differently the
    // test stops here, before `replace` is called with npos and throws.
    ASSERT_NE(gunner.find(field), std::string::npos) << "the gunner template changed";
    // `replace` changes `gunner` in place and returns it, so the edited text goes straight over
    // the copied template. Only the first match is set to null.
    res.Write("templates/units/Gunner.json", gunner.replace(gunner.find(field), field.size(), R"("turretComponent": null)"));
    RunResult r = RunOrvekin(std::string("--headless --frames 30 --set ") +
                                 R"('Settings/LevelsSettings:levels=[{"prefab":"levels/fixtures/Turrets","charges":3}]')" +
                                 " --resources " + Quote(res.Root().string()) + " --save-dir " + Quote((res.Root() / "save").string()),
                             res.Root());
    EXPECT_EQ(r.exitCode, 3);
    std::vector<std::string> lines = LinesBesidesWarnings(r.stderrText);
    ASSERT_EQ(lines.size(), 1u) << r.stderrText;
    // The gunner is named by its path inside the level, which tells it apart from other units made
    // from the same template.
    EXPECT_NE(lines[0].find("GunnerAnimator on 'Turrets/Units/Gunner'"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("field 'turretComponent' is not set"), std::string::npos) << lines[0];
}

}  // namespace
