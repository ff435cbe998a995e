// The screens played by scripted taps on the built runner: a win ends on the completed screen and
// its continue button (found from the world record's buttons) plays the next level; a loss ends
// on the failed screen and its restart plays the level again; the settings switches flip by taps;
// in debug mode the reset leaves the save file as a fresh install has it and the device id as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/runner/RunnerProcess.h"
#include "tests/support/TempResources.h"

namespace fs = std::filesystem;

namespace {

using namespace RunnerTest;

const char* kThrowThenCrowd =
    R"('Settings/LevelsSettings:levels=[{"prefab":"levels/fixtures/Throw","charges":3},{"prefab":"levels/fixtures/Crowd","charges":3}]')";
const char* kIslands = R"('Settings/LevelsSettings:levels=[{"prefab":"levels/fixtures/Islands","charges":1}]')";
const char* kShortLives = R"('Settings/GameSettings:zombieSettings={"lifespan":3}')";

fs::path Script(const char* name) { return fs::path(ORVEKIN_SOURCE_DIR) / "tests" / "scripts" / name; }

/// One run of the runner in `dir` with its own events file; the events it wrote.
std::vector<nlohmann::json> Play(const TestSupport::TempResources& dir, const std::string& name, const std::string& args,
                                 const fs::path& save) {
    const fs::path events = dir.Root() / (name + ".events.jsonl");
    RunResult r = RunOrvekin("--headless --quiet " + args + " --events " + Quote(events.string()) + " --save-dir " + Quote(save.string()),
                             dir.Root());
    EXPECT_EQ(r.exitCode, 0) << name << ": " << r.stderrText;
    return EventsOf(events);
}

/// The centre of the button called `name` in the last world record that lists it.
nlohmann::json ButtonCentre(const std::vector<nlohmann::json>& events, const std::string& name) {
    nlohmann::json centre;
    for (const auto& world : Where(events, "world"))
        for (const auto& b : world["ui_buttons"])
            if (b["name"] == name) centre = b["centre"];
    return centre;
}

/// `base` (a script of tests/scripts, or nothing) and a tap at `centre` in `frame`, as a new script.
fs::path WithTaps(const TestSupport::TempResources& dir, const std::string& name, const char* base,
                  const std::vector<std::pair<int, nlohmann::json>>& taps) {
    std::string text = base ? Slurp(Script(base)) : std::string();
    for (const auto& [frame, centre] : taps) {
        const nlohmann::json down = {{"frame", frame}, {"type", "down"}, {"x", centre[0]}, {"y", centre[1]}};
        nlohmann::json up = down;
        up["type"] = "up";
        up["frame"] = frame + 1;
        text += down.dump() + "\n" + up.dump() + "\n";
    }
    dir.Write(name, text);
    return dir.Root() / name;
}

/// The last `screen` event that showed a screen: its type.
std::string LastShown(const std::vector<nlohmann::json>& events) {
    const auto shown = Where(events, "screen", "visible", true);
    return shown.empty() ? std::string() : shown.back()["type"].get<std::string>();
}

nlohmann::json PrefsValues(const fs::path& save) { return nlohmann::json::parse(Slurp(save / "prefs.json"))["values"]; }

}  // namespace

TEST(ScreensRunTest, TheThrowsWinEndsOnTheCompletedScreenAndItsContinuePlaysTheNextLevelWithoutTheTutorial) {
    TestSupport::TempResources dir;
    const std::string win = std::string("--frames 300 --observe 10 --set ") + kThrowThenCrowd + " --script " + Quote(Script("throw_win.jsonl").string());
    const auto first = Play(dir, "first", win, dir.Root() / "save1");
    EXPECT_EQ(LastShown(first), "Completed");
    ASSERT_EQ(Where(first, "world").back()["screen"], "Completed");
    const nlohmann::json centre = ButtonCentre(first, "Continue");
    ASSERT_TRUE(centre.is_array()) << "the continue button takes taps by frame 300";

    const fs::path script = WithTaps(dir, "continue.jsonl", "throw_win.jsonl", {{300, centre}});
    const auto second = Play(dir, "second", std::string("--frames 360 --observe 10 --set ") + kThrowThenCrowd + " --script " + Quote(script.string()),
                             dir.Root() / "save2");
    const auto loads = Where(second, "level_load");
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[1]["number"], 1);
    EXPECT_EQ(loads[1]["template"], "levels/fixtures/Crowd");
    const long reloadedAt = loads[1]["frame"];
    for (const auto& world : Where(second, "world"))
        if (world["frame"].get<long>() > reloadedAt) {
            EXPECT_FALSE(world.contains("tutorial_opacity")) << "no tutorial after the win";
        }
    EXPECT_EQ(Where(second, "world").back()["shown_level"], 2);
}

// The level's one flask turns the square's walkers; the islanders are out of reach, the 3 s
// zombies die confused and the round is lost.
TEST(ScreensRunTest, ALossEndsOnTheFailedScreenAndItsRestartPlaysTheLevelAgainAsASecondAttempt) {
    TestSupport::TempResources dir;
    const std::string lose = std::string("--frames 360 --observe 10 --set ") + kIslands + " --set " + kShortLives;
    const auto first = Play(dir, "first", lose + " --script " + Quote(Script("islands_lose.jsonl").string()), dir.Root() / "save1");
    EXPECT_EQ(LastShown(first), "Failed");
    const nlohmann::json centre = ButtonCentre(first, "Restart");
    ASSERT_TRUE(centre.is_array());

    const fs::path save = dir.Root() / "save2";
    const fs::path script = WithTaps(dir, "restart.jsonl", "islands_lose.jsonl", {{360, centre}});
    const auto second = Play(dir, "second", std::string("--frames 400 --set ") + kIslands + " --set " + kShortLives + " --script " +
                                                Quote(script.string()),
                             save);
    const auto starts = Where(second, "analytics", "event", "level_start");
    ASSERT_EQ(starts.size(), 2u) << "the level played again";
    EXPECT_EQ(starts[1]["level"], 1);
    EXPECT_EQ(Where(second, "level_load").back()["number"], 0);
    // The level start carries no attempt (its analytics event has none); the count is stored.
    EXPECT_EQ(PrefsValues(save)["Analytics_LevelsAttempts"]["value"], (nlohmann::json{{"1", 2}}));
}

TEST(ScreensRunTest, TapsOnTheGearAndTheSwitchesTurnSoundAndVibrationOffAndStoreThem) {
    TestSupport::TempResources dir;
    const std::string base = std::string("--platform iphone --observe 10 --set ") + kThrowThenCrowd;
    const auto look = Play(dir, "look", base + " --frames 60", dir.Root() / "save1");
    const nlohmann::json gear = ButtonCentre(look, "GearBack");
    ASSERT_TRUE(gear.is_array());
    const auto open = Play(dir, "open", base + " --frames 100 --script " + Quote(WithTaps(dir, "open.jsonl", nullptr, {{60, gear}}).string()),
                           dir.Root() / "save2");
    const nlohmann::json sound = ButtonCentre(open, "Sound"), vibration = ButtonCentre(open, "Vibration"), close = ButtonCentre(open, "Close");
    ASSERT_TRUE(sound.is_array() && vibration.is_array() && close.is_array());

    const fs::path save = dir.Root() / "save3";
    const fs::path script = WithTaps(dir, "switches.jsonl", nullptr, {{60, gear}, {100, sound}, {110, vibration}, {120, close}});
    const auto played = Play(dir, "switches", base + " --frames 160 --script " + Quote(script.string()), save);
    const auto switches = Where(played, "switch");
    ASSERT_EQ(switches.size(), 4u) << "the two stored values at start, then the two taps";
    EXPECT_EQ(switches[2]["name"], "sound");
    EXPECT_EQ(switches[2]["on"], false);
    EXPECT_EQ(switches[3]["name"], "vibration");
    EXPECT_EQ(switches[3]["on"], false);
    EXPECT_EQ(Where(played, "settings").size(), 2u) << "opened and closed";
    EXPECT_EQ(Where(played, "haptic", "enabled", false).size(), 1u);
    const nlohmann::json prefs = PrefsValues(save);
    EXPECT_EQ(prefs["Settings_SoundEnabled"]["value"], false);
    EXPECT_EQ(prefs["Settings_HapticEnabled"]["value"], false);
    EXPECT_EQ(Where(played, "world").back()["screen"], "Game");
}

// Win the first level, continue, then reset on the second: the save file is a fresh install's
// (the platform's defaults and level 0; the attempt the new scene counts is written by the exit's
// save, the old ones are gone) and the device id file is untouched.
TEST(ScreensRunTest, InDebugModeResetAfterAWinLeavesAFreshInstallsSaveAndTheDeviceId) {
    TestSupport::TempResources dir;
    const std::string debug = std::string("--platform android --observe 10 --set Settings/GeneralSettings:debugMode=true --set ") + kThrowThenCrowd;
    const auto first = Play(dir, "first", debug + " --frames 300 --script " + Quote(Script("throw_win.jsonl").string()), dir.Root() / "save1");
    const nlohmann::json next = ButtonCentre(first, "Continue");
    ASSERT_TRUE(next.is_array());
    const auto second = Play(dir, "second",
                             debug + " --frames 400 --script " + Quote(WithTaps(dir, "continue.jsonl", "throw_win.jsonl", {{300, next}}).string()),
                             dir.Root() / "save2");
    const nlohmann::json reset = ButtonCentre(second, "ResetProgress");
    ASSERT_TRUE(reset.is_array()) << "the debug strip is up on the second level";

    const fs::path save = dir.Root() / "save3";
    const std::string deviceId = "3f2b8c1e-9a4d-4e6f-8b2a-1c3d5e7f9a0b";
    fs::create_directories(save);
    std::ofstream(save / "device_id") << deviceId << "\n";
    const fs::path script = WithTaps(dir, "reset.jsonl", "throw_win.jsonl", {{300, next}, {400, reset}});
    const auto played = Play(dir, "reset", debug + " --frames 460 --script " + Quote(script.string()), save);
    ASSERT_EQ(Where(played, "debug", "action", "reset").size(), 1u);
    ASSERT_EQ(Where(played, "level_load").size(), 3u);
    EXPECT_EQ(Where(played, "level_load").back()["number"], 0);
    const nlohmann::json prefs = PrefsValues(save);
    std::vector<std::string> keys;
    for (const auto& [key, _] : prefs.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"Analytics_LevelsAttempts", "Progression_Level", "Settings_HapticEnabled", "Settings_SoundEnabled"}));
    EXPECT_EQ(prefs["Progression_Level"]["value"], 0);
    EXPECT_EQ(prefs["Settings_SoundEnabled"]["value"], true);
    EXPECT_EQ(prefs["Settings_HapticEnabled"]["value"], false) << "android's first launch";
    EXPECT_EQ(prefs["Analytics_LevelsAttempts"]["value"], (nlohmann::json{{"1", 1}})) << "only the fresh scene's own attempt";
    EXPECT_EQ(Slurp(save / "device_id"), deviceId + "\n");
}
