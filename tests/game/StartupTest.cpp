// Start-up once per launch, progress defaults per platform, second launch, debug console.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/Time.h"
#include "engine/services/Haptics.h"
#include "engine/services/PreferenceStore.h"
#include "engine/ui/TextLabel.h"
#include "game/system/PlayerProgress.h"
#include "tests/game/GameHarness.h"
#include "tests/game/RoundFixtures.h"
#include "tests/support/ReadOnlyFolder.h"

using namespace Engine;
using Orvekin::Enums::SaveKey;
using Orvekin::System::PlayerProgress;
using TestSupport::GameHarness;

namespace {

// One platform name and the haptic default expected on it. The sound and level defaults are not
// part of the case because the test expects the same ones everywhere.
struct PlatformCase {
    const char* platform;
    bool vibration;
};

class FirstLaunchTest : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(FirstLaunchTest, WritesDefaultsAndSwitchesHapticsByPlatform) {
    GameHarness game({.platform = GetParam().platform});
    // The start-up writes the defaults while the scene loads; the settings panel writes its
    // switches back in the first frame, after this.
    EXPECT_FALSE(std::filesystem::exists(game.SaveDir() / "prefs.json.bak")) << "the defaults are one save, not three";
    game.Step(3);
    // Each fallback here is a value the test does not expect, so a missing key fails instead of
    // passing by luck. For iphone the haptic read expects true and falls back to false, for
    // android the reverse, and the level expects 0 and falls back to -1.
    EXPECT_TRUE(PlayerProgress::LoadValue(SaveKey::SoundEnabled, false));
    EXPECT_EQ(PlayerProgress::LoadValue(SaveKey::HapticEnabled, !GetParam().vibration), GetParam().vibration);
    EXPECT_EQ(PlayerProgress::LoadValue(SaveKey::Level, int32_t{-1}), 0);
    auto& store = game.App().GetService<PreferenceStore>();
    EXPECT_FALSE(store.HasKey("Progression_Tutorial"));
    EXPECT_FALSE(store.HasKey("Analytics_LevelsAttempts")) << "the attempt is counted, but written only at the next save";
    // What is on disk is exactly the three defaults.
    nlohmann::json file = nlohmann::json::parse(std::ifstream(store.FilePath()));
    // The JSON library keeps object keys sorted, so the expected list is alphabetical and says
    // nothing of the order in which the defaults were written.
    std::vector<std::string> keys;
    for (const auto& [key, _] : file["values"].items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"Progression_Level", "Settings_HapticEnabled", "Settings_SoundEnabled"}));
    EXPECT_EQ(game.App().GetService<Haptics>().IsEnabled(), GetParam().vibration);
    EXPECT_EQ(Time::TargetFrameRate(), 60);
}

INSTANTIATE_TEST_SUITE_P(Platforms, FirstLaunchTest,
                         ::testing::Values(PlatformCase{"iphone", true}, PlatformCase{"android", false}, PlatformCase{"desktop", false}));

TEST(StartupTest, DefaultsAKilledFirstLaunchLeftOutAreFilledInAndStoredOnesKept) {
    TestSupport::TempResources save;
    // The save holds one of the three defaults, with the value opposite to the one a first launch
    // writes. Had the start-up overwritten it, the sound switch would read true.
    save.Write("prefs.json", R"({"version": 1, "values": {"Settings_SoundEnabled": {"type": "bool", "value": false}}})");
    GameHarness game({.platform = "iphone", .saveDir = save.Root()});
    game.Step();
    EXPECT_FALSE(PlayerProgress::LoadValue(SaveKey::SoundEnabled, true)) << "a stored value is not replaced";
    EXPECT_TRUE(PlayerProgress::LoadValue(SaveKey::HapticEnabled, false));
    EXPECT_EQ(PlayerProgress::LoadValue(SaveKey::Level, int32_t{-1}), 0);
    GameHarness next({.platform = "iphone", .saveDir = save.Root()});
    EXPECT_TRUE(next.App().GetService<PreferenceStore>().HasKey("Settings_HapticEnabled")) << "and they reached the file";
}

TEST(StartupTest, DamagedSaveInAReadOnlyFolderStartsWithTheDefaultsInMemory) {
    TestSupport::TempResources save;
    // The damaged file has to be written before the folder is made read-only. Locals are destroyed
    // in reverse order, so the game ends first, then the read-only guard, and the temporary folder
    // goes last.
    save.Write("prefs.json", "{ torn write");
    TestSupport::ReadOnlyFolder readOnly(save.Root());
    if (!readOnly.Ok()) GTEST_SKIP() << "this file system lets the test write into any folder";
    GameHarness game({.saveDir = save.Root()});
    game.Step(3);
    EXPECT_EQ(game.Events("level_load").size(), 1u) << "the game started";
    EXPECT_TRUE(PlayerProgress::LoadValue(SaveKey::SoundEnabled, false));
    EXPECT_EQ(PlayerProgress::LoadValue(SaveKey::Level, int32_t{-1}), 0);
    int warnings = 0;
    // Each comparison adds 0 or 1, so this counts the warnings that mention the save file. Exactly
    // one is expected: the damage must be reported, but not again for each value or frame.
    for (auto& e : game.Events("log"))
        warnings += e["level"] == "warning" && e["text"].get<std::string>().find("prefs.json") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(game.Events("save").empty());
}

TEST(StartupTest, TargetFrameRateComesFromTheGeneralSettings) {
    GameHarness game({.replacedFiles = {{"Settings/GeneralSettings.json",
                                         R"({"type": "Orvekin.Settings.GeneralSettings", "targetFrameRate": 45})"}}});
    // Read without a step, so the rate must already be set when the game has been constructed. The
    // 45 differs from the 60 that the unreplaced settings give, so it can only come from this
    // file.
    EXPECT_EQ(Time::TargetFrameRate(), 45);
}

TEST(StartupTest, SdksStartOnceInTheirFixedOrder) {
    GameHarness game({});
    game.Step(2);
    // The reload is what tests "once": a second start would append its names again, and the
    // comparison below checks the length of the list as well as its order.
    game.Reload();
    game.Step(2);
    std::vector<std::string> order;
    for (const auto& e : game.Events("sdk")) order.push_back(e["sdk"]);
    EXPECT_EQ(order, (std::vector<std::string>{"second_analytics", "attribution", "ad_mediation"}));
}

TEST(StartupTest, SecondLaunchKeepsTheSavedLevel) {
    TestSupport::TempResources save;
    {
        // The inner scope destroys the first game before the second opens the same folder, so the
        // level can pass between them only through what was saved.
        GameHarness first({.saveDir = save.Root()});
        first.Step();
        PlayerProgress::SaveValue(SaveKey::Level, int32_t{7});
    }
    GameHarness second({.saveDir = save.Root()});
    second.Step();
    // Both the fallback and the first-launch default are 0, so reading 7 proves that the stored
    // value was found and that the start-up left it alone.
    EXPECT_EQ(PlayerProgress::LoadValue(SaveKey::Level, int32_t{0}), 7);
}

TEST(StartupTest, StartUpRunsOncePerLaunchAcrossReloads) {
    GameHarness game({.debugMode = true});
    game.Step(2);
    game.Reload();
    game.Step(2);
    game.Reload();
    game.Step(2);
    // Three scenes are loaded in this launch, the first and two reloads. What belongs to the
    // launch is therefore expected once, and what belongs to a scene three times.
    EXPECT_EQ(game.Events("debug_console").size(), 1u);
    int gameStarts = 0;
    for (auto& e : game.Events("analytics")) gameStarts += e["event"] == "game_start";
    EXPECT_EQ(gameStarts, 1);
    EXPECT_EQ(game.Events("scene_load").size(), 3u);
    // One start-up object and one SDK object survive; the reloaded scene's copies were removed.
    int startPoints = 0;
    // Counts by name over the app's objects, so a copy left behind by either reload would raise
    // the total above one.
    game.App().ForEachObject([&](Object& o) { startPoints += o.Name() == "GameStartPoint"; });
    EXPECT_EQ(startPoints, 1);
    // The defaults were written once: besides the settings panel's switch of every scene (each
    // followed by its `switch` event), the first launch's haptic switch was the only one.
    const size_t panelSwitches = TestSupport::CountEvents(game, "switch", "name", "vibration");
    EXPECT_EQ(panelSwitches, 3u);
    // One haptic switch from the first launch and one from the panel in each of three scenes make
    // four.
    EXPECT_EQ(game.Events("haptic").size(), 1u + panelSwitches);
    EXPECT_EQ(game.Events("sdk").size(), 3u);
}

TEST(StartupTest, PauseRaisesTheSaveSignalOncePerLiveStore) {
    GameHarness game({});
    game.Step();
    int saves = 0;
    // The signal belongs to the class and outlives this test, while the callback refers to the
    // local `saves`. It must be unsubscribed before the test returns, or a later raise would write
    // to a dead variable. The checks below are all EXPECT, which do not return early, so that line
    // is reached.
    SignalToken t = PlayerProgress::OnSave.Subscribe([&] { ++saves; });
    game.App().Pause(true);
    EXPECT_EQ(saves, 1);
    game.App().Pause(false);
    EXPECT_EQ(saves, 1);

    Object& second = game.App().CreateObject("SecondProgress");
    second.AddComponent<PlayerProgress>();
    // The count goes from 1 to 3 here because each live store raises the signal for itself. After
    // one is destroyed, the next pause adds a single raise and makes it 4.
    game.App().Pause(true);
    EXPECT_EQ(saves, 3) << "two live stores: two raises";
    game.App().DestroyNow(second);
    game.App().Pause(true);
    EXPECT_EQ(saves, 4) << "the destroyed store no longer reacts";
    PlayerProgress::OnSave.Unsubscribe(t);
}

}  // namespace

namespace {

TEST(StartupTest, DebugModeShowsTheConsoleOverlayWithTheLatestLines) {
    GameHarness game({.debugMode = true});
    // Logged before the first step, so the overlay must also show lines that were written before
    // it was first updated.
    Log::Info("overlay probe line");
    game.Step(2);
    Object* overlay = game.App().PersistentScene().Find("DebugConsoleOverlay");
    ASSERT_NE(overlay, nullptr);
    auto labels = overlay->GetComponentsInChildren<TextLabel>();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_NE(labels[0]->Text().find("overlay probe line"), std::string::npos);
    // The counterpart without debug mode: the overlay must be absent altogether, not just hidden.
    GameHarness plain({});
    plain.Step();
    EXPECT_EQ(plain.App().PersistentScene().Find("DebugConsoleOverlay"), nullptr);
}

}  // namespace
