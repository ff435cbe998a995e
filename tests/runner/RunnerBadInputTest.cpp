// Bad input to the `orvekin` binary, one row a case: a bad flag exits 2 with one line naming the
// flag, bad data exits 3 with one line naming the file (and the field or line), and a run writes
// nothing outside its save folder and the files it was given.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/runner/RunnerProcess.h"
#include "tests/support/TempResources.h"

namespace fs = std::filesystem;

namespace {

using namespace RunnerTest;

// Runs the `orvekin` binary as a child process on bad input and checks its exit code and its error
// text. Each row of the two tables below goes through one parameterised test, which writes the
// row's script when it has one, puts that file's path into the arguments and starts the binary in
// a fresh temporary folder. The two plain tests need more set-up: one edits a copied scene, the
// other lists folders before and after a whole run and compares them. The first listings must come
// after the folders and permissions are set, and `RunOrvekin` leaves its own stderr.txt in the
// working folder, which has to be dropped before comparing.
struct BadInput {
    const char* args;         ///< "{script}" stands for the path of `script`
    int code;                 ///< 2: usage, 3: data
    const char* fragment;     ///< what the error line must contain
    const char* script = "";  ///< a --script file's text, when the row needs one
};

// Replaces the first "{script}" (8 characters, hence the 8) with the path in single quotes for the
// shell. Arguments without the mark come back unchanged, and since `args` is a copy the row itself
// is never altered.
std::string Substituted(std::string args, const std::string& script) {
    if (size_t at = args.find("{script}"); at != std::string::npos) args.replace(at, 8, Quote(script));
    return args;
}

/// The lines of standard error that are not warnings (a run's warnings come before its failure).
std::vector<std::string> ErrorLines(const std::string& text) {
    std::vector<std::string> lines = Lines(text);
    // `rfind(prefix, 0) == 0` can match only at the start of the line, so an error that merely
    // quotes the warning prefix further on is kept.
    std::erase_if(lines, [](const std::string& l) { return l.rfind("orvekin: warning: ", 0) == 0; });
    return lines;
}

// The instantiations below run as Flags/RunnerBadInputTest and Data/RunnerBadInputTest, so the
// plain tests further down can use the bare suite name without a clash.
class RunnerBadInputTest : public ::testing::TestWithParam<BadInput> {};

// The checks are EXPECTs, so a failing row reports its exit code, its text and its line count
// together instead of stopping at the first.
TEST_P(RunnerBadInputTest, ExitsWithItsCodeAndOneLineNamingTheCause) {
    const BadInput& c = GetParam();
    TestSupport::TempResources dir;
    const fs::path script = dir.Root() / "s.jsonl";
    // Reads the first character, so a row's `script` must point at a string and never be null. A
    // text with no characters writes no file.
    if (*c.script) dir.Write("s.jsonl", c.script);
    // `--save-dir` comes before the row's own arguments so that a row can end in a flag without a
    // value: "--headless --frames" must be the end of the command line, or the next word would
    // follow `--frames` as if it were its value.
    RunResult r = RunOrvekin("--save-dir " + Quote((dir.Root() / "save").string()) + " " + Substituted(c.args, script.string()), dir.Root());
    EXPECT_EQ(r.exitCode, c.code) << r.stderrText;
    EXPECT_NE(r.stderrText.find(c.fragment), std::string::npos) << r.stderrText;
    // A bad command line is refused before the game starts: not even a warning comes first.
    if (c.code == 2) {
        EXPECT_EQ(Lines(r.stderrText).size(), 1u) << r.stderrText;
    }
    // For data errors the warnings are taken out first, so a run may warn any number of times but
    // must fail with a single line.
    EXPECT_EQ(ErrorLines(r.stderrText).size(), 1u) << r.stderrText;
}

const char* kOrderedScript = "{\"frame\": 5, \"type\": \"down\", \"x\": 10, \"y\": 10}\n{\"frame\": 3, \"type\": \"up\", \"x\": 10, \"y\": 10}\n";

// A short fragment only asks that the flag is named, a long one pins the wording. The safe areas
// fail by size: 0,0,200,50 is wider than a 100x100 screen, and 0,0,1080,2000 fits the default
// width of 1080 but not the height of 1920. "--scene=Game --scene Sandbox" shows that both
// spellings count as the same flag, and the 'Nope' row that `--quiet` does not hide a usage error.
INSTANTIATE_TEST_SUITE_P(
    Flags, RunnerBadInputTest,
    ::testing::Values(BadInput{"--headless --frames", 2, "--frames needs a value"}, BadInput{"--headless --frames -1", 2, "--frames"},
                      BadInput{"--headless --frames x", 2, "--frames"}, BadInput{"--headless --frames 1e99", 2, "--frames"},
                      BadInput{"--headless --dt 0", 2, "--dt"}, BadInput{"--headless --dt -1", 2, "--dt"},
                      BadInput{"--headless --dt nan", 2, "--dt"}, BadInput{"--headless --dt inf", 2, "--dt"},
                      BadInput{"--headless --dt soon", 2, "--dt expects a number"},
                      BadInput{"--headless --screen 0x0", 2, "--screen"}, BadInput{"--headless --screen 10x", 2, "--screen"},
                      BadInput{"--headless --screen 99999x99999", 2, "--screen expects at most 16384 pixels a side"},
                      BadInput{"--headless --screen 100x100 --safe-area 0,0,200,50", 2, "--safe-area must lie inside the --screen size"},
                      BadInput{"--headless --safe-area 0,0,1080,2000", 2, "--safe-area must lie inside the default 1080x1920 screen"},
                      BadInput{"--headless --seed 1.5", 2, "--seed"}, BadInput{"--headless --scene ../x", 2, "--scene"},
                      BadInput{"--headless --scene /abs", 2, "--scene"}, BadInput{"--headless --quiet --scene Nope", 2, "got 'Nope'"},
                      BadInput{"--headless --observe 0", 2, "--observe"}, BadInput{"--headless --platform pc", 2, "--platform"},
                      BadInput{"--headless --bogus", 2, "--bogus is not a flag"},
                      BadInput{"--headless --frames 1 --frames 2", 2, "--frames is given twice"},
                      BadInput{"--headless --scene=Game --scene Sandbox", 2, "--scene is given twice"},
                      BadInput{"--headless --events /nonexistent-folder/e.jsonl", 2,
                               "--events can not write '/nonexistent-folder/e.jsonl': the folder '/nonexistent-folder' does not exist"},
                      BadInput{"--headless --stats /nonexistent-folder/s.json", 2, "--stats can not write"},
                      BadInput{"--headless --screenshot /nonexistent-folder/s.png", 2, "--screenshot can not write"},
                      BadInput{"--headless --stats /tmp", 2, "--stats expects a file, but '/tmp' is a folder"}));

INSTANTIATE_TEST_SUITE_P(
    Data, RunnerBadInputTest,
    ::testing::Values(BadInput{"--headless --frames 1 --resources /nonexistent-folder", 3, "/nonexistent-folder"},
                      BadInput{"--headless --frames 1 --set Settings/Nowhere:debugMode=true", 3, "Settings/Nowhere"},
                      BadInput{"--headless --frames 1 --set Settings/GeneralSettings:nope=1", 3, "nope"},
                      BadInput{"--headless --frames 1 --set Settings/GeneralSettings:debugMode=maybe", 3, "debugMode"},
                      BadInput{"--headless --frames 10 --script {script}", 3, "s.jsonl:2: not valid JSON",
                               "{\"frame\": 1, \"type\": \"down\", \"x\": 1, \"y\": 1}\n{\"frame\": 2, \"type\"\n"},
                      BadInput{"--headless --frames 10 --script {script}", 3, "s.jsonl:1: field 'type'",
                               "{\"frame\": 1, \"type\": \"pinch\", \"x\": 1, \"y\": 1}\n"},
                      BadInput{"--headless --frames 10 --script {script}", 3, "s.jsonl:2: field 'frame'", kOrderedScript}));

/// Every file under `root` with its size and change time, so a run's writes show as differences.
std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> Listing(const fs::path& root) {
    // Keys are paths relative to `root` in a sorted map, so two listings compare equal whatever
    // order the folder walk takes.
    std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> out;
    // Folders are listed too, with size 0 but their real change time, so adding or removing a file
    // in a subfolder shows in that subfolder's entry.
    for (const auto& e : fs::recursive_directory_iterator(root))
        out[fs::relative(e.path(), root).string()] = {e.is_regular_file() ? e.file_size() : 0, e.last_write_time()};
    return out;
}

// The single quotes belong to the text: they carry the whole assignment through the shell as one
// argument and keep the JSON's double quotes intact.
const char* kThrowCatalogue = R"('Settings/LevelsSettings:levels=[{"prefab":"levels/fixtures/Throw","charges":3}]')";

TEST(RunnerBadInputTest, AWorldTapWithNoMainCameraIsADataErrorNamingTheLine) {
    TestSupport::TempResources dir;
    // The scene is edited below, so the test works on a copy and leaves the source tree alone.
    fs::copy(fs::path(ORVEKIN_SOURCE_DIR) / "resources", dir.Root() / "res", fs::copy_options::recursive);
    std::string scene = Slurp(dir.Root() / "res" / "scenes" / "Game.json");
    const std::string mainCamera = "\"type\": \"Engine.Camera\", \"main\": true";
    // Has to stop the test here: `replace` at npos would throw, and an unedited scene would still
    // have its main camera.
    ASSERT_NE(scene.find(mainCamera), std::string::npos) << "the Game scene's camera is written differently: update this test";
    scene.replace(scene.find(mainCamera), mainCamera.size(), "\"type\": \"Engine.Camera\", \"main\": false");
    dir.Write("res/scenes/Game.json", scene);
    dir.Write("s.jsonl", "{\"frame\": 1, \"type\": \"move\", \"x\": 5, \"y\": 5}\n{\"frame\": 3, \"type\": \"down\", \"world\": [0, 0, 0]}\n");
    RunResult r = RunOrvekin("--headless --frames 30 --resources " + Quote((dir.Root() / "res").string()) + " --script " +
                                 Quote((dir.Root() / "s.jsonl").string()) + " --save-dir " + Quote((dir.Root() / "save").string()),
                             dir.Root());
    EXPECT_EQ(r.exitCode, 3) << r.stderrText;
    EXPECT_NE(r.stderrText.find("s.jsonl:2: field 'world' could not be projected"), std::string::npos) << r.stderrText;
    EXPECT_EQ(ErrorLines(r.stderrText).size(), 1u) << r.stderrText;
}

TEST(RunnerBadInputTest, ARunOverAReadOnlyResourceTreeWritesOnlyItsSaveFolderAndItsOutputs) {
    TestSupport::TempResources dir;
    const fs::path res = dir.Root() / "res", work = dir.Root() / "work", out = dir.Root() / "out";
    fs::copy(fs::path(ORVEKIN_SOURCE_DIR) / "resources", res, fs::copy_options::recursive);
    fs::create_directories(work);
    // `out` must exist before the run, since an output flag that points into a missing folder is
    // refused with exit code 2.
    fs::create_directories(out);
    // Read-only for a player's account; the listings below also catch writes by a user who may
    // write anyway (tests run as root on CI).
    for (const auto& e : fs::recursive_directory_iterator(res)) fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::remove);
    // Taken after the permissions are changed and the folders made, so the set-up itself can not
    // show as a difference.
    const auto resBefore = Listing(res), workBefore = Listing(work);
    const fs::path script = fs::path(ORVEKIN_SOURCE_DIR) / "tests" / "scripts" / "throw_win.jsonl";
    RunResult r = RunOrvekin(std::string("--headless --frames 900 --set ") + kThrowCatalogue + " --resources " + Quote(res.string()) +
                                 " --script " + Quote(script.string()) + " --events " + Quote((out / "e.jsonl").string()) + " --stats " +
                                 Quote((out / "s.json").string()) + " --save-dir " + Quote((dir.Root() / "save").string()),
                             work);
    // Gives write permission back so that the copy can be deleted: an ordinary user can not remove
    // entries from a folder without it. Changing permissions leaves the last write time alone, so
    // the listing below still compares with the one taken before.
    for (const auto& e : fs::recursive_directory_iterator(res)) fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    // Makes sure the run got as far as a won round; a run that stopped early would pass the
    // listing checks without having had much to write.
    EXPECT_FALSE(Where(EventsOf(out / "e.jsonl"), "round", "state", "Completed").empty()) << "the run played and saved a win";
    EXPECT_TRUE(fs::exists(dir.Root() / "save" / "prefs.json"));
    EXPECT_TRUE(Listing(res) == resBefore) << "the run wrote into its resources";
    auto workAfter = Listing(work);
    workAfter.erase("stderr.txt");  // the test's own capture of standard error
    EXPECT_TRUE(workAfter == workBefore) << "the run wrote into its working folder";
    std::vector<std::string> outputs;
    for (const auto& e : fs::directory_iterator(out)) outputs.push_back(e.path().filename().string());
    // `directory_iterator` gives names in no set order, so they are sorted before the comparison.
    std::sort(outputs.begin(), outputs.end());
    // Compares the whole list, so an extra file beside the two outputs fails as surely as a
    // missing one.
    EXPECT_EQ(outputs, (std::vector<std::string>{"e.jsonl", "s.json"}));
}

}  // namespace
