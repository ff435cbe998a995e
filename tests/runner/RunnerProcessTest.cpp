// The `orvekin` binary end to end: exit codes, the events file, determinism, save folder writes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/support/TempResources.h"

namespace fs = std::filesystem;

namespace {

struct RunResult {
    int exitCode = -1;
    std::string stderrText;
};

std::string Quote(const std::string& s) { return "'" + s + "'"; }

/// Runs `binary` with `args` from the working folder `workDir`.
RunResult RunOrvekin(const std::string& args, const fs::path& workDir, const fs::path& binary = ORVEKIN_BINARY) {
    fs::path err = workDir / "stderr.txt";
    std::string cmd = "cd " + Quote(workDir.string()) + " && " + Quote(binary.string()) + " " + args + " 2>" + Quote(err.string()) +
                      " >/dev/null";
    int status = std::system(cmd.c_str());
    RunResult r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(err);
    std::stringstream s;
    s << in.rdbuf();
    r.stderrText = s.str();
    return r;
}

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(RunnerProcessTest, HeadlessRunWritesTheEventsFileAndExitsZero) {
    TestSupport::TempResources dir;
    fs::path events = dir.Root() / "f.jsonl";
    RunResult r = RunOrvekin("--headless --scene Game --frames 60 --events " + Quote(events.string()) + " --save-dir " +
                          Quote((dir.Root() / "save").string()),
                      dir.Root());
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    std::string text = Slurp(events);
    EXPECT_NE(text.find(R"({"frame":0,"kind":"scene_load")"), std::string::npos);
    EXPECT_NE(text.find(R"("kind":"level_load")"), std::string::npos);
    // Everything the run wrote is in the save folder it was given.
    EXPECT_TRUE(fs::exists(dir.Root() / "save" / "prefs.json"));
}

struct ExitCase {
    const char* args;
    int code;
    const char* fragment;
};

class RunnerExitTest : public ::testing::TestWithParam<ExitCase> {};

TEST_P(RunnerExitTest, PrintsOneLineAndExitsWithTheRightCode) {
    TestSupport::TempResources dir;
    RunResult r = RunOrvekin(std::string(GetParam().args) + " --save-dir " + Quote(dir.Root().string()), dir.Root());
    EXPECT_EQ(r.exitCode, GetParam().code);
    EXPECT_NE(r.stderrText.find(GetParam().fragment), std::string::npos) << r.stderrText;
    EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1) << r.stderrText;
}

INSTANTIATE_TEST_SUITE_P(Codes, RunnerExitTest,
                         ::testing::Values(ExitCase{"--frames x", 2, "--frames"}, ExitCase{"--headless --dt soon", 2, "--dt expects a number"},
                                           ExitCase{"--headless --platform pc", 2, "--platform"},
                                           ExitCase{"--headless --frames 1 --set Settings/GeneralSettings:nope=1", 3, "nope"},
                                           ExitCase{"--headless --frames 1 --resources /nonexistent-folder", 3, "/nonexistent-folder"}));

TEST(RunnerProcessTest, BrokenDataFileExitsThreeNamingTheFile) {
    TestSupport::TempResources res;
    fs::copy(fs::path(ORVEKIN_SOURCE_DIR) / "resources", res.Root(), fs::copy_options::recursive);
    res.Write("levels/Courtyard.json", R"({"name": "Courtyard", "components": [{"type": "Orvekin.Gameplay.Level", "timeBurst": "yes"}]})");
    RunResult r = RunOrvekin("--headless --frames 5 --resources " + Quote(res.Root().string()) + " --save-dir " +
                          Quote((res.Root() / "save").string()),
                      res.Root());
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.stderrText.find("levels/Courtyard.json"), std::string::npos) << r.stderrText;
    EXPECT_NE(r.stderrText.find("timeBurst"), std::string::npos) << r.stderrText;
}

struct BrokenSettingsRun {
    const char* file;
    const char* content;  // nullptr: the file is deleted from the copy
    const char* fragment;
};

class BrokenSettingsRunTest : public ::testing::TestWithParam<BrokenSettingsRun> {};

TEST_P(BrokenSettingsRunTest, ExitsThreeWithOneLineNamingTheFile) {
    const BrokenSettingsRun& c = GetParam();
    TestSupport::TempResources res;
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
    EXPECT_NE(r.stderrText.find(std::string("\"") + c.file + "\""), std::string::npos) << r.stderrText;
    EXPECT_NE(r.stderrText.find(c.fragment), std::string::npos) << r.stderrText;
    EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1) << r.stderrText;
}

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
const std::string kKey = "Ab-_" + std::string(40, 'x') + std::string(40, '7') + "Zz";

/// The `sdk` events of a run, by sdk name.
std::map<std::string, nlohmann::json> SdkEvents(const fs::path& events) {
    std::map<std::string, nlohmann::json> out;
    std::ifstream in(events);
    for (std::string line; std::getline(in, line);) {
        auto e = nlohmann::json::parse(line);
        if (e["kind"] == "sdk") out[e["sdk"]] = e;
    }
    return out;
}

TEST(RunnerProcessTest, BuildConfigIsReadBesideTheBinaryAndInTheWorkingFolder) {
    TestSupport::TempResources dir;
    fs::path binDir = dir.Root() / "bin";
    fs::path work = dir.Root() / "work";
    fs::create_directories(binDir);
    fs::create_directories(work);
    std::error_code ec;
    fs::create_hard_link(ORVEKIN_BINARY, binDir / "orvekin", ec);  // the binary finds its folder from its own path
    if (ec) fs::copy_file(ORVEKIN_BINARY, binDir / "orvekin");
    dir.Write("bin/build-config.json", R"({"attributionAppToken": ")" + kToken + R"(", "adSdkKey": "too-short"})");
    dir.Write("work/build-config.json", R"({"adSdkKey": ")" + kKey + "\"}");

    fs::path events = dir.Root() / "e.jsonl";
    RunResult r = RunOrvekin("--headless --frames 3 --resources " + Quote((fs::path(ORVEKIN_SOURCE_DIR) / "resources").string()) +
                                 " --events " + Quote(events.string()) + " --save-dir " + Quote((dir.Root() / "save").string()),
                             work, binDir / "orvekin");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    auto sdks = SdkEvents(events);
    EXPECT_EQ(sdks["attribution"]["step"], "start") << "the token came from beside the binary";
    EXPECT_EQ(sdks["attribution"]["config"]["app_token"], "a1b2…");
    EXPECT_EQ(sdks["ad_mediation"]["step"], "start") << "the working folder's key replaced the binary folder's";
    EXPECT_EQ(sdks["ad_mediation"]["config"]["sdk_key"], "Ab-_…");
    const std::string all = Slurp(events) + r.stderrText;
    EXPECT_EQ(all.find(kToken), std::string::npos) << "a secret shown whole";
    EXPECT_EQ(all.find(kKey), std::string::npos) << "a secret shown whole";
    EXPECT_NE(all.find("Build settings read from \\\"" + (work / "build-config.json").string()), std::string::npos);
}

TEST(RunnerProcessTest, BadBuildConfigInTheWorkingFolderExitsThreeNamingIt) {
    TestSupport::TempResources dir;
    dir.Write("build-config.json", R"({"attributionAppToken": 12})");
    RunResult r = RunOrvekin("--headless --frames 3 --save-dir " + Quote((dir.Root() / "save").string()), dir.Root());
    EXPECT_EQ(r.exitCode, 3) << r.stderrText;
    EXPECT_NE(r.stderrText.find((dir.Root() / "build-config.json").string()), std::string::npos) << r.stderrText;
    EXPECT_NE(r.stderrText.find("\"attributionAppToken\""), std::string::npos) << r.stderrText;
    EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1) << r.stderrText;
}

TEST(RunnerProcessTest, SameFlagsSeedAndScriptGiveTheSameEventsFile) {
    TestSupport::TempResources dir;
    dir.Write("tap.jsonl", R"({"frame":10,"type":"down","x":540,"y":900}
{"frame":12,"type":"move","x":560,"y":950}
{"frame":14,"type":"up","x":560,"y":950}
)");
    std::string outputs[2];
    for (int i = 0; i < 2; ++i) {
        fs::path events = dir.Root() / ("run" + std::to_string(i) + ".jsonl");
        RunResult r = RunOrvekin("--headless --frames 120 --seed 7 --observe 30 --script " + Quote((dir.Root() / "tap.jsonl").string()) +
                              " --events " + Quote(events.string()) + " --save-dir " +
                              Quote((dir.Root() / ("save" + std::to_string(i))).string()),
                          dir.Root());
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        outputs[i] = Slurp(events);
    }
    EXPECT_FALSE(outputs[0].empty());
    EXPECT_EQ(outputs[0], outputs[1]);
}

}  // namespace
