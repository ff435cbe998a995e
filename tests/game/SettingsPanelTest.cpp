// The settings menu: the switches' pictures and stored values on a first launch per platform,
// taps that flip and store them, sound off cutting a playing clip, the open and close animations
// interrupting each other, and the restore-purchases button shown only on Android.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/Audio.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/services/Haptics.h"
#include "engine/services/PreferenceStore.h"
#include "engine/ui/UiImage.h"
#include "game/enums/SaveKey.h"
#include "game/enums/SoundType.h"
#include "game/system/PlayerProgress.h"
#include "game/system/SoundSystem.h"
#include "game/ui/SettingsPanel.h"
#include "tests/game/RoundFixtures.h"
#include "tests/game/ScreenFixtures.h"

using namespace Engine;
using namespace TestSupport;
using Orvekin::Enums::SaveKey;
using Orvekin::System::PlayerProgress;
using Orvekin::System::SoundSystem;
using Orvekin::UI::SettingsPanel;

namespace {

// The menu is animated on two objects: this window carries the scale, while its parent kMenu
// carries the active flag and the canvas group. The paths must stay nested like this, since the
// buttons are looked up below the window.
constexpr const char* kWindow = "PopupCanvas/Settings/Menu/Window";
constexpr const char* kMenu = "PopupCanvas/Settings/Menu";

// Asks for the instance on each call, so after a reload it yields the new scene's panel. The
// pointer is not checked, so a scene with a panel must be loaded.
SettingsPanel& Panel() { return *SettingsPanel::Instance(); }

/// The region name the switch's picture shows ("sound_on", "vibration_off", …).
std::string Picture(GameHarness& game, const std::string& name) {
    const std::string& region = SceneObject(game, std::string(kWindow) + "/" + name).GetComponent<UiImage>()->SpriteRegion().name;
    // Keeps what follows the '#', so "atlas#sound_on" gives "sound_on". Without a '#', npos + 1
    // wraps round to 0 and the whole name is returned.
    return region.substr(region.find('#') + 1);
}

CanvasGroup& MenuGroup(GameHarness& game) { return *SceneObject(game, kMenu).GetComponent<CanvasGroup>(); }
// Despite its name this is the transform of the window inside the menu, the object whose scale the
// open and close animations change.
Transform& MenuTransform(GameHarness& game) { return SceneObject(game, kWindow).GetTransform(); }

// What a first launch on one platform should give. The sound has no field here because it is
// expected to be on for each of them.
struct FirstLaunchCase {
    const char* platform;
    bool vibration;
    bool restoreShown;
};

class SettingsFirstLaunchTest : public ::testing::TestWithParam<FirstLaunchCase> {};

}  // namespace

TEST_P(SettingsFirstLaunchTest, ShowsAndStoresThePlatformsDefaultsWithTheMenuClosed) {
    const FirstLaunchCase& c = GetParam();
    GameHarness game({.platform = c.platform});
    game.Step();
    EXPECT_TRUE(Panel().SoundOn());
    EXPECT_EQ(Panel().VibrationOn(), c.vibration);
    EXPECT_EQ(Picture(game, "Sound"), "sound_on");
    EXPECT_EQ(Picture(game, "Vibration"), c.vibration ? "vibration_on" : "vibration_off");
    EXPECT_TRUE(SoundSystem::Instance()->SoundEnabled());
    EXPECT_EQ(game.App().GetService<Haptics>().IsEnabled(), c.vibration);
    // The second argument is the fallback for a missing key. It is the opposite of the expected
    // value, so the check fails if nothing was stored.
    EXPECT_TRUE(PlayerProgress::LoadValue(SaveKey::SoundEnabled, false));
    // The same with a value that depends on the platform: on android false is expected and the
    // fallback is true, on iphone the other way round.
    EXPECT_EQ(PlayerProgress::LoadValue(SaveKey::HapticEnabled, !c.vibration), c.vibration);
    EXPECT_EQ(SceneObject(game, std::string(kWindow) + "/RestorePurchases").IsActiveSelf(), c.restoreShown);
    EXPECT_FALSE(Panel().IsShown());
    EXPECT_FALSE(SceneObject(game, kMenu).IsActiveSelf());
    EXPECT_FALSE(MenuGroup(game).Interactable());
    EXPECT_TRUE(game.HookErrors().empty());
}

INSTANTIATE_TEST_SUITE_P(Platforms, SettingsFirstLaunchTest,
                         ::testing::Values(FirstLaunchCase{"android", false, true}, FirstLaunchCase{"iphone", true, false},
                                           FirstLaunchCase{"desktop", false, false}),
                         [](const auto& info) { return std::string(info.param.platform); });

// The start-up fills missing keys only once a launch; a key gone from the store after that (a
// reload in the same launch) takes the panel's own fallback, vibration off, and is written back.
TEST(SettingsPanelTest, AKeyMissingFromAnExistingStoreTakesThePanelsFallbackAndIsWrittenBack) {
    GameHarness game({.platform = "iphone"});
    game.Step();
    // The fallback is off, so vibration has to be on beforehand or the change after the reload
    // could not be told from no change.
    ASSERT_TRUE(Panel().VibrationOn());
    PreferenceStore& store = game.App().GetService<PreferenceStore>();
    // The keys are written out as the store knows them and must match the names behind SaveKey, or
    // the deletion would miss and the old values would be read back.
    store.DeleteKey("Settings_HapticEnabled");
    store.DeleteKey("Settings_SoundEnabled");
    // Loads the active scene again within the same App, so this still counts as the same launch
    // and the filling of missing keys does not run a second time.
    game.App().LoadScene(game.App().ActiveScene().BuildIndex());
    game.Step(2);
    EXPECT_TRUE(Panel().SoundOn());
    EXPECT_FALSE(Panel().VibrationOn()) << "the panel's fallback, not the iPhone's first-launch default";
    EXPECT_EQ(Picture(game, "Vibration"), "vibration_off");
    EXPECT_TRUE(store.HasKey("Settings_HapticEnabled"));
    // Reads with a fallback of true, so a false result can only come from a stored value.
    EXPECT_FALSE(PlayerProgress::LoadValue(SaveKey::HapticEnabled, true));
}

TEST(SettingsPanelTest, TwoSoundTapsStoreTwiceAndEndWhereTheyBegan) {
    GameHarness game({});
    game.Step();
    // The menu is opened and given 30 steps because its buttons take no touches until it has
    // finished growing.
    Panel().Show();
    game.Step(30);
    // The first launch has stored this key already, so the taps are counted from here and not from
    // zero.
    const size_t before = CountEvents(game, "save", "key", "Settings_SoundEnabled");
    Tap(game, std::string(kWindow) + "/Sound");
    game.Step();
    EXPECT_FALSE(Panel().SoundOn());
    EXPECT_EQ(Picture(game, "Sound"), "sound_off");
    EXPECT_FALSE(PlayerProgress::LoadValue(SaveKey::SoundEnabled, true));
    Tap(game, std::string(kWindow) + "/Sound");
    game.Step();
    EXPECT_EQ(CountEvents(game, "save", "key", "Settings_SoundEnabled") - before, 2u);
    EXPECT_TRUE(Panel().SoundOn());
    EXPECT_EQ(Picture(game, "Sound"), "sound_on");
    EXPECT_TRUE(PlayerProgress::LoadValue(SaveKey::SoundEnabled, false));
    const auto switches = game.Events("switch");
    // Guards the index size() - 2 below, which is unsigned and would wrap round with fewer than
    // two events.
    ASSERT_GE(switches.size(), 2u);
    // The frame is copied from the event itself, which leaves it out of the comparison while the
    // other fields must match exactly. An extra field in the event would fail too.
    EXPECT_EQ(switches[switches.size() - 2], (nlohmann::json{{"frame", switches[switches.size() - 2]["frame"]}, {"kind", "switch"}, {"name", "sound"}, {"on", false}}));
    EXPECT_EQ(switches.back()["on"], true);
}

TEST(SettingsPanelTest, AVibrationTapSwitchesTheHapticsAndTheStore) {
    GameHarness game({.platform = "iphone"});
    game.Step();
    // Calls the handler directly, so the menu need not be open and no tap click gets in the way.
    Panel().ClickOnVibration();
    EXPECT_FALSE(game.App().GetService<Haptics>().IsEnabled());
    EXPECT_EQ(Picture(game, "Vibration"), "vibration_off");
    EXPECT_FALSE(PlayerProgress::LoadValue(SaveKey::HapticEnabled, true));
    Panel().ClickOnVibration();
    EXPECT_TRUE(game.App().GetService<Haptics>().IsEnabled());
    EXPECT_TRUE(PlayerProgress::LoadValue(SaveKey::HapticEnabled, false));
}

TEST(SettingsPanelTest, TurningSoundOffCutsTheClipThatIsPlaying) {
    GameHarness game({});
    game.Step();
    SoundSystem::Instance()->PlaySound(Orvekin::Enums::SoundType::Temp);
    NullAudioBackend* recorder = game.App().GetService<Audio>().Recorder();
    ASSERT_NE(recorder, nullptr);
    // Confirms that a clip is really playing, otherwise the count of 0 after the switch would be
    // no evidence of a cut.
    ASSERT_EQ(recorder->PlayingCount(), 1u);
    Panel().ClickOnSound();
    game.Step();
    EXPECT_EQ(recorder->PlayingCount(), 0u);
    SoundSystem::Instance()->PlaySound(Orvekin::Enums::SoundType::Temp);
    // The one event is the first PlaySound. The switch was called directly and not tapped, so it
    // adds no click of its own.
    EXPECT_EQ(game.Events("sound").size(), 1u) << "nothing plays while the sound is off";
}

TEST(SettingsPanelTest, ATapThatTurnsSoundOffIsSilentAndOneThatTurnsItOnClicks) {
    // The tap's click plays after the switch applied, so the switch decides whether it is heard.
    GameHarness game({});
    game.Step();
    Panel().Show();
    game.Step(30);
    NullAudioBackend* recorder = game.App().GetService<Audio>().Recorder();
    ASSERT_NE(recorder, nullptr);
    // The steps before may have logged sounds, so both taps are measured against this count: no
    // more after the first, exactly one more after the second.
    const size_t before = game.Events("sound").size();
    Tap(game, std::string(kWindow) + "/Sound");
    game.Step();
    ASSERT_FALSE(Panel().SoundOn());
    EXPECT_EQ(game.Events("sound").size(), before) << "no click after the tap that muted";
    EXPECT_EQ(recorder->PlayingCount(), 0u);
    Tap(game, std::string(kWindow) + "/Sound");
    game.Step();
    ASSERT_TRUE(Panel().SoundOn());
    const auto sounds = game.Events("sound");
    ASSERT_EQ(sounds.size(), before + 1) << "the tap that unmuted is heard, once";
    EXPECT_EQ(sounds.back()["clip"], "sounds/Click.wav");
    EXPECT_EQ(sounds.back()["frame"], game.Events("switch").back()["frame"]) << "in the tap's own frame";
    EXPECT_TRUE(game.HookErrors().empty());
}

TEST(SettingsPanelTest, OpeningGrowsWithAnOvershootAndTakesTouchesOnlyOnceGrown) {
    GameHarness game({});
    game.Step(60);
    Tap(game, kGear);
    game.Step();
    EXPECT_TRUE(Panel().IsShown());
    EXPECT_TRUE(SceneObject(game, kMenu).IsActiveSelf());
    EXPECT_FALSE(SceneObject(game, kGear).IsActiveSelf()) << "the gear hides while the menu is open";
    float largest = 0;
    // Ends before the animation does: with 18 frames for 0.3 s, one step after the tap and 16 here
    // make 17. The three steps after the loop then carry it past the end.
    for (int i = 0; i < Frames(0.3f) - 2; ++i) {
        largest = std::max(largest, MenuTransform(game).LocalScale().x);
        EXPECT_FALSE(MenuGroup(game).Interactable());
        game.Step();
    }
    // Scale alone would not tell this easing from a plain one at the end, since both finish at 1,
    // so the peak on the way is recorded.
    EXPECT_GT(largest, 1.0f) << "out-back overshoots";
    game.Step(3);
    // Compared exactly, so the animation has to finish by landing on the full scale and not merely
    // close to it.
    EXPECT_EQ(MenuTransform(game).LocalScale(), Vec3(1, 1, 1));
    EXPECT_TRUE(MenuGroup(game).Interactable());
    EXPECT_FLOAT_EQ(MenuGroup(game).Alpha(), 1.0f);
    EXPECT_EQ(game.Events("settings").back()["shown"], true);
    Tap(game, std::string(kWindow) + "/Close");
    game.Step();
    EXPECT_FALSE(Panel().IsShown());
    EXPECT_FALSE(MenuGroup(game).Interactable()) << "untouchable at once";
    EXPECT_TRUE(SceneObject(game, kGear).IsActiveSelf());
    game.Step(Frames(0.3f) + 1);
    EXPECT_FALSE(SceneObject(game, kMenu).IsActiveSelf());
    EXPECT_FLOAT_EQ(MenuGroup(game).Alpha(), 0.0f) << "the fade ends with the shrink";
}

TEST(SettingsPanelTest, ShowDuringHideSnapsToNothingAndGrowsWithoutBeingDeactivated) {
    GameHarness game({});
    game.Step();
    Panel().Show();
    game.Step(Frames(0.3f) + 1);
    Panel().Hide();
    // Half of the 0.3 s close, so the window is still shrinking when it is opened again.
    game.Step(Frames(0.15f));
    Panel().Show();
    // Read without a step in between, so Show itself has to put the scale back to zero.
    EXPECT_EQ(MenuTransform(game).LocalScale(), Vec3(0, 0, 0));
    // The interrupted close had about 0.15 s left. This wait covers that moment as well as the
    // whole new opening, so a leftover deactivation would be noticed.
    game.Step(Frames(0.3f) + 1);
    EXPECT_TRUE(SceneObject(game, kMenu).IsActiveSelf()) << "the interrupted close never deactivates it";
    EXPECT_EQ(MenuTransform(game).LocalScale(), Vec3(1, 1, 1));
    EXPECT_TRUE(MenuGroup(game).Interactable());
    EXPECT_FLOAT_EQ(MenuGroup(game).Alpha(), 1.0f);
}

TEST(SettingsPanelTest, HideDuringShowShrinksFromWhereItIsAndNeverTakesTouches) {
    GameHarness game({});
    game.Step();
    Panel().Show();
    game.Step(Frames(0.1f));
    const float reached = MenuTransform(game).LocalScale().x;
    // With a scale of 0 the limit below would be 0 as well, and the comparison would say nothing
    // about a jump.
    ASSERT_GT(reached, 0.0f);
    Panel().Hide();
    game.Step();
    EXPECT_LE(MenuTransform(game).LocalScale().x, reached * 1.2f) << "no jump back to the full size";
    // Runs past the end of the close and past the moment, about 0.2 s on, when the interrupted
    // opening would have made the menu touchable.
    for (int i = 0; i < Frames(0.3f) + 1; ++i) {
        EXPECT_FALSE(MenuGroup(game).Interactable());
        game.Step();
    }
    EXPECT_FALSE(SceneObject(game, kMenu).IsActiveSelf());
}

TEST(SettingsPanelTest, ThePrivacyAndRestoreButtonsDoNothing) {
    // Android is the platform on which the restore button is shown, so it can be tapped here.
    GameHarness game({.platform = "android"});
    game.Step();
    Panel().Show();
    game.Step(30);
    // Counts events of every kind. If the total grows by two and the sounds also grow by two,
    // neither button saved, switched or logged anything else.
    const size_t events = game.App().GetService<EventLog>().Events().size();
    const size_t sounds = game.Events("sound").size();
    Tap(game, std::string(kWindow) + "/Privacy");
    game.Step(Frames(0.1f));  // past the click's repeat gap
    Tap(game, std::string(kWindow) + "/RestorePurchases");
    game.Step();
    EXPECT_EQ(game.Events("sound").size(), sounds + 2) << "each tap clicks, as every tap on the interface does";
    EXPECT_EQ(game.App().GetService<EventLog>().Events().size(), events + 2) << "and nothing else happens";
    EXPECT_TRUE(Panel().IsShown());
    EXPECT_TRUE(game.HookErrors().empty());
}

TEST(SettingsPanelTest, TheSwitchesAreReadBackFromTheStoreAfterAReload) {
    GameHarness game({.platform = "android"});
    game.Step();
    // On android the sound starts on and vibration off, so both taps move away from the defaults.
    // After the reload, values read from the store can thus be told from defaults.
    Panel().ClickOnSound();
    Panel().ClickOnVibration();
    game.Reload();
    game.Step(2);
    EXPECT_FALSE(Panel().SoundOn());
    EXPECT_TRUE(Panel().VibrationOn());
    EXPECT_EQ(Picture(game, "Sound"), "sound_off");
    EXPECT_EQ(Picture(game, "Vibration"), "vibration_on");
    EXPECT_FALSE(SoundSystem::Instance()->SoundEnabled());
}
