// The validator's verdicts on fixture catalogues, from the `levelbot` program itself: a level it
// can not win and one that stalls both fail the run and are named; a warning logged by its owner
// is reported once; the validator's own checks of a level's data; replays and goldens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/runner/RunnerProcess.h"
#include "tests/support/TempResources.h"

namespace {

namespace fs = std::filesystem;

// Runs the level bot program on small catalogues written into a temporary folder and judges it
// from outside, by its exit code, its stderr and its JSON report. A test hands level entries and
// extra flags to Validate, which starts one process and returns what came back; Outcomes and
// Mentions then pick out the parts of the report that matter. Files in the folder outlive a single
// call, and the replay and golden tests build on that: a first run with --update records, and
// later runs compare against what it left.
struct Verdict {
    int exitCode = -1;
    std::string stderrText;
    nlohmann::json report;
};

// `levels` is the JSON text of the whole array and goes into the catalogue unchanged, while
// `extra` is appended to the command line as it stands, so the caller does any quoting. The stream
// is a temporary that closes at the end of its statement, which puts the full catalogue on disk
// before the program starts.
Verdict Validate(const TestSupport::TempResources& dir, const std::string& levels, const std::string& extra = "") {
    const fs::path catalogue = dir.Root() / "catalogue.json";
    std::ofstream(catalogue) << R"({"type": "Orvekin.Settings.LevelsSettings", "levels": )" << levels << "}\n";
    const fs::path report = dir.Root() / "report.json";
    const RunnerTest::RunResult r = RunnerTest::RunOrvekin(
        "--catalogue " + RunnerTest::Quote(catalogue.string()) + " --report " + RunnerTest::Quote(report.string()) + " " + extra, dir.Root(),
        ORVEKIN_LEVELBOT);
    // The report stays null if the program wrote none. Looking up a key in a const null value
    // throws, so tests assert is_object() first to fail with the program's stderr instead.
    Verdict v{r.exitCode, r.stderrText, nlohmann::json()};
    if (fs::exists(report)) v.report = nlohmann::json::parse(RunnerTest::Slurp(report));
    return v;
}

// `bot` is the key of one game inside each level's entry, such as "par". The result keeps the
// report's order, so {"won", "lost"} means that the first level was won and the second lost.
std::vector<std::string> Outcomes(const nlohmann::json& report, const char* bot) {
    std::vector<std::string> out;
    for (const auto& level : report["levels"]) out.push_back(level[bot]["outcome"]);
    return out;
}

// Matches part of a message, so a caller can leave out an ending that varies. An empty or null
// list gives false.
bool Mentions(const nlohmann::json& failures, const std::string& what) {
    return std::any_of(failures.begin(), failures.end(), [&](const nlohmann::json& f) { return f.get<std::string>().find(what) != std::string::npos; });
}

TEST(Validator, ALevelThatCanNotBeWonFailsTheRunAndIsNamed) {
    TestSupport::TempResources dir;
    // The Islands fixture's walled yard and its square can not both fall to one flask.
    const Verdict v = Validate(dir, R"([{"prefab": "levels/fixtures/Throw", "charges": 3}, {"prefab": "levels/fixtures/Islands", "charges": 1}])");
    EXPECT_EQ(v.exitCode, 1) << v.stderrText;
    ASSERT_TRUE(v.report.is_object()) << v.stderrText;
    EXPECT_EQ(Outcomes(v.report, "par"), (std::vector<std::string>{"won", "lost"}));
    EXPECT_TRUE(Mentions(v.report["failures"], "level 2 (levels/fixtures/Islands) is not won within its 1 charges: lost")) << v.report["failures"];
    // The failing second level must not drag the first one down with it: the message above says
    // "level 2 (", which this text does not match.
    EXPECT_FALSE(Mentions(v.report["failures"], "level 1 ")) << v.report["failures"];
    EXPECT_EQ(v.report["levels"][0]["par"]["used"], v.report["levels"][0]["par"]["throws"]);
}

TEST(Validator, ALevelThatStallsFailsTheRunAndSaysWhatStoodStill) {
    TestSupport::TempResources dir;
    // Zombies that never age: the square's four stand confused, the yard's five out of reach.
    const Verdict v = Validate(dir, R"([{"prefab": "levels/fixtures/Islands", "charges": 1}])",
                               R"(--no-singles --stall-seconds 5 --set 'Settings/GameSettings:zombieSettings={"noLifespan":true}')");
    EXPECT_EQ(v.exitCode, 1) << v.stderrText;
    ASSERT_TRUE(v.report.is_object()) << v.stderrText;
    EXPECT_EQ(Outcomes(v.report, "par"), std::vector<std::string>{"stalled"});
    // The counts tell the story: 5 humans are the yard's, 4 zombies the square's, 0 charges show
    // that the only one was thrown, and 5 s is the value given to --stall-seconds.
    EXPECT_TRUE(Mentions(v.report["failures"], "stalled (5 humans, 4 zombies and 0 charges: nothing changed for 5 s)")) << v.report["failures"];
}

TEST(Validator, AWinnableCatalogueExitsZeroWithItsParsAndTheTailChecked) {
    TestSupport::TempResources dir;
    const Verdict v = Validate(dir, R"([{"prefab": "levels/fixtures/Throw", "charges": 3}, {"prefab": "levels/fixtures/Gates", "charges": 2}])",
                               "--levels 1-2");
    EXPECT_EQ(v.exitCode, 0) << v.stderrText << v.report.dump(1);
    ASSERT_EQ(v.report["levels"].size(), 2u);
    EXPECT_GE(v.report["levels"][0]["par"]["used"].get<int>(), 1) << "the Throw fixture starts without zombies";
    for (const auto& level : v.report["levels"]) {
        EXPECT_EQ(level["par"]["outcome"], "won");
        // Equality is allowed, since a win with the last charge is still a win.
        EXPECT_LE(level["par"]["used"].get<int>(), level["par"]["charges"].get<int>());
        EXPECT_GT(level["par"]["seconds"].get<double>(), 0);
    }
}

TEST(Validator, AWarningLoggedByItsOwnerIsReportedOnce) {
    TestSupport::TempResources dir;
    const Verdict v = Validate(dir, R"([{"prefab": "levels/fixtures/BadObstacles", "charges": 2}])", "--no-singles");
    ASSERT_TRUE(v.report.is_object()) << v.stderrText;
    const auto& warnings = v.report["levels"][0]["par"]["warnings"];
    for (const char* owner : {"Assign root for obstacle NoRoot", "Root of obstacle SelfRoot"}) {
        // An exact count rather than Mentions: 0 would mean a lost warning and 2 a repeated one,
        // and both must fail.
        const auto n = std::count_if(warnings.begin(), warnings.end(),
                                     [&](const nlohmann::json& w) { return w.get<std::string>().find(owner) != std::string::npos; });
        EXPECT_EQ(n, 1) << owner << " in " << warnings;
    }
}

TEST(Validator, CatalogueEntriesWithoutChargesOrWithFogInsideOutFailTheRun) {
    TestSupport::TempResources dir;
    // One entry breaks two rules, so both messages have to appear in the same report; a validator
    // that gave up at the first problem would fail here.
    const Verdict v = Validate(dir, R"([{"prefab": "levels/fixtures/Throw", "charges": 0, "fogStart": 60, "fogEnd": 40}])", "--no-singles");
    EXPECT_EQ(v.exitCode, 1);
    ASSERT_TRUE(v.report.is_object()) << v.stderrText;
    EXPECT_TRUE(Mentions(v.report["failures"], "charges is 0: a level needs at least 1")) << v.report["failures"];
    EXPECT_TRUE(Mentions(v.report["failures"], "fogStart 60 is not below fogEnd 40")) << v.report["failures"];
}

TEST(Validator, BadCommandLinesExitTwoNamingTheFlag) {
    TestSupport::TempResources dir;
    for (const char* args : {"--levels 3-1", "--jobs 0", "--frobnicate", "--set nocolon"}) {
        // Started directly, without Validate, since only the exit code and stderr count here. Exit
        // code 2 sets a bad command line apart from the 1 of a catalogue that fails.
        const RunnerTest::RunResult r = RunnerTest::RunOrvekin(args, dir.Root(), ORVEKIN_LEVELBOT);
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_NE(r.stderrText.find("levelbot: "), std::string::npos) << args << ": " << r.stderrText;
    }
}

TEST(Validator, ItsOwnChecksOfALevelsDataAreReportedOnceEach) {
    TestSupport::TempResources dir;
    // Only the warnings matter in this test, so the game is cut short at 2 s and neither its
    // outcome nor the exit code is checked.
    const Verdict v = Validate(dir, R"([{"prefab": "levels/fixtures/ValidatorChecks", "charges": 3}])", "--no-singles --max-seconds 2");
    ASSERT_TRUE(v.report.is_object()) << v.stderrText;
    const auto& warnings = v.report["levels"][0]["par"]["warnings"];
    for (const char* check : {"time burst with a delay of 0 s", "gunner 'ValidatorChecks/Crowd/RunningGunner' can run",
                              "human 'ValidatorChecks/Crowd/Unhighlighted' has no HumanHighlight", "beyond the scene's maxAgents 1024"}) {
        const auto n = std::count_if(warnings.begin(), warnings.end(),
                                     [&](const nlohmann::json& w) { return w.get<std::string>().find(check) != std::string::npos; });
        EXPECT_EQ(n, 1) << check << " in " << warnings;
    }
    // The counterexample: no warning may name Walker. The quotes belong to the search text, so a
    // longer name that merely begins the same way would not match.
    for (const auto& w : warnings) EXPECT_EQ(w.get<std::string>().find("'ValidatorChecks/Crowd/Walker'"), std::string::npos) << w;
}

TEST(Validator, AReplayThatGivesOtherEventsOrIsMissingFailsTheRun) {
    TestSupport::TempResources dir;
    const std::string levels = R"([{"prefab": "levels/fixtures/Throw", "charges": 3}])";
    const std::string replays = " --no-singles --replays " + RunnerTest::Quote((dir.Root() / "replays").string());
    // Records the script and its index, which every later call in this test reads back.
    ASSERT_EQ(Validate(dir, levels, replays + " --update").exitCode, 0);
    ASSERT_TRUE(fs::exists(dir.Root() / "replays" / "level-01.jsonl"));
    // The untouched recording has to pass first, so that each failure below can come only from the
    // edit made to the index.
    EXPECT_EQ(Validate(dir, levels, replays).exitCode, 0) << "the recorded script replays to its events";

    const fs::path index = dir.Root() / "replays" / "replays.json";
    nlohmann::json recorded = nlohmann::json::parse(RunnerTest::Slurp(index));
    // One way to spoil the index, with the message it must cause. `edit` changes the parsed index
    // in place; its key "1" is the level's number.
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> edit;
        const char* failure;
    };
    const std::vector<Case> cases = {
        {"other events", [](nlohmann::json& j) { j["1"]["events_hash"] = "0000000000000000"; },
         "level 1: replaying level-01.jsonl gave other events"},
        {"another template", [](nlohmann::json& j) { j["1"]["template"] = "levels/fixtures/Gates"; },
         "level 1: its replay was recorded on levels/fixtures/Gates"},
        {"no replay", [](nlohmann::json& j) { j.erase("1"); }, "level 1: no replay in"},
    };
    for (const Case& c : cases) {
        // Each case edits a fresh copy of the index as recorded, so the edits do not pile up from
        // one case to the next.
        nlohmann::json edited = recorded;
        c.edit(edited);
        std::ofstream(index) << edited.dump();
        const Verdict v = Validate(dir, levels, replays);
        EXPECT_EQ(v.exitCode, 1) << c.what;
        EXPECT_TRUE(Mentions(v.report["failures"], c.failure)) << c.what << ": " << v.report["failures"];
    }
}

TEST(Validator, GoldensAreKeptComparedAndSkippedWithANoteWhereTheyCanNotBe) {
    const char* display = std::getenv("DISPLAY");
    // Unset and empty are treated alike, and the test is skipped rather than failed.
    if (!display || !*display) GTEST_SKIP() << "no DISPLAY: a screenshot needs a GL context (CI runs an Xvfb)";
    TestSupport::TempResources dir;
    const std::string levels = R"([{"prefab": "levels/fixtures/Throw", "charges": 3}])";
    const fs::path goldens = dir.Root() / "goldens";
    const std::string args = " --no-singles --goldens " + RunnerTest::Quote(goldens.string());
    const Verdict first = Validate(dir, levels, args + " --update");
    ASSERT_EQ(first.exitCode, 0) << first.stderrText << first.report.dump(1);
    ASSERT_TRUE(fs::exists(goldens / "level-01.png"));
    // The catalogue has a single level, so the goldens of levels 15 and 23 can not be made. They
    // are listed under "skipped" and leave the exit code at 0.
    for (const char* note : {"golden of level 15: the catalogue has 1 levels", "golden of level 23: the catalogue has 1 levels"})
        EXPECT_TRUE(Mentions(first.report["skipped"], note)) << first.report["skipped"];
    EXPECT_EQ(Validate(dir, levels, args).exitCode, 0) << "the same first second looks the same";

    // Swaps the stored golden for an unrelated picture, so the game itself is unchanged and only
    // the comparison can fail. Without overwrite_existing the copy would throw, as the file
    // already exists.
    fs::copy_file(fs::path(ORVEKIN_SOURCE_DIR) / "resources" / "sprites" / "hud" / "Hud.png", goldens / "level-01.png",
                  fs::copy_options::overwrite_existing);
    const Verdict changed = Validate(dir, levels, args);
    EXPECT_EQ(changed.exitCode, 1);
    // The opening bracket ends the number, so a message about level 15 would not match.
    EXPECT_TRUE(Mentions(changed.report["failures"], "golden of level 1 (")) << changed.report["failures"];
}

}  // namespace
