// The Game scene's screens: the default screen shown and touchable at once, the round's start,
// win and loss fading screens out and in with their designer timings, a change to the current
// screen, a missing default screen, and the restart and continue buttons reloading the scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "game/enums/ScreenType.h"
#include "game/gameplay/GameState.h"
#include "game/gameplay/LevelLoader.h"
#include "game/system/PlayerProgress.h"
#include "game/ui/ScreensSwitcher.h"
#include "tests/game/RoundFixtures.h"
#include "tests/game/ScreenFixtures.h"

using namespace Engine;
using namespace TestSupport;
using Orvekin::Enums::RoundState;
using Orvekin::Enums::ScreenType;
using Orvekin::Gameplay::GameState;
using UiScreen = Orvekin::UI::Screen;
using Orvekin::UI::ScreensSwitcher;

namespace {

const char* const kPanels[] = {"Start", "Game", "Completed", "Failed"};

/// The Game scene's text with each `from` replaced by its `to` (each must be there).
std::string EditedGameScene(const std::vector<std::pair<std::string, std::string>>& edits) {
    // An edit works on the text left by the edits before it and replaces the first match alone, so
    // `from` has to be long enough to hit the intended spot first.
    std::string text = SourceResourceText("scenes/Game.json");
    for (const auto& [from, to] : edits) {
        const size_t at = text.find(from);
        // Throwing here keeps a test from running on an unedited scene, where it could pass
        // without having tested its case.
        if (at == std::string::npos) throw std::runtime_error("scenes/Game.json no longer holds " + from);
        text.replace(at, from.size(), to);
    }
    return text;
}

// The options come in by value, so a caller's own copy keeps its files. The key must be the same
// path that EditedGameScene reads, or the harness would load the unedited scene.
GameHarness::Options WithScene(std::string scene, GameHarness::Options o = FixtureGame("Crowd")) {
    o.replacedFiles["scenes/Game.json"] = std::move(scene);
    return o;
}

/// What the probe saw of the panels.
struct ProbeSight {
    // othersHidden starts true because the probe can only clear it, while the other flags start
    // false and must be earned. A probe that did not run is caught by `ran`.
    bool ran = false, startShown = false, startTouchable = false, othersHidden = true;
    // Starts as a value the test does not expect, so an unwritten record cannot pass for OnHold.
    RoundState round = RoundState::Completed;
};

/// Starts between the switcher and the round and records what the panels look like then.
struct ScreenProbe : Component {
    // Static, so the test can read the record without holding the component that the scene file
    // creates. OnStart resets it, which keeps an earlier run's values out.
    static inline ProbeSight seen;
    void OnStart() override {
        seen = {};
        seen.ran = true;
        Object& screens = *App::Current()->ActiveScene().Find("ScreensCanvas/Screens");
        for (UiScreen* s : screens.GetComponentsInChildren<UiScreen>(true)) {
            const bool active = s->GetObject().IsActiveSelf();
            if (s->Type() == ScreenType::Start) {
                // Asks for an opacity of exactly 1, so a start screen that had merely begun to
                // fade in would not count as shown.
                seen.startShown = active && Opacity(*s) == 1.0f;
                seen.startTouchable = Touchable(*s);
            } else if (active) {
                // One active panel besides Start is enough to clear the flag, and nothing in the
                // loop sets it back, so the order of the panels does not matter.
                seen.othersHidden = false;
            }
        }
        seen.round = GameState::Instance()->State();
    }
};

// The pointer from GetComponent is dereferenced unchecked, so the scene must hold a switcher. The
// lookup is repeated on each call; the returned reference should not be kept across a scene
// reload.
ScreensSwitcher& Switcher(GameHarness& game) { return *SceneObject(game, "ScreensCanvas/Screens").GetComponent<ScreensSwitcher>(); }

}  // namespace

TEST(ScreensTest, TheDefaultStartScreenIsShownAndTouchableBeforeTheRoundStartsAndTheOthersAreHidden) {
    // The edited scene names the probe by this string, so the type is registered before the
    // harness that loads the scene is built.
    RegisterComponent<ScreenProbe>("Tests.ScreenProbe");
    // Two edits are needed: the first puts the probe right after the switcher in the start order,
    // the second adds an object that carries it. Without the first, the moment at which the probe
    // looks would not be fixed.
    GameHarness game(WithScene(EditedGameScene({
        {R"("startOrder": ["Orvekin.UI.ScreensSwitcher", )", R"("startOrder": ["Orvekin.UI.ScreensSwitcher", "Tests.ScreenProbe", )"},
        {R"({"name": "GameStartPoint")", R"({"name": "Probe", "components": [{"type": "Tests.ScreenProbe"}]}, {"name": "GameStartPoint")"},
    })));
    game.Step();
    ASSERT_TRUE(ScreenProbe::seen.ran);
    EXPECT_EQ(ScreenProbe::seen.round, RoundState::OnHold) << "the probe starts before the round";
    EXPECT_TRUE(ScreenProbe::seen.startShown);
    EXPECT_TRUE(ScreenProbe::seen.startTouchable);
    EXPECT_TRUE(ScreenProbe::seen.othersHidden);
    EXPECT_TRUE(game.HookErrors().empty());
}

// The Game scene's timings: the start screen fades out over 1 s, the game screen waits 0.5 s and
// fades in over 0.3 s, becoming touchable only then.
TEST(ScreensTest, TheRoundStartFadesTheStartScreenOutAndTheGameScreenInAfterItsDelay) {
    GameHarness game(FixtureGame("Crowd"));
    game.Step();
    UiScreen& start = ScreenPanel(game, "Start");
    UiScreen& play = ScreenPanel(game, "Game");
    // The switcher already names the game screen as current although its opacity is still 0:
    // CurrentScreen tells where the change is heading, not what can be seen.
    EXPECT_EQ(Switcher(game).CurrentScreen(), &play);
    EXPECT_FALSE(Touchable(start)) << "a hidden screen takes no touch at once";
    EXPECT_GT(Opacity(start), 0.9f);
    EXPECT_TRUE(play.GetObject().IsActiveSelf());
    EXPECT_EQ(Opacity(play), 0.0f);
    // Stops just short of the delay's end. If the delay were 30 frames, 28 steps here and the one
    // above would make 29, so the panel must still be fully transparent.
    game.Step(Frames(play.AppearDelay()) - 2);
    EXPECT_EQ(Opacity(play), 0.0f) << "still waiting for its delay";
    // Makes up the two frames held back above and then goes about halfway into the fade, where the
    // opacity has to lie strictly between 0 and 1.
    game.Step(Frames(play.FadeDuration()) / 2 + 2);
    EXPECT_GT(Opacity(play), 0.0f);
    EXPECT_LT(Opacity(play), 1.0f);
    EXPECT_FALSE(Touchable(play)) << "touchable only once the fade in is over";
    game.Step(Frames(play.FadeDuration()));
    EXPECT_EQ(Opacity(play), 1.0f);
    EXPECT_TRUE(Touchable(play));
    // The two fades overlap: the game screen is complete after 0.5 + 0.3 = 0.8 s, while the start
    // screen needs 1 s. That is why its deactivation is awaited last, with a frame limit so that a
    // missing one fails instead of hanging.
    EXPECT_TRUE(StepUntil(game, [&] { return !start.GetObject().IsActiveSelf(); }, Frames(start.FadeDuration()) + 2))
        << "the start screen is deactivated at the end of its fade";
    EXPECT_EQ(CountEvents(game, "screen", "visible", true), 2u);  // the start at once, then the game
    EXPECT_TRUE(game.HookErrors().empty());
}

TEST(ScreensTest, WithTheGameScreenAsTheDefaultTheRoundStartChangesNothing) {
    GameHarness game(WithScene(EditedGameScene({{R"("defaultScreen": "Start")", R"("defaultScreen": "Game")"}})));
    game.Step();
    UiScreen& play = ScreenPanel(game, "Game");
    EXPECT_EQ(Opacity(play), 1.0f);
    EXPECT_TRUE(Touchable(play));
    for (const char* other : {"Start", "Completed", "Failed"}) EXPECT_FALSE(ScreenPanel(game, other).GetObject().IsActiveSelf()) << other;
    // Gives a fade wrongly begun by the round's start time to show up, either in the opacity or as
    // a further screen event.
    game.Step(30);
    EXPECT_EQ(Opacity(play), 1.0f);
    const auto events = game.Events("screen");
    ASSERT_EQ(events.size(), 4u) << "the game screen shown at once and the other three hidden at once, nothing at the round's start";
    // The instant flag tells a direct show or hide from a fade, so four events of the right number
    // but with a fade among them would still fail.
    for (const auto& e : events) EXPECT_EQ(e["instant"], true) << e.dump();
}

struct RoundEndCase {
    const char* name;
    const char* screen;
    // A plain function pointer, so the lambdas below capture nothing and reach the round through
    // GameState::Instance() when called. It may be called only once a harness with a loaded scene
    // exists.
    void (*end)();
};

class RoundEndScreenTest : public ::testing::TestWithParam<RoundEndCase> {};

// Completed waits 2.2 s (the win's banner) and Failed 1.2 s, then each fades in over 0.4 s.
TEST_P(RoundEndScreenTest, TheRoundsEndFadesTheGameScreenOutAndItsScreenInTouchableOnlyAfterTheFade) {
    GameHarness game(FixtureGame("Crowd", 0));
    game.Step(60);
    UiScreen& play = ScreenPanel(game, "Game");
    // Asserted because the later check that the outgoing screen refuses touches would prove
    // nothing if it had not been touchable before.
    ASSERT_TRUE(Touchable(play));
    // Ends the round between two steps. The checks that follow run without stepping, so the change
    // of screen and the loss of touch must happen inside this call.
    GetParam().end();
    UiScreen& shown = ScreenPanel(game, GetParam().screen);
    EXPECT_EQ(Switcher(game).CurrentScreen(), &shown);
    EXPECT_FALSE(Touchable(play)) << "the outgoing screen takes no touch at once";
    EXPECT_TRUE(shown.GetObject().IsActiveSelf());
    EXPECT_EQ(Opacity(shown), 0.0f);
    // Stops three frames before the end of the fade in: for Failed that is 1.2 + 0.4 = 1.6 s less
    // three frames, for Completed 2.2 + 0.4 = 2.6 s less three. The four steps further down then
    // end one frame past it.
    game.Step(Frames(shown.AppearDelay() + shown.FadeDuration()) - 3);
    EXPECT_GT(Opacity(shown), 0.0f);
    EXPECT_FALSE(Touchable(shown));
    EXPECT_FALSE(play.GetObject().IsActiveSelf()) << "faded out and deactivated";
    game.Step(4);
    EXPECT_EQ(Opacity(shown), 1.0f);
    EXPECT_TRUE(Touchable(shown));
    EXPECT_TRUE(game.HookErrors().empty());
}

// The last argument turns the case's name into the test's suffix, so names must be unique and hold
// nothing but letters, digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Rounds, RoundEndScreenTest,
                         ::testing::Values(RoundEndCase{"Win", "Completed", [] { GameState::Instance()->Win(); }},
                                           RoundEndCase{"Loss", "Failed", [] { GameState::Instance()->CheckForLose(); }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScreensTest, ChangingToTheCurrentScreenRestartsItsFadeInWithoutDeactivatingIt) {
    GameHarness game(FixtureGame("Crowd"));
    game.Step();
    GameState::Instance()->OnRoundComplete.Raise();  // the switcher's answer, without the round
    UiScreen& completed = ScreenPanel(game, "Completed");
    game.Step(Frames(completed.AppearDelay() + completed.FadeDuration()) + 1);
    ASSERT_TRUE(Touchable(completed));
    // Completed is now both the outgoing and the incoming screen. Its fade out must be dropped in
    // favour of the new fade in, and the checks below see the result before another step.
    GameState::Instance()->OnRoundComplete.Raise();
    EXPECT_TRUE(completed.GetObject().IsActiveSelf());
    EXPECT_EQ(Opacity(completed), 0.0f) << "starts again from nothing";
    EXPECT_FALSE(Touchable(completed));
    // The wait still lies inside the 2.2 s appear delay, so the panel is expected to be active yet
    // transparent here. A leftover fade out would have switched it off by now.
    game.Step(Frames(completed.FadeDuration()) + 2);  // longer than the interrupted fade out
    EXPECT_TRUE(completed.GetObject().IsActiveSelf()) << "the fade out's deactivation never ran";
    // Counts the whole delay and fade once more. Together with the steps above this goes past the
    // end of the restarted fade in.
    game.Step(Frames(completed.AppearDelay() + completed.FadeDuration()));
    EXPECT_EQ(Opacity(completed), 1.0f);
    EXPECT_TRUE(Touchable(completed));
}

TEST(ScreensTest, AMissingDefaultScreenStopsTheStartUpWithNothingShownHiddenOrSubscribed) {
    // Only the Start panel is switched off in the scene's text. The object still exists, so what
    // the switcher misses is an active screen of the default type.
    GameHarness game(WithScene(EditedGameScene({{R"({"name": "Start", "rect")", R"({"name": "Start", "active": false, "rect")"}})));
    game.Step();
    // An assertion, because the next line indexes the first error and would read past the end of
    // an empty list.
    ASSERT_EQ(game.HookErrors().size(), 1u);
    EXPECT_NE(game.HookErrors()[0].message.find("has no active Start screen"), std::string::npos) << game.HookErrors()[0].message;
    EXPECT_EQ(Switcher(game).CurrentScreen(), nullptr);
    EXPECT_TRUE(game.Events("screen").empty());
    // The other panels stay active as the scene file has them, which shows that the start-up
    // stopped before its hiding step.
    for (const char* other : {"Game", "Completed", "Failed"}) EXPECT_TRUE(ScreenPanel(game, other).GetObject().IsActiveSelf()) << other;
    // Ending the round would raise a screen event if the switcher had subscribed, so the empty
    // event list afterwards proves that it had not.
    GameState::Instance()->Win();
    EXPECT_TRUE(game.Events("screen").empty()) << "no screen follows the round";
}

// ---------------------------------------------------------------- restart and continue

struct ReloadCase {
    const char* name;
    void (*end)();
    const char* button;
    // The level number expected both in the last level_load event and from the loader after the
    // reload.
    int nextLevel;
};

class ReloadButtonTest : public ::testing::TestWithParam<ReloadCase> {};

// A two-level catalogue: the continue after a win plays level number 1, the restart after a loss
// level number 0 again; the tap saves once and the scene reloads at the end of its frame.
TEST_P(ReloadButtonTest, ATapOnTheButtonSavesOnceAndReloadsIntoTheStoredLevel) {
    GameHarness::Options o;
    o.levels = nlohmann::json::array({{{"prefab", "levels/fixtures/Crowd"}, {"charges", 0}}, {{"prefab", "levels/fixtures/Throw"}, {"charges", 3}}});
    GameHarness game(o);
    game.Step(2);
    GetParam().end();
    // The end screen is already current when end() returns. The reference belongs to the scene
    // that the tap replaces, so it is used before the tap and not after it.
    UiScreen& shown = *Switcher(game).CurrentScreen();
    game.Step(Frames(shown.AppearDelay() + shown.FadeDuration()) + 1);
    int saves = 0;
    // OnSave is static and outlives the harness, while the callback holds a reference to the local
    // counter. It must therefore be unsubscribed before `saves` goes out of scope.
    SignalToken token = Orvekin::System::PlayerProgress::OnSave.Subscribe([&] { ++saves; });
    Tap(game, GetParam().button);
    game.Step();
    Orvekin::System::PlayerProgress::OnSave.Unsubscribe(token);
    EXPECT_EQ(saves, 1);
    const auto loads = game.Events("level_load");
    // One load comes from the first start and one from the reload. A third would mean that the tap
    // was handled twice.
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads.back()["number"], GetParam().nextLevel);
    EXPECT_EQ(game.Events("scene_load").size(), 2u);
    // The scene was replaced at the end of the previous frame, so the new one gets a step of its
    // own before its loader and round are read.
    game.Step();
    EXPECT_EQ(Orvekin::Gameplay::LevelLoader::Instance()->LevelNumber(), GetParam().nextLevel);
    EXPECT_EQ(GameState::Instance()->State(), RoundState::InProgress) << "the reloaded scene plays from scratch";
    EXPECT_TRUE(game.HookErrors().empty());
}

INSTANTIATE_TEST_SUITE_P(Buttons, ReloadButtonTest,
                         ::testing::Values(ReloadCase{"ContinueAfterAWin", [] { GameState::Instance()->Win(); }, kContinue, 1},
                                           ReloadCase{"RestartAfterALoss", [] { GameState::Instance()->CheckForLose(); }, kRestart, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReloadButtonTest, ATapBeforeTheScreenHasFadedInDoesNothing) {
    GameHarness game(FixtureGame("Crowd", 0));
    game.Step(2);
    GameState::Instance()->CheckForLose();
    // Steps through the 1.2 s delay and none of the 0.4 s fade after it, so the tap lands when the
    // panel is active but does not take touches yet.
    game.Step(Frames(ScreenPanel(game, "Failed").AppearDelay()));
    Tap(game, kRestart);
    game.Step(2);
    // The single scene_load is the one from the game's start.
    EXPECT_EQ(game.Events("scene_load").size(), 1u);
}

// ---------------------------------------------------------------- observation

TEST(ScreensObserveTest, TheWorldRecordNamesTheScreenAndTheButtonsThatTakeATapWithTheirCentres) {
    GameHarness game(FixtureGame("Crowd", 0));
    // A record for each frame is needed because the test steps once after the loss and then reads
    // the newest record as the present state.
    game.App().GetService<EventLog>().ObserveEvery(1);
    game.Step(60);
    // A copy taken at this moment. It does not follow the game, so it is fetched again after each
    // group of steps.
    nlohmann::json world = game.Events("world").back();
    EXPECT_EQ(world["screen"], "Game");
    ASSERT_EQ(world["ui_buttons"].size(), 1u) << world["ui_buttons"].dump();
    EXPECT_EQ(world["ui_buttons"][0]["name"], "GearBack");
    const Vec2 gear = CentreOf(game, kGear);
    EXPECT_NEAR(world["ui_buttons"][0]["centre"][0].get<double>(), gear.x, 0.05);
    EXPECT_NEAR(world["ui_buttons"][0]["centre"][1].get<double>(), gear.y, 0.05);
    GameState::Instance()->CheckForLose();
    game.Step();
    world = game.Events("world").back();
    EXPECT_EQ(world["screen"], "Failed");
    EXPECT_TRUE(world["ui_buttons"].empty()) << "nothing takes a tap while the failed screen fades in";
    // 1.6 s is the failed screen's 1.2 s delay plus its 0.4 s fade, and one more frame takes it
    // past the end.
    game.Step(Frames(1.6f) + 1);
    world = game.Events("world").back();
    ASSERT_EQ(world["ui_buttons"].size(), 1u);
    EXPECT_EQ(world["ui_buttons"][0]["path"], kRestart);
}
