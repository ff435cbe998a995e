// The tutorial overlay: placed on a fresh install's level number 0 and never again after its win
// (also when the catalogue cycles back to its first level), placed again after a loss; its fades
// on aiming and on charges coming back; the round's end hides it for good; taps pass through it to
// the ground.
#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/gameplay/GameState.h"
#include "game/gameplay/PlayerAim.h"
#include "game/gameplay/Tutorial.h"
#include "game/settings/GameSettings.h"
#include "game/system/PlayerProgress.h"
#include "tests/game/RoundFixtures.h"
#include "tests/game/ThrowFixtures.h"

using namespace Engine;
using namespace TestSupport;
using Orvekin::Enums::SaveKey;
using Orvekin::Gameplay::GameState;
using Orvekin::Gameplay::PlayerAim;
using Orvekin::Gameplay::Tutorial;
using Orvekin::System::PlayerProgress;

namespace {

/// The overlay on the main canvas, or nullptr when this scene has none.
Tutorial* FindTutorial(GameHarness& game) {
    Object* overlay = game.App().ActiveScene().Find("MainCanvas/Tutorial");
    return overlay ? overlay->GetComponent<Tutorial>() : nullptr;
}

bool Completed() { return PlayerProgress::LoadValue(SaveKey::TutorialComplete, false); }

/// Reloads the scene as the continue and restart buttons do, and plays its first frame.
void Reload(GameHarness& game) {
    game.Reload();
    game.Step(2);
}

constexpr int kFadeFrames = 18;  // 0.3 s at 60 frames a second

}  // namespace

TEST(TutorialTest, AFreshInstallShowsItOnLevelZeroAsAuthored) {
    GameHarness game(FixtureGame("Crowd"));
    game.Step();
    Tutorial* tutorial = FindTutorial(game);
    ASSERT_NE(tutorial, nullptr);
    game.Step(10);
    EXPECT_EQ(tutorial->Opacity(), 1.0f);
    EXPECT_FALSE(Completed());
    EXPECT_TRUE(game.HookErrors().empty());
}

// A one-level catalogue: level number 1 cycles back to index 0, the level that showed the tutorial.
TEST(TutorialTest, AfterItsWinItIsNeverPlacedAgainAlsoWhenTheCatalogueCyclesBack) {
    GameHarness game(FixtureGame("Crowd"));
    game.Step();
    ASSERT_NE(FindTutorial(game), nullptr);
    TurnEveryHuman();
    game.Step();
    EXPECT_TRUE(Completed());
    for (int level : {1, 2}) {
        Reload(game);
        auto loads = game.Events("level_load");
        ASSERT_EQ(loads.back()["number"], level);
        EXPECT_EQ(loads.back()["index"], 0);
        EXPECT_EQ(FindTutorial(game), nullptr) << "level number " << level;
        TurnEveryHuman();
        game.Step();
    }
}

TEST(TutorialTest, ALossLeavesItUncompletedSoTheRestartShowsItAgain) {
    GameHarness game(FixtureGame("Crowd", 0));
    game.Step();
    PlayerAim::Instance()->OnStartAim.Raise();  // fading out when the scene goes
    GameState::Instance()->CheckForLose();      // no charge, no zombie, humans left
    ASSERT_EQ(CountEvents(game, "round", "state", "Failed"), 1u);
    EXPECT_FALSE(Completed());
    Reload(game);
    Tutorial* again = FindTutorial(game);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Opacity(), 1.0f);
    EXPECT_TRUE(game.HookErrors().empty());
}

TEST(TutorialTest, AimingDuringTheFadeInFadesOutFromTheOpacityReached) {
    GameHarness game(FixtureGame("Crowd"));
    game.Step();
    Tutorial& tutorial = *FindTutorial(game);
    PlayerAim& aim = *PlayerAim::Instance();
    aim.OnStartAim.Raise();
    game.Step(kFadeFrames + 1);
    ASSERT_EQ(tutorial.Opacity(), 0.0f);
    aim.GetAdditionalCharge();  // the charge count went up: fade in
    game.Step(kFadeFrames / 3);
    const float reached = tutorial.Opacity();
    ASSERT_GT(reached, 0.0f);
    ASSERT_LT(reached, 1.0f);
    aim.OnStartAim.Raise();
    float last = reached;
    for (int i = 0; i < kFadeFrames; ++i) {
        game.Step();
        EXPECT_LT(tutorial.Opacity(), last) << "frame " << i << " of the fade out";
        last = tutorial.Opacity();
    }
    game.Step();
    EXPECT_EQ(tutorial.Opacity(), 0.0f);
    auto toggles = game.Events("tutorial");
    ASSERT_EQ(toggles.size(), 3u);
    EXPECT_EQ(toggles[0]["visible"], false);
    EXPECT_EQ(toggles[1]["visible"], true);
    EXPECT_EQ(toggles[2]["visible"], false);
}

// A flask dropped on empty ground: the throw's charge drop shows nothing, the charge that comes
// back fades the overlay in, the next aim hides it again.
TEST(TutorialTest, AMissFadesItBackInAndTheNextAimHidesItAgain) {
    GameHarness game(FixtureGame("Crowd"));
    game.Step();
    Tutorial& tutorial = *FindTutorial(game);
    DropAt(game, {6, 0, -6});  // no human within the burst's reach
    game.Step(kFadeFrames + 1);
    EXPECT_EQ(tutorial.Opacity(), 0.0f);
    ASSERT_EQ(game.Events("tutorial").size(), 1u);
    StepUntilLanded(game);
    ASSERT_EQ(CountEvents(game, "flask", "miss", true), 1u);
    game.Step(kFadeFrames + 1);
    EXPECT_EQ(tutorial.Opacity(), 1.0f);
    AimAt(game, {6, 0, -6});
    game.Step(kFadeFrames + 1);
    EXPECT_EQ(tutorial.Opacity(), 0.0f);
    auto toggles = game.Events("tutorial");
    ASSERT_EQ(toggles.size(), 3u);
    EXPECT_EQ(toggles[0]["visible"], false);
    EXPECT_EQ(toggles[1]["visible"], true);
    EXPECT_EQ(toggles[2]["visible"], false);
}

// A hint to aim under the completed or failed screen would tell the player to play on: the round's
// end fades the overlay out, and a charge gained after it (a win's bonus) shows nothing.
struct RoundEndCase {
    const char* name;
    int charges;
    void (*end)();
};

class TutorialRoundEndTest : public ::testing::TestWithParam<RoundEndCase> {};

TEST_P(TutorialRoundEndTest, HidesItForGood) {
    GameHarness game(FixtureGame("Crowd", GetParam().charges));
    game.Step();
    Tutorial& tutorial = *FindTutorial(game);
    ASSERT_EQ(tutorial.Opacity(), 1.0f);
    GetParam().end();
    game.Step(kFadeFrames + 1);
    EXPECT_EQ(tutorial.Opacity(), 0.0f);
    PlayerAim::Instance()->GetAdditionalCharge();
    game.Step(kFadeFrames + 1);
    EXPECT_EQ(tutorial.Opacity(), 0.0f) << "a charge after the round's end showed the hint";
    auto toggles = game.Events("tutorial");
    ASSERT_EQ(toggles.size(), 1u);
    EXPECT_EQ(toggles[0]["visible"], false);
    EXPECT_TRUE(game.HookErrors().empty());
}

INSTANTIATE_TEST_SUITE_P(Ends, TutorialRoundEndTest,
                         ::testing::Values(RoundEndCase{"Win", 3, [] { TurnEveryHuman(); }},
                                           RoundEndCase{"Loss", 0, [] { GameState::Instance()->CheckForLose(); }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TutorialTest, ATapOnTheHandReachesTheGround) {
    GameHarness game(FixtureGame("Crowd"));
    game.Step(10);
    Object* finger = game.App().ActiveScene().Find("MainCanvas/Tutorial/Finger");
    ASSERT_NE(finger, nullptr);
    ASSERT_EQ(FindTutorial(game)->Opacity(), 1.0f);
    const Vec3 tip = finger->GetTransform().Position();  // the pivot is the fingertip, in screen pixels
    for (Vec2 at : {Vec2{tip.x, tip.y}, Vec2{tip.x + 42, tip.y - 160}}) {  // the tip, and the palm
        EXPECT_FALSE(game.App().GetService<EventSystem>().IsOver(at)) << "the overlay catches taps at " << at.x << ", " << at.y;
        auto hit = Physics::Raycast(Camera::Main().ScreenPointToRay(at), kInfinity, Orvekin::Settings::GameSettings::Instance()->GroundLayer());
        EXPECT_TRUE(hit.has_value()) << "no ground under the hand";
    }
    game.PointerDown({tip.x, tip.y});
    game.Step();
    EXPECT_TRUE(PlayerAim::Instance()->IsAiming()) << "a press on the fingertip did not start an aim";
    EXPECT_EQ(game.Events("tutorial").size(), 1u);  // and the overlay fades out
}
