// Windowed play kept as replays: a script played through SDL's event queue in a real window
// (record-play, under Xvfb) replays headless to the same events; replay-check finds Debug and
// Release agreeing, and finds a difference where there is one; the committed recordings play.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/runner/RunnerProcess.h"
#include "tests/support/TempResources.h"
#include "tools/EventsDiff.h"

namespace fs = std::filesystem;
using namespace RunnerTest;

namespace {

const fs::path kSource = ORVEKIN_SOURCE_DIR;
const char* kThrowCatalogue = R"('Settings/LevelsSettings:levels=[{"prefab":"levels/fixtures/Throw","charges":3}]')";

/// Runs a shell command from `dir`; its exit code, its standard output in `out`.
int Shell(const std::string& command, const fs::path& dir, std::string* out = nullptr) {
    const fs::path file = dir / "stdout.txt";
    const int status = std::system(("cd " + Quote(dir.string()) + " && " + command + " >" + Quote(file.string()) + " 2>&1").c_str());
    if (out) *out = Slurp(file);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(ReplayToolsTest, AWindowedPlayThroughSdlsQueueReplaysHeadlessToTheSameEvents) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (CI starts Xvfb)";
    TestSupport::TempResources dir;
    const fs::path replay = dir.Root() / "play.replay", played = dir.Root() / "window.jsonl", replayed = dir.Root() / "replay.jsonl";
    std::string out;
    ASSERT_EQ(Shell("timeout 120 " + Quote(ORVEKIN_RECORD_PLAY) + " --script " + Quote((kSource / "tests/scripts/throw_win.jsonl").string()) +
                      " --blur-after 30 --tail 60 --quiet --observe 15 --set " + kThrowCatalogue + " --save-dir save --events " +
                      Quote(played.string()) + " --record " + Quote(replay.string()),
                  dir.Root(), &out),
              0)
        << out;

    // The script's presses came back from SDL as mouse events, in the frames they were due (a
    // window of a test beside this one taking the focus may release a press early: the
    // recording holds that too, so what is checked is that the replay gives the same events).
    const std::string text = Slurp(replay);
    EXPECT_EQ(Count(text, R"("type":"down")"), 2u) << text;
    EXPECT_NE(text.find(R"({"frame":10,"dt":)"), std::string::npos);
    EXPECT_NE(text.find("{\"pause\":true}\n{\"pause\":false}\n{\"frame\":31,"), std::string::npos) << "the blur after frame 30";
    EXPECT_NE(text.find("{\"pause\":true}\n{\"end\":"), std::string::npos) << "the close delivers the last pause";
    EXPECT_NE(text.find(R"("screen":[540,960])"), std::string::npos) << "the window's size, not the headless default";

    ASSERT_EQ(Shell(Quote(ORVEKIN_BINARY) + " --headless --quiet --observe 15 --replay " + Quote(replay.string()) + " --events " +
                      Quote(replayed.string()),
                  dir.Root(), &out),
              0)
        << out;
    const auto c = Orvekin::Tools::CompareEventsFiles(played, replayed);
    EXPECT_TRUE(c.equal) << "line " << c.lineA << ": " << c.textA << "\nline " << c.lineB << ": " << c.textB;
    EXPECT_GT(c.compared, 100u);
}

TEST(ReplayToolsTest, ReplayCheckFindsTheDebugAndReleaseBuildsAgreeing) {
    // Whichever build runs this test, it plays both builds of the source tree.
    const fs::path debug = kSource / "build" / "debug" / "app" / "orvekin", release = kSource / "build" / "release" / "app" / "orvekin";
    for (const fs::path& runner : {debug, release})
        if (!fs::exists(runner)) GTEST_SKIP() << "no runner at " << runner << " (make build and make release make both; CI runs replay-check after them)";
    // A release build left from older sources would report a difference the change did not make.
    if (fs::last_write_time(release) < fs::last_write_time(debug))
        GTEST_SKIP() << "the release runner is older than the debug one: make release, then run this again (CI runs replay-check after both)";
    TestSupport::TempResources dir;
    std::string out;
    EXPECT_EQ(Shell(Quote(ORVEKIN_REPLAY_CHECK) + " --debug " + Quote(debug.string()) + " --release " + Quote(release.string()) + " " +
                      Quote((kSource / "tests/replays/throw_win.window.replay").string()),
                  dir.Root(), &out),
              0)
        << out;
    EXPECT_NE(out.find(": equal ("), std::string::npos) << out;
}

TEST(ReplayToolsTest, ReplayCheckPlaysTheCommittedRecordingsInBothRunners) {
    // One runner named twice: what is checked here is that the recordings still play, and that
    // the tool plays, compares and reports them.
    TestSupport::TempResources dir;
    std::string out;
    const std::string runner = Quote(ORVEKIN_BINARY);
    EXPECT_EQ(Shell(Quote(ORVEKIN_REPLAY_CHECK) + " --debug " + runner + " --release " + runner + " --keep . " +
                      Quote((kSource / "tests/replays/throw_win.window.replay").string()),
                  dir.Root(), &out),
              0)
        << out;
    EXPECT_NE(out.find("throw_win.window.replay: equal ("), std::string::npos) << out;
    const std::string events = Slurp(dir.Root() / "1-throw_win.window.debug.jsonl");
    EXPECT_NE(events.find(R"("kind":"round","state":"Completed")"), std::string::npos) << "the recorded play still wins the fixture";
    EXPECT_NE(events.find(R"("kind":"world")"), std::string::npos) << "world records show units that drift apart";
}

TEST(ReplayToolsTest, ReplayCheckNamesTheFirstDifferenceAndLeavesOutOnlyMachineLines) {
    TestSupport::TempResources dir;
    const std::string audio = R"({"frame":7,"kind":"log","level":"warning","text":"No audio device (none): sounds are recorded, not heard"})";
    dir.Write("a.jsonl", R"({"frame":0,"kind":"scene_load","scene":"Game"})" "\n" + audio + "\n" R"({"frame":3,"kind":"round","state":"InProgress"})" "\n");
    dir.Write("b.jsonl", R"({"frame":0,"kind":"scene_load","scene":"Game"})" "\n" R"({"frame":3,"kind":"round","state":"InProgress"})" "\n");
    dir.Write("c.jsonl", R"({"frame":0,"kind":"scene_load","scene":"Game"})" "\n" R"({"frame":4,"kind":"round","state":"InProgress"})" "\n");
    std::string out;
    EXPECT_EQ(Shell(Quote(ORVEKIN_REPLAY_CHECK) + " --compare a.jsonl b.jsonl", dir.Root(), &out), 0) << out;
    EXPECT_NE(out.find("equal (2 events; machine lines left out: 1 and 0)"), std::string::npos) << out;
    EXPECT_EQ(Shell(Quote(ORVEKIN_REPLAY_CHECK) + " --compare a.jsonl c.jsonl", dir.Root(), &out), 1) << out;
    EXPECT_NE(out.find("DIFFERENT after 1 equal events"), std::string::npos) << out;
    EXPECT_NE(out.find(R"(c.jsonl line 2: {"frame":4,)"), std::string::npos) << out;
    EXPECT_EQ(Shell(Quote(ORVEKIN_REPLAY_CHECK) + " --debug /nonexistent/orvekin x.replay", dir.Root(), &out), 2) << out;
}

struct LineCase {
    const char* line;
    bool machine;
};

class MachineLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(MachineLineTest, OnlyTheMachinesOwnLogLinesAreLeftOut) { EXPECT_EQ(Orvekin::Tools::IsMachineLine(GetParam().line), GetParam().machine); }

INSTANTIATE_TEST_SUITE_P(
    Lines, MachineLineTest,
    ::testing::Values(LineCase{R"({"frame":9,"kind":"log","level":"warning","text":"No audio device (ALSA): sounds are recorded, not heard"})", true},
                      LineCase{R"({"frame":2,"kind":"log","level":"warning","text":"Sound 'sounds/Pop.wav' stays silent: bad device"})", true},
                      LineCase{R"({"frame":0,"kind":"log","level":"info","text":"Build settings read from \"/x/build-config.json\""})", true},
                      LineCase{R"({"frame":9,"kind":"log","level":"warning","text":"Sound 'sounds/Pop.wav' is missing"})", false},
                      LineCase{R"({"frame":9,"kind":"sound","text":"No audio device ("})", false},
                      LineCase{R"({"frame":9,"kind":"log","level":"error","text":"Level 'x' has no floor"})", false},
                      LineCase{"not json \"kind\":\"log\"", false}));

}  // namespace
