// The game speed and its button: the time burst after the last charge and its delay, charges that
// come back, the round's end, the real-time tween, scene reloads; the button hidden until the
// burst, its taps switching speed and look, and its hiding at the round's end.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/input/Pointer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/gameplay/GameState.h"
#include "game/gameplay/LevelLoader.h"
#include "game/gameplay/PlayerAim.h"
#include "game/gameplay/TimeManager.h"
#include "game/ui/TimeButton.h"
#include "tests/game/RoundFixtures.h"
#include "tests/game/ThrowFixtures.h"

using namespace Engine;
using namespace TestSupport;
using Orvekin::Gameplay::GameState;
using Orvekin::Gameplay::PlayerAim;
using Orvekin::Gameplay::TimeManager;
using Orvekin::UI::TimeButton;

namespace {

// Frames of 1/64 s: every delay and duration below is a whole number of frames, exactly.
constexpr float kDt = 1.0f / 64;
constexpr int kFramesPerSecond = 64;
constexpr int kTweenFrames = 32;  // the 0.5 s scale tween
constexpr int kDelayFrames = 96;  // the Burst fixture's 1.5 s delay at normal speed

/// Options playing `catalogue` (default: the Burst fixture, time burst 2 after 1.5 s, no charge).
GameHarness::Options BurstGame(nlohmann::json catalogue = FixtureCatalogue("Burst", 0)) {
    GameHarness::Options o;
    o.levels = std::move(catalogue);
    o.dt = kDt;
    return o;
}

/// The Burst fixture with another delay.
GameHarness::Options BurstWithDelay(const std::string& delay) {
    GameHarness::Options o = BurstGame();
    o.replacedFiles["levels/fixtures/Burst.json"] =
        EditedSourceResource("levels/fixtures/Burst.json", "\"timeBurstDelay\": 1.5", "\"timeBurstDelay\": " + delay);
    return o;
}

/// The aim's announcement of a new charge count, as a throw (to 0) makes it.
void AnnounceCharges(int count) { PlayerAim::Instance()->OnChargesChange.Raise(count); }

float Scale() { return Time::Scale(); }

/// The first frame, then the last charge spent.
void StartAndSpendTheLastCharge(GameHarness& game) {
    game.Step();
    AnnounceCharges(0);
}

/// Runs until the countdown has just completed: the burst's tween has made its first step.
void RunToTheBurst(GameHarness& game) {
    StartAndSpendTheLastCharge(game);
    game.Step(kDelayFrames);
    ASSERT_EQ(game.Events("time_burst").size(), 1u) << "the burst did not start after its delay";
}

/// The Game scene's time-scale manager.
TimeManager* Manager(GameHarness& game) {
    Object* holder = game.App().ActiveScene().Find("TimeManager");
    return holder ? holder->GetComponent<TimeManager>() : nullptr;
}

}  // namespace

TEST(TimeBurstTest, StartsAfterTheDelayWithAHalfSecondTweenToTheBurstValue) {
    GameHarness game(BurstGame());
    StartAndSpendTheLastCharge(game);
    game.Step(kDelayFrames - 1);
    EXPECT_EQ(Scale(), 1.0f);
    EXPECT_TRUE(game.Events("time_burst").empty());
    game.Step();
    ASSERT_EQ(game.Events("time_burst").size(), 1u);
    EXPECT_GT(Scale(), 1.0f);
    game.Step(kTweenFrames - 2);
    EXPECT_LT(Scale(), 2.0f);
    game.Step();
    EXPECT_EQ(Scale(), 2.0f);
    auto changes = game.Events("timescale");
    ASSERT_EQ(changes.size(), 2u);  // normal speed at start-up, then the burst
    EXPECT_EQ(changes[1]["to"], 2.0);
    EXPECT_EQ(changes[1]["instant"], false);
    EXPECT_TRUE(game.HookErrors().empty());
}

TEST(TimeBurstTest, ALevelWithoutABurstRunsAtNormalSpeed) {
    GameHarness game(BurstGame(FixtureCatalogue("Crowd", 0)));
    StartAndSpendTheLastCharge(game);
    game.Step(3 * kFramesPerSecond);
    EXPECT_EQ(Scale(), 1.0f);
    EXPECT_TRUE(game.Events("time_burst").empty());
}

class BurstReloadTest : public ::testing::TestWithParam<int> {};

// The debug level switch reloads into a level without a burst, mid-tween or after it.
TEST_P(BurstReloadTest, TheNextSceneRunsAtNormalSpeed) {
    nlohmann::json catalogue = FixtureCatalogue("Burst", 0);
    catalogue.push_back(FixtureCatalogue("Crowd", 0)[0]);
    GameHarness game(BurstGame(catalogue));
    RunToTheBurst(game);
    game.Step(GetParam());
    ASSERT_GT(Scale(), 1.0f);
    Orvekin::Gameplay::LevelLoader::Instance()->LoadLevelByIndex(1);
    game.Step(2);
    ASSERT_EQ(game.Events("scene_load").size(), 2u);
    EXPECT_EQ(Scale(), 1.0f);
    AnnounceCharges(0);
    game.Step(3 * kFramesPerSecond);
    EXPECT_EQ(Scale(), 1.0f);
    EXPECT_EQ(game.Events("time_burst").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Moments, BurstReloadTest, ::testing::Values(5, kTweenFrames + 5));

class NoCompletingDelayTest : public ::testing::TestWithParam<const char*> {};

TEST_P(NoCompletingDelayTest, NeverSpeedsUp) {
    GameHarness game(BurstWithDelay(GetParam()));
    StartAndSpendTheLastCharge(game);
    game.Step(5 * kFramesPerSecond);
    EXPECT_EQ(Scale(), 1.0f);
    EXPECT_TRUE(game.Events("time_burst").empty());
}

INSTANTIATE_TEST_SUITE_P(Delays, NoCompletingDelayTest, ::testing::Values("0", "-1"));

// Thrown for real: the last flask misses and its charge comes back 0.6 s later, before the 1.5 s
// delay is out; the next last flask hits, and the burst comes the full delay after its release.
TEST(TimeBurstTest, AMissedLastFlaskCancelsTheCountdownAndTheNextLastChargeWaitsTheFullDelay) {
    GameHarness game(BurstGame(FixtureCatalogue("Burst", 1)));
    game.Step();
    DropAt(game, {6, 0, -6});  // empty ground
    StepUntilLanded(game);
    ASSERT_EQ(CountEvents(game, "flask", "miss", true), 1u);
    ASSERT_EQ(PlayerAim::Instance()->Charges(), 1);
    game.Step(2 * kFramesPerSecond);
    EXPECT_EQ(Scale(), 1.0f);
    EXPECT_TRUE(game.Events("time_burst").empty());
    DropAt(game, {0, 0, 0});  // into the crowd
    const uint64_t spent = Time::Frame();
    game.Step(kDelayFrames - 1);
    EXPECT_TRUE(game.Events("time_burst").empty());
    game.Step();
    auto bursts = game.Events("time_burst");
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts[0]["frame"].get<uint64_t>() - spent, static_cast<uint64_t>(kDelayFrames));
    EXPECT_EQ(CountEvents(game, "flask", "miss", false), 1u);
}

TEST(TimeBurstTest, AChargeAfterTheBurstKeepsTheSpeed) {
    GameHarness game(BurstGame());
    RunToTheBurst(game);
    game.Step(kTweenFrames);
    PlayerAim::Instance()->GetAdditionalCharge();  // an extra-shot bonus
    AnnounceCharges(0);
    game.Step(3 * kFramesPerSecond);
    EXPECT_EQ(Scale(), 2.0f);
    EXPECT_EQ(game.Events("time_burst").size(), 1u);
}

/// Ends the round of a game with no charge: a win, or the loss check (humans, no zombie).
struct RoundEnd {
    const char* name;
    void (*end)();
};

const RoundEnd kRoundEnds[] = {{"Win", [] { GameState::Instance()->Win(); }},
                               {"Loss", [] { GameState::Instance()->CheckForLose(); }}};

void PrintTo(const RoundEnd& end, std::ostream* os) { *os << end.name; }

class RoundEndTest : public ::testing::TestWithParam<RoundEnd> {};

TEST_P(RoundEndTest, MidTweenSetsExactlyOneAtOnce) {
    GameHarness game(BurstGame());
    RunToTheBurst(game);
    game.Step(10);
    ASSERT_GT(Scale(), 1.0f);
    ASSERT_LT(Scale(), 2.0f);
    GetParam().end();
    EXPECT_EQ(Scale(), 1.0f);
    game.Step(kTweenFrames);
    EXPECT_EQ(Scale(), 1.0f);  // the interrupted tween does not carry on
    auto changes = game.Events("timescale");
    EXPECT_EQ(changes.back()["to"], 1.0);
    EXPECT_EQ(changes.back()["instant"], true);
}

TEST_P(RoundEndTest, APendingCountdownNeverBursts) {
    GameHarness game(BurstGame());
    StartAndSpendTheLastCharge(game);
    game.Step(kDelayFrames / 2);
    GetParam().end();
    game.Step(3 * kFramesPerSecond);
    EXPECT_EQ(Scale(), 1.0f);
    EXPECT_TRUE(game.Events("time_burst").empty());
    EXPECT_EQ(CountEvents(game, "time_button", "event", "show"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ends, RoundEndTest, ::testing::ValuesIn(kRoundEnds),
                         [](const ::testing::TestParamInfo<RoundEnd>& info) { return std::string(info.param.name); });

class RealTimeTweenTest : public ::testing::TestWithParam<float> {};

// Switching back to normal speed from any scale, even a frozen game, takes 0.5 real seconds.
TEST_P(RealTimeTweenTest, TakesHalfARealSecondAtAnyScale) {
    GameHarness game(BurstGame());
    RunToTheBurst(game);
    game.Step(kTweenFrames);
    Time::SetScale(GetParam());
    TimeManager* manager = Manager(game);
    ASSERT_NE(manager, nullptr);
    manager->SetIncreasedTimescale(false);
    game.Step(kTweenFrames - 1);
    EXPECT_NE(Scale(), 1.0f);
    game.Step();
    EXPECT_EQ(Scale(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Scales, RealTimeTweenTest, ::testing::Values(0.0f, 0.25f, 4.0f));

// ---------------------------------------------------------------- the time button

namespace {

struct ButtonParts {
    Object* object = nullptr;
    TimeButton* timeButton = nullptr;
    Button* button = nullptr;
    CanvasGroup* group = nullptr;
    RectTransform* rect = nullptr;
};

ButtonParts FindButton(GameHarness& game) {
    ButtonParts b;
    b.object = game.App().ActiveScene().Find("ScreensCanvas/Screens/Game/HUD/TimeButton");
    if (!b.object) return b;
    b.timeButton = b.object->GetComponent<TimeButton>();
    b.button = b.object->GetComponent<Button>();
    b.group = b.object->GetComponent<CanvasGroup>();
    b.rect = dynamic_cast<RectTransform*>(&b.object->GetTransform());
    return b;
}

/// A press and release at the centre of the button's rectangle, through the pointer.
void Tap(GameHarness& game, const ButtonParts& b) {
    auto corners = b.rect->GetWorldCorners();
    Vec2 centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    auto& pointer = game.App().GetService<Pointer>();
    pointer.QueueDown(centre.x, centre.y);
    pointer.QueueUp(centre.x, centre.y);
    game.Step();
}

/// Runs to the burst and through the button's 0.25 s reveal.
ButtonParts ShownButton(GameHarness& game) {
    RunToTheBurst(game);
    game.Step(kTweenFrames);
    return FindButton(game);
}

}  // namespace

TEST(TimeButtonTest, HiddenUntilTheBurstAndShownByIt) {
    GameHarness game(BurstGame());
    StartAndSpendTheLastCharge(game);
    ButtonParts b = FindButton(game);
    ASSERT_NE(b.timeButton, nullptr);
    game.Step(kDelayFrames - 1);
    EXPECT_FALSE(b.object->IsActiveSelf());
    EXPECT_EQ(b.group->Alpha(), 0.0f);
    EXPECT_EQ(b.rect->AnchoredPosition().x, 260.0f);  // parked off the right edge
    game.Step();
    EXPECT_TRUE(b.object->IsActiveSelf());
    EXPECT_TRUE(b.button->IsInteractable());
    EXPECT_EQ(b.timeButton->Look(), 1);
    game.Step(kFramesPerSecond / 4);
    EXPECT_EQ(b.group->Alpha(), 1.0f);
    EXPECT_EQ(b.rect->AnchoredPosition().x, 0.0f);
    auto shows = game.Events("time_button");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0]["event"], "show");
    EXPECT_EQ(shows[0]["look"], 1);
    EXPECT_TRUE(game.HookErrors().empty());
}

TEST(TimeButtonTest, TapsSwitchToNormalSpeedThenBackToTheBurstWithTheirLooks) {
    GameHarness game(BurstGame());
    ButtonParts b = ShownButton(game);
    ASSERT_EQ(Scale(), 2.0f);
    Tap(game, b);
    EXPECT_EQ(b.timeButton->Look(), 0);
    game.Step(kTweenFrames);
    EXPECT_EQ(Scale(), 1.0f);
    Tap(game, b);
    EXPECT_EQ(b.timeButton->Look(), 1);
    game.Step(kTweenFrames);
    EXPECT_EQ(Scale(), 2.0f);
    auto taps = game.Events("time_button");
    ASSERT_EQ(taps.size(), 3u);
    EXPECT_EQ(taps[1]["event"], "tap");
    EXPECT_EQ(taps[1]["look"], 0);
    EXPECT_EQ(taps[2]["look"], 1);
    auto changes = game.Events("timescale");
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[2]["to"], 1.0);
    EXPECT_EQ(changes[3]["to"], 2.0);
}

TEST_P(RoundEndTest, LeavesAHiddenButtonUntouched) {
    GameHarness game(BurstGame());
    StartAndSpendTheLastCharge(game);
    ButtonParts b = FindButton(game);
    GetParam().end();
    game.Step(kFramesPerSecond);
    EXPECT_FALSE(b.object->IsActiveSelf());
    EXPECT_EQ(b.group->Alpha(), 0.0f);
    EXPECT_EQ(b.rect->AnchoredPosition().x, 260.0f);
    EXPECT_TRUE(game.Events("time_button").empty());
}

TEST_P(RoundEndTest, MakesAShownButtonUntouchableAtOnceAndGoneAfterAQuarterSecond) {
    GameHarness game(BurstGame());
    ButtonParts b = ShownButton(game);
    GetParam().end();
    EXPECT_FALSE(b.button->IsInteractable());
    game.Step(kFramesPerSecond / 4 - 1);
    EXPECT_TRUE(b.object->IsActiveSelf());
    game.Step();
    EXPECT_FALSE(b.object->IsActiveSelf());
    EXPECT_EQ(b.rect->AnchoredPosition().x, 260.0f);
    game.Step(kFramesPerSecond / 4);
    EXPECT_EQ(b.group->Alpha(), 0.0f);  // the delayed fade ends while it is inactive
    Tap(game, b);
    EXPECT_EQ(CountEvents(game, "time_button", "event", "tap"), 0u);
    EXPECT_EQ(game.Events("time_button").back()["event"], "hide");
}

// The scene goes (the continue button) while the button slides out: its tweens go with it.
TEST(TimeButtonTest, AReloadDuringTheSlideOutEndsItQuietly) {
    GameHarness game(BurstGame());
    ShownButton(game);
    GameState::Instance()->Win();
    game.Step(5);
    game.Reload();
    game.Step(kFramesPerSecond / 2);
    ButtonParts b = FindButton(game);
    ASSERT_NE(b.object, nullptr);
    EXPECT_FALSE(b.object->IsActiveSelf());
    EXPECT_EQ(Scale(), 1.0f);
    EXPECT_TRUE(game.HookErrors().empty());
}
