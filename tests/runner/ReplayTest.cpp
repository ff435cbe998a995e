// Replays (`--record`, `--replay`): the file reads back what was written, a bad line names the
// file, line and field, and a recorded run plays back headless from a fresh save folder to the
// same events.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Replay.h"
#include "engine/core/Error.h"
#include "tests/runner/RunnerProcess.h"
#include "tests/support/TempResources.h"
#include "tools/EventsDiff.h"

namespace fs = std::filesystem;
using namespace Orvekin::Runner;
using namespace RunnerTest;

namespace {

// A header that parses, without its line break, so each user adds one. The bad cases change one
// field of it through WithHeader, and their limits come from here: a safe area 600 wide is refused
// because this screen is 540 wide.
const std::string kHeader =
    R"({"format":"orvekin-replay","version":1,"seed":1,"platform":"desktop","scene":"Game","screen":[540,960],"safe_area":[0,0,540,960],"prefs":{},"sets":[]})";

TEST(ReplayTest, WhatIsWrittenReadsBackTheSame) {
    ReplayHeader h;
    // The largest 64-bit unsigned value. A double can not hold it exactly, so a seed that passed
    // through one on its way to or from the text would come back changed.
    h.seed = 18446744073709551615ull;
    h.platform = "iphone";
    h.scene = "Game";
    h.screenWidth = 540;
    h.screenHeight = 960;
    h.safeArea = {0, 40.5f, 540, 880};
    // One pref of each kind used here: a whole number, a flag and a map. The map's key 3 is a
    // number, while JSON object keys are strings, so it has to be turned back into a number on
    // reading for the maps to compare equal.
    h.prefs = {{"Progression_Level", int32_t{4}}, {"Progression_Tutorial", true}, {"Analytics_LevelsAttempts", std::map<long, int32_t>{{3, 2}}}};
    h.sets = {{"Settings/GeneralSettings", "debugMode", "true"}};
    const std::vector<Engine::PointerEvent> taps = {{Engine::PointerEventType::Down, {100.25f, 200.5f}},
                                                    {Engine::PointerEventType::Up, {101.f, 201.f}}};
    // Passed to the line of frame 3 alone; the other frames pass nullptr, so only one screen
    // change should be read back.
    const ReplayScreen resized{3, 600, 1000, {0, 0, 600, 1000}};
    const float odd = 0.0166712f;  // a real delta: every bit must come back
    // Pauses are lines of their own between frame lines, while taps and a new screen travel inside
    // the line of the frame they belong to. The end line repeats the number of frames, 3.
    const std::string text = ReplayHeaderLine(h) + "\n" + ReplayFrameLine(1, odd, {}, nullptr) + "\n" + ReplayPauseLine(true) + "\n" +
                             ReplayPauseLine(false) + "\n" + ReplayFrameLine(2, 0.5f, taps, nullptr) + "\n" +
                             ReplayFrameLine(3, 1e-7f, {}, &resized) + "\n" + ReplayEndLine(3) + "\n";

    // The second argument only names the source in errors; the text itself comes from memory, so
    // no file is needed.
    const Replay r = Replay::Parse(text, "r.replay");
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.header.seed, h.seed);
    EXPECT_EQ(r.header.platform, "iphone");
    EXPECT_EQ(r.header.safeArea.y, 40.5f);
    EXPECT_EQ(r.header.prefs, h.prefs);
    ASSERT_EQ(r.header.sets.size(), 1u);
    EXPECT_EQ(r.header.sets[0].value, "true");
    // One delta per frame, with frame 1 at index 0. The floats are compared with ==, not within a
    // tolerance, because a delta off by one bit could send a replay down another path. 1e-7f
    // covers a value likely to be written with an exponent.
    EXPECT_EQ(r.deltas, (std::vector<float>{odd, 0.5f, 1e-7f}));
    // The steps of all frames lie in one list, each with its frame number: both taps of frame 2
    // give two steps, and frames 1 and 3 give none.
    ASSERT_EQ(r.pointer.steps.size(), 2u);
    EXPECT_EQ(r.pointer.steps[0].frame, 2u);
    EXPECT_EQ(r.pointer.steps[1].type, Engine::PointerEventType::Up);
    EXPECT_EQ(r.pointer.steps[0].screen.x, 100.25f);
    ASSERT_EQ(r.pauses.size(), 2u);
    EXPECT_EQ(r.pauses[0].beforeFrame, 2u) << "a pause between frames 1 and 2 comes before frame 2";
    EXPECT_FALSE(r.pauses[1].paused);
    ASSERT_EQ(r.screens.size(), 1u);
    EXPECT_EQ(r.screens[0].frame, 3u);
    EXPECT_EQ(r.screens[0].width, 600);
}

TEST(ReplayTest, AFileWithoutItsEndLineStillPlaysItsFrames) {
    // A missing end line is no error: Parse returns what it read and only leaves `complete` false.
    // An end line with the wrong count is refused, as the case EndMiscounts below shows.
    const Replay r = Replay::Parse(kHeader + "\n{\"frame\":1,\"dt\":0.02}\n", "r.replay");
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.deltas.size(), 1u);
}

// One replay text that Parse must refuse. `name` becomes the end of the test's name, so it must be
// unique and made of letters, digits or underscores, as GoogleTest demands.
struct BadReplay {
    const char* name;
    std::string text;
    std::string message;  // the start of the error, after "r.replay:"
};

class BadReplayTest : public ::testing::TestWithParam<BadReplay> {};

// Parse has to throw an Engine::Error; an exception of another type leaves the test body and fails
// the test.
TEST_P(BadReplayTest, NamesTheFileLineAndField) {
    try {
        Replay::Parse(GetParam().text, "r.replay");
        FAIL() << "accepted";
    } catch (const Engine::Error& e) {
        EXPECT_EQ(e.Kind(), Engine::ErrorKind::Data);
        // rfind with position 0 matches only at the very start, so this is a "starts with" check.
        // The line number opens the expected text, so an error reported for the wrong line fails,
        // while the wording after the given part stays free.
        EXPECT_EQ(std::string(e.what()).rfind("r.replay:" + GetParam().message, 0), 0u) << e.what();
    }
}

// Returns kHeader with one field's value replaced, plus a line break. `value` goes in as raw JSON,
// so a string needs its own quotes. The field must be present in kHeader, as the result of find is
// used unchecked. Quotes are not tracked, so this relies on kHeader having no commas or brackets
// inside its strings.
std::string WithHeader(const std::string& field, const std::string& value) {
    const std::string key = "\"" + field + "\":";
    std::string h = kHeader;
    const size_t at = h.find(key) + key.size();
    size_t end = at, depth = 0;
    for (; end < h.size(); ++end) {
        if (h[end] == '[' || h[end] == '{') ++depth;
        if (h[end] == ']' || h[end] == '}') {
            // A closing bracket at depth 0 is the header's own final brace, which is how the last
            // field, "sets", ends. Stopping here also keeps the unsigned depth from wrapping below
            // zero.
            if (depth == 0) break;
            --depth;
        }
        // Commas inside a list belong to the value. For "screen":[540,960] the depth is 1 at the
        // inner comma, falls to 0 at the bracket, and the comma after it ends the value.
        if (h[end] == ',' && depth == 0) break;
    }
    return h.replace(at, end - at, value) + "\n";
}

// Ends in a line break, unlike kHeader, so further lines can be appended directly.
const std::string kFrame1 = "{\"frame\":1,\"dt\":0.016}\n";

INSTANTIATE_TEST_SUITE_P(
    Lines, BadReplayTest,
    ::testing::Values(
        BadReplay{"Empty", "", "1: the file is empty"},
        BadReplay{"NoHeader", kFrame1, "1: field 'format' is missing"},
        BadReplay{"OtherVersion", WithHeader("version", "2"), "1: field 'version' is 2: this build plays version 1"},
        BadReplay{"Platform", WithHeader("platform", "\"windows\""), "1: field 'platform' must be"},
        BadReplay{"SceneIsAPath", WithHeader("scene", "\"../Game\""), "1: field 'scene' must be a scene name"},
        BadReplay{"ZeroScreen", WithHeader("screen", "[0,960]"), "1: field 'screen' must be at least 1 pixel"},
        BadReplay{"SafeAreaOutside", WithHeader("safe_area", "[0,0,600,960]"), "1: field 'safe_area' must be a number of pixels from 0 to 540"},
        BadReplay{"PrefOfNoType", WithHeader("prefs", R"({"Progression_Level":{"type":"long","value":1}})"),
                  "1: field 'prefs.Progression_Level.type'"},
        BadReplay{"PrefOfWrongValue", WithHeader("prefs", R"({"Progression_Tutorial":{"type":"bool","value":1}})"),
                  "1: field 'prefs.Progression_Tutorial.value'"},
        BadReplay{"SetWithoutValue", WithHeader("sets", R"([{"asset":"Settings/A","field":"x"}])"), "1: field 'sets' entries must be"},
        BadReplay{"UnknownHeaderField", WithHeader("seed", "1,\"speed\":2"), "1: field 'speed' is unknown"},
        BadReplay{"NotJson", kHeader + "\n{\"frame\":1,\n", "2: not valid JSON"},
        BadReplay{"FrameSkipped", kHeader + "\n{\"frame\":2,\"dt\":0.016}\n", "2: field 'frame' is 2: frames follow one another from 1"},
        BadReplay{"NegativeDelta", kHeader + "\n{\"frame\":1,\"dt\":-0.01}\n", "2: field 'dt' must be a number of seconds"},
        BadReplay{"NoDelta", kHeader + "\n{\"frame\":1}\n", "2: field 'dt' is missing"},
        BadReplay{"PointerTap", kHeader + "\n{\"frame\":1,\"dt\":0.016,\"pointer\":[{\"type\":\"tap\",\"x\":1,\"y\":2}]}\n",
                  "2: field 'pointer.type' must be \"down\", \"move\" or \"up\""},
        BadReplay{"PointerNoY", kHeader + "\n{\"frame\":1,\"dt\":0.016,\"pointer\":[{\"type\":\"up\",\"x\":1}]}\n", "2: field 'y' is missing"},
        BadReplay{"UnknownFrameField", kHeader + "\n{\"frame\":1,\"dt\":0.016,\"speed\":2}\n", "2: field 'speed' is unknown"},
        BadReplay{"ResumeWithoutPause", kHeader + "\n" + kFrame1 + "{\"pause\":false}\n", "3: field 'pause' is false while the run is not paused"},
        BadReplay{"PauseTwice", kHeader + "\n{\"pause\":true}\n{\"pause\":true}\n", "3: field 'pause' is true while the run is paused"},
        BadReplay{"EndMiscounts", kHeader + "\n" + kFrame1 + "{\"end\":5}\n", "3: field 'end' is 5, but the replay holds 1 frames"},
        BadReplay{"LineAfterEnd", kHeader + "\n{\"end\":0}\n" + kFrame1, "3: comes after the end line"},
        BadReplay{"StrangeLine", kHeader + "\n{\"tap\":1}\n", "2: is neither a frame"},
        BadReplay{"LongLine", kHeader + "\n{\"frame\":1,\"dt\":0.016" + std::string(20000, ' ') + "}\n", "2: the line is longer than 16384 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the runner ----

const char* kThrowCatalogue = R"('Settings/LevelsSettings:levels=[{"prefab":"levels/fixtures/Throw","charges":3}]')";

// Quoted for the shell, and taken from the source tree because the runner is started in the test's
// temporary folder.
std::string ScriptPath(const char* name) { return Quote((fs::path(ORVEKIN_SOURCE_DIR) / "tests" / "scripts" / name).string()); }

/// Plays the Throw fixture headless (a script, a recording, a save folder: whatever `args` give).
RunResult Play(const TestSupport::TempResources& dir, const std::string& args) {
    // The exit code is not checked here, so callers must do it. `args` comes last and has to name
    // a save folder if progress should carry over from one call to the next.
    return RunOrvekin(std::string("--headless --quiet --set ") + kThrowCatalogue + " " + args, dir.Root());
}

TEST(ReplayRunTest, ARecordedRunWithStoredProgressReplaysFromAFreshFolderToTheSameEvents) {
    TestSupport::TempResources dir;
    const std::string save = Quote((dir.Root() / "save").string());
    // A first run wins the level, so the save folder holds progress the recorded run starts from.
    ASSERT_EQ(Play(dir, "--frames 600 --script " + ScriptPath("throw_win.jsonl") + " --save-dir " + save).exitCode, 0);
    const fs::path recorded = dir.Root() / "recorded.jsonl", replayed = dir.Root() / "replayed.jsonl";
    const fs::path replay = dir.Root() / "win.replay";
    // The same save folder as the first run, so this one starts with stored progress. Platform and
    // seed are given explicitly so that the header checks below can tell them from kHeader's
    // "desktop" and 1.
    RunResult r = Play(dir, "--frames 700 --platform iphone --seed 5 --observe 20 --script " + ScriptPath("throw_win.jsonl") + " --save-dir " +
                                save + " --events " + Quote(recorded.string()) + " --record " + Quote(replay.string()));
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;

    const std::string header = Lines(Slurp(replay)).front();
    // The level the first run stored must be in the header, as the replay gets an empty folder and
    // has no other source for it.
    EXPECT_NE(header.find(R"("Progression_Level":{"type":"int","value":1})"), std::string::npos) << header;
    EXPECT_NE(header.find(R"("platform":"iphone")"), std::string::npos) << header;
    EXPECT_NE(header.find(R"("seed":5)"), std::string::npos) << header;

    const fs::path fresh = dir.Root() / "fresh";
    // Calls the runner directly, not through Play: the level setting, seed, platform and input
    // must all come from the recording. --observe is repeated with the same 20 because the header
    // has no field for it, and the events would otherwise differ.
    r = RunOrvekin("--headless --quiet --observe 20 --replay " + Quote(replay.string()) + " --events " + Quote(replayed.string()) +
                       " --save-dir " + Quote(fresh.string()),
                   dir.Root());
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const auto c = Orvekin::Tools::CompareEventsFiles(recorded, replayed);
    EXPECT_TRUE(c.equal) << "line " << c.lineA << ": " << c.textA << "\nline " << c.lineB << ": " << c.textB;
    // Guards against a hollow pass, since two nearly empty event files would also compare equal.
    EXPECT_GT(c.compared, 100u);
    EXPECT_EQ(Slurp(recorded), Slurp(replayed)) << "a headless recording has no machine lines to leave out";
}

TEST(ReplayRunTest, AReplayWithoutASaveFolderLeavesNoneBehind) {
    TestSupport::TempResources dir;
    const fs::path replay = dir.Root() / "r.replay";
    ASSERT_EQ(Play(dir, "--frames 30 --save-dir " + Quote((dir.Root() / "s").string()) + " --record " + Quote(replay.string())).exitCode, 0);
    // A temporary folder of the run's own, so replays of tests running beside this one don't count.
    const fs::path tmp = dir.Root() / "tmp";
    // The folder has to exist beforehand: is_empty below throws on a path that does not.
    fs::create_directories(tmp);
    // Copied into a string before setenv, which may invalidate the pointer getenv returned. An
    // unset TMPDIR becomes an empty string here and is unset again afterwards.
    const std::string oldTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    setenv("TMPDIR", tmp.c_str(), 1);
    const RunResult r = RunOrvekin("--headless --replay " + Quote(replay.string()), dir.Root());
    // TMPDIR belongs to the whole test process, so it is put back before the checks and later
    // tests see the old value.
    if (oldTmp.empty()) {
        unsetenv("TMPDIR");
    } else {
        setenv("TMPDIR", oldTmp.c_str(), 1);
    }
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_TRUE(fs::is_empty(tmp)) << "the replay's save folder was left behind";
}

// One run the runner must refuse. In the cases below the code is 3 when the replay's content is at
// fault and 2 when the command line is.
struct BadReplayRun {
    const char* name;
    std::string replayText;  // written to r.replay
    std::string args;        // after --headless --replay r.replay
    int code;
    std::string fragment;
};

class BadReplayRunTest : public ::testing::TestWithParam<BadReplayRun> {};

TEST_P(BadReplayRunTest, StopsBeforeTheFirstFrameWithOneLine) {
    TestSupport::TempResources dir;
    dir.Write("r.replay", GetParam().replayText);
    // Gives the case UsedSaveFolder a folder that is not empty; the other cases do not name it.
    dir.Write("full/prefs.json", "{}");
    const RunResult r = RunOrvekin("--headless --replay r.replay " + GetParam().args, dir.Root());
    EXPECT_EQ(r.exitCode, GetParam().code);
    EXPECT_NE(r.stderrText.find(GetParam().fragment), std::string::npos) << r.stderrText;
    // Exactly one line break means one message and nothing else. --quiet is not given, so any
    // other output on stderr would raise the count.
    EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1) << r.stderrText;
}

// UnknownScene has a well-formed scene name, unlike SceneIsAPath above, and fails only because the
// build list lacks it. The option cases use a bare header without frames, so what is refused is
// the option and not the replay.
INSTANTIATE_TEST_SUITE_P(
    Runs, BadReplayRunTest,
    ::testing::Values(
        BadReplayRun{"BadDelta", kHeader + "\n" + kFrame1 + "{\"frame\":2,\"dt\":\"soon\"}\n", "", 3, "r.replay:3: field 'dt' must be"},
        BadReplayRun{"UnknownScene", WithHeader("scene", "\"Nowhere\""), "", 3, "r.replay:1: field 'scene' is \"Nowhere\", a scene scenes/build.json does not list"},
        BadReplayRun{"WithASeed", kHeader, "--seed 3", 2, "--seed can not be given with --replay"},
        BadReplayRun{"WithAScript", kHeader, "--script s.jsonl", 2, "--script can not be given with --replay"},
        BadReplayRun{"UsedSaveFolder", kHeader, "--save-dir full", 2, "is not an empty folder: a replay starts from a fresh save folder"},
        BadReplayRun{"EventsOverTheReplay", kHeader, "--events r.replay", 2, "--events names the --replay file itself"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReplayRunTest, AReplayNeedsHeadlessAndAnUnreadableOneIsNamed) {
    TestSupport::TempResources dir;
    // r.replay does not exist here, yet the complaint is about --headless: the missing option is
    // reported ahead of the missing file.
    RunResult r = RunOrvekin("--replay r.replay", dir.Root());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.stderrText.find("--replay plays without a window: add --headless"), std::string::npos) << r.stderrText;
    r = RunOrvekin("--headless --replay nothing-here.replay", dir.Root());
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.stderrText.find("Replay 'nothing-here.replay' can not be read"), std::string::npos) << r.stderrText;
    std::filesystem::create_directory(dir.Root() / "folder.replay");  // reads as empty: not a replay at all
    r = RunOrvekin("--headless --replay folder.replay", dir.Root());
    EXPECT_NE(r.exitCode, 0);
    // The same message as for a missing file, and not the "1: the file is empty" that Parse gives
    // for empty text.
    EXPECT_NE(r.stderrText.find("Replay 'folder.replay' can not be read"), std::string::npos) << r.stderrText;
}

}  // namespace
