// The debug strip: the level picker's options and picks, the next and previous buttons, and the
// reset, which leaves a fresh install's store (also when the round is won in the tap's frame)
// and keeps the device identifier; without debug mode there is no strip.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/TypeRegistry.h"
#include "engine/services/Device.h"
#include "engine/services/PreferenceStore.h"
#include "engine/ui/Dropdown.h"
#include "game/gameplay/GameState.h"
#include "game/gameplay/LevelLoader.h"
#include "game/system/PlayerProgress.h"
#include "tests/game/RoundFixtures.h"
#include "tests/game/ScreenFixtures.h"

using namespace Engine;
using namespace TestSupport;
using Orvekin::Enums::SaveKey;
using Orvekin::Gameplay::GameState;
using Orvekin::Gameplay::LevelLoader;
using Orvekin::System::PlayerProgress;

namespace {

const std::string kDropdown = std::string(kDebugStrip) + "/LevelsDropdown";
const std::string kPrevious = std::string(kDebugStrip) + "/PreviousLevel";
const std::string kNext = std::string(kDebugStrip) + "/NextLevel";
const std::string kReset = std::string(kDebugStrip) + "/ResetProgress";

/// A catalogue of `count` Crowd levels whose last one repeats, debug mode on.
GameHarness::Options DebugGame(int count, std::filesystem::path saveDir = {}) {
    GameHarness::Options o;
    o.debugMode = true;
    o.startCycleWithLevel = count;
    o.saveDir = std::move(saveDir);
    o.levels = nlohmann::json::array();
    for (int i = 0; i < count; ++i) o.levels.push_back({{"prefab", "levels/fixtures/Crowd"}, {"charges", 3}});
    return o;
}

/// Plays the scene's first frame, then steps until the game screen takes touches.
void UntilPlayable(GameHarness& game) {
    game.Step();
    ASSERT_TRUE(StepUntil(game, [&] { return Touchable(ScreenPanel(game, "Game")); }, 120));
}

int StoredLevel() { return PlayerProgress::LoadValue(SaveKey::Level, int32_t{-1}); }

/// The keys of the save file on disk.
std::vector<std::string> KeysOnDisk(GameHarness& game) {
    nlohmann::json file = nlohmann::json::parse(std::ifstream(game.App().GetService<PreferenceStore>().FilePath()));
    std::vector<std::string> keys;
    for (const auto& [key, _] : file["values"].items()) keys.push_back(key);
    return keys;
}

/// Wins the round in its update while armed: a win in the same frame as a tap on the strip.
struct WinInUpdate : Component {
    static inline bool armed = false;
    void OnUpdate(float) override {
        if (!std::exchange(armed, false)) return;
        if (GameState::Instance()->State() == Orvekin::Enums::RoundState::InProgress) GameState::Instance()->Win();
    }
};

}  // namespace

TEST(DebugControlsTest, TheLevelPickerListsEveryLevelOfTheCatalogue) {
    GameHarness game(DebugGame(12));
    game.Step();
    const Dropdown& dropdown = *SceneObject(game, kDropdown).GetComponent<Dropdown>();
    std::vector<std::string> expected;
    for (int i = 1; i <= 12; ++i) expected.push_back("Level " + std::to_string(i));
    EXPECT_EQ(dropdown.Options(), expected);
    EXPECT_EQ(dropdown.Value(), 0);
}

TEST(DebugControlsTest, PickingLevelFiveStoresFourAndReloadsOnIt) {
    GameHarness game(DebugGame(12));
    UntilPlayable(game);
    Tap(game, kDropdown);
    game.Step();
    ASSERT_TRUE(SceneObject(game, kDropdown).GetComponent<Dropdown>()->IsExpanded());
    Tap(game, "ScreensCanvas/Dropdown List/Content/Item 4");
    game.Step();
    EXPECT_EQ(StoredLevel(), 4);
    ASSERT_EQ(game.Events("level_load").size(), 2u);
    EXPECT_EQ(game.Events("level_load").back()["number"], 4);
    EXPECT_EQ(game.Events("debug").back(), (nlohmann::json{{"frame", game.Events("debug").back()["frame"]}, {"kind", "debug"},
                                                           {"action", "select"}, {"level", 4}}));
    game.Step();
    EXPECT_EQ(LevelLoader::Instance()->LevelNumber(), 4);
}

TEST(DebugControlsTest, PreviousOnLevelZeroWritesNothingAndDoesNotReload) {
    GameHarness game(DebugGame(3));
    UntilPlayable(game);
    const size_t saves = game.Events("save").size();
    Tap(game, kPrevious);
    game.Step(2);
    EXPECT_EQ(game.Events("save").size(), saves);
    EXPECT_EQ(game.Events("scene_load").size(), 1u);
    EXPECT_EQ(game.Events("debug").back()["action"], "previous");
}

TEST(DebugControlsTest, NextAndPreviousStepOneLevelFromThePlayedOneAndNextGoesPastTheEnd) {
    GameHarness game(DebugGame(2));
    UntilPlayable(game);
    Tap(game, kNext);
    game.Step();
    EXPECT_EQ(game.Events("level_load").back()["number"], 1);
    UntilPlayable(game);
    Tap(game, kNext);
    game.Step();
    EXPECT_EQ(StoredLevel(), 2) << "past the catalogue's end";
    EXPECT_EQ(game.Events("level_load").back()["number"], 2);
    EXPECT_EQ(game.Events("level_load").back()["index"], 1) << "the cycling decides what plays";
    UntilPlayable(game);
    Tap(game, kPrevious);
    game.Step();
    EXPECT_EQ(game.Events("level_load").back()["number"], 1);
    std::vector<std::string> actions;
    for (const auto& e : game.Events("debug")) actions.push_back(e["action"]);
    EXPECT_EQ(actions, (std::vector<std::string>{"next", "next", "previous"}));
}

TEST(DebugControlsTest, ResetOnAnEmptyStoreStillReloads) {
    GameHarness game(DebugGame(1));
    UntilPlayable(game);
    game.App().GetService<PreferenceStore>().DeleteAll();
    Tap(game, kReset);
    game.Step();
    EXPECT_EQ(game.Events("scene_load").size(), 2u);
    EXPECT_EQ(game.Events("debug").back()["action"], "reset");
    EXPECT_EQ(StoredLevel(), 0);
}

struct ResetCase {
    const char* name;
    bool winInTheTapsFrame;
};

class ResetAfterPlayTest : public ::testing::TestWithParam<ResetCase> {};

// Play level 1 on an iPhone, win it (the tutorial completed, level 1 stored, attempts counted),
// continue, then reset on level 2: the store holds a fresh install's values and nothing else,
// and the device keeps its identifier. Winning in the same frame as the tap changes nothing.
TEST_P(ResetAfterPlayTest, ResetLeavesAFreshInstallsValuesAndKeepsTheDeviceId) {
    RegisterComponent<WinInUpdate>("Tests.WinInUpdate");
    GameHarness::Options o = DebugGame(3);
    o.platform = "iphone";
    o.replacedFiles["scenes/Game.json"] = EditedSourceResource(
        "scenes/Game.json", R"({"name": "GameStartPoint")", R"({"name": "Winner", "components": [{"type": "Tests.WinInUpdate"}]}, {"name": "GameStartPoint")");
    GameHarness game(o);
    const std::string deviceId = game.App().GetService<Device>().UniqueId();
    UntilPlayable(game);
    GameState::Instance()->Win();
    ASSERT_TRUE(StepUntil(game, [&] { return Touchable(ScreenPanel(game, "Completed")); }));
    Tap(game, kContinue);
    game.Step();
    UntilPlayable(game);
    ASSERT_EQ(LevelLoader::Instance()->LevelNumber(), 1);
    ASSERT_TRUE(PlayerProgress::LoadValue(SaveKey::TutorialComplete, false));
    ASSERT_FALSE(PlayerProgress::LoadValue(SaveKey::LevelsAttempts, IntMap{}).empty());
    Tap(game, kReset);
    WinInUpdate::armed = GetParam().winInTheTapsFrame;
    game.Step();
    ASSERT_EQ(game.Events("scene_load").size(), 3u);
    if (GetParam().winInTheTapsFrame) {
        EXPECT_EQ(CountEvents(game, "round", "state", "Completed"), 2u) << "the round was won before the reset";
    }
    EXPECT_EQ(KeysOnDisk(game), (std::vector<std::string>{"Progression_Level", "Settings_HapticEnabled", "Settings_SoundEnabled"}));
    EXPECT_EQ(StoredLevel(), 0);
    EXPECT_TRUE(PlayerProgress::LoadValue(SaveKey::HapticEnabled, false)) << "an iPhone's first launch vibrates";
    EXPECT_TRUE(PlayerProgress::LoadValue(SaveKey::SoundEnabled, false));
    game.Step();
    EXPECT_EQ(LevelLoader::Instance()->LevelNumber(), 0);
    EXPECT_NE(game.App().ActiveScene().Find("MainCanvas/Tutorial"), nullptr) << "a fresh install sees the tutorial";
    game.Reload();  // the next save writes only the new scene's own attempt
    game.Step();
    EXPECT_EQ(PlayerProgress::LoadValue(SaveKey::LevelsAttempts, IntMap{}), (IntMap{{1, 1}}));
    std::ifstream id(game.App().GetService<Device>().IdFilePath());
    std::string onDisk;
    std::getline(id, onDisk);
    EXPECT_EQ(onDisk, deviceId);
    EXPECT_TRUE(game.HookErrors().empty());
}

INSTANTIATE_TEST_SUITE_P(Resets, ResetAfterPlayTest,
                         ::testing::Values(ResetCase{"AfterPlay", false}, ResetCase{"WithAWinInTheSameFrame", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DebugControlsTest, WithoutDebugModeThereIsNoStrip) {
    GameHarness game(FixtureGame("Crowd"));
    UntilPlayable(game);
    EXPECT_FALSE(SceneObject(game, kDebugStrip).IsActiveSelf());
    game.App().GetService<EventLog>().ObserveEvery(1);
    game.Step();
    const nlohmann::json world = game.Events("world").back();  // kept: the list of events is a temporary
    for (const auto& button : world["ui_buttons"])
        EXPECT_EQ(button["path"].get<std::string>().find(kDebugStrip), std::string::npos) << button.dump();
}
