// The frame-rate watchdog: per-frame rates in real time, the 60-frame average, the slow timer,
// the one drop to the lowest quality and the component's removal after it.
#include <gtest/gtest.h>

#include "engine/assets/Template.h"
#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/render/Quality.h"
#include "game/utilities/QualityChanger.h"
#include "tests/game/GameHarness.h"

using namespace Engine;
using Orvekin::Utilities::QualityChanger;
using TestSupport::GameHarness;

namespace {

/// A scene with one camera and nothing else (so the Game scene's own watchdog does not join in)
/// and a watchdog template with this threshold and duration.
GameHarness::Options WatchdogGame(float threshold, float duration) {
    nlohmann::json watchdog = {{"name", "Watchdog"},
                               {"components",
                                {{{"type", "Orvekin.Utilities.QualityChanger"}, {"lowFPSTriggerValue", threshold}, {"lowFPSDuration", duration}}}}};
    // The watchdog's JSON is written out as a template file of its own, so each test can choose
    // its threshold and duration and still load it through the library by path.
    return {.replacedFiles = {{"scenes/AspectCamera.json", TestSupport::FixtureText("scenes/AspectCamera.json")},
                              {"scenes/build.json", R"({"scenes": ["AspectCamera", "Game"]})"},
                              {"templates/TestWatchdog.json", watchdog.dump()}},
            .scene = "AspectCamera"};
}

// The returned reference is valid only while the component lives. The watchdog removes itself
// after its drop, so a test that runs past that point needs a Ref instead.
QualityChanger& Spawn(GameHarness& game) {
    Object& obj = Instantiate(*game.App().GetService<TemplateLibrary>().Get("templates/TestWatchdog"));
    return *obj.GetComponent<QualityChanger>();
}

// These tests see level 2 before a drop and level 0, the lowest, after it.
int Quality(GameHarness& game) { return game.App().GetService<QualitySettings>().QualityLevel(); }

constexpr float kNever = 1e9f;  // a duration no test reaches

struct SampleCase {
    const char* name;
    float dt;
    int fps;  // what one frame of dt counts for
};

class WatchdogSample : public ::testing::TestWithParam<SampleCase> {};

TEST_P(WatchdogSample, AFullWindowOfOneStepAveragesToItsTruncatedRate) {
    // An average cannot fall to a threshold of -1, so the watchdog is never slow and stays in
    // place for the whole window.
    GameHarness game(WatchdogGame(-1, kNever));
    QualityChanger& watchdog = Spawn(game);
    // Exactly 60 frames fill the window, so none of its empty starting slots pulls the average
    // down.
    game.Step(60, GetParam().dt);
    EXPECT_EQ(watchdog.AverageFps(), GetParam().fps);
}

// Rates are cut, not rounded. As a float, 1/60 is slightly above the exact value, so its rate
// falls just short of 60 and counts as 59; 2 s gives 0.5 and counts as 0. A zero step has no
// finite rate and takes the cap.
INSTANTIATE_TEST_SUITE_P(
    Steps, WatchdogSample,
    ::testing::Values(SampleCase{"Slow", 0.05f, 20}, SampleCase{"Thirty", 0.033333f, 30}, SampleCase{"DefaultStep", 1.0f / 60.0f, 59},
                      SampleCase{"Tenth", 0.1f, 10}, SampleCase{"TwoSeconds", 2.0f, 0},
                      SampleCase{"ZeroDurationCountsAsTheCap", 0.0f, QualityChanger::kMaxSampleFps},
                      SampleCase{"AboveTheCap", 1e-6f, QualityChanger::kMaxSampleFps}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WatchdogTest, WarmUpIsSlowFromTheFirstFrameUntilTheWindowPassesTheThreshold) {
    GameHarness game(WatchdogGame(30, kNever));
    QualityChanger& watchdog = Spawn(game);
    // One sample of 59 over a window of 60 averages to 0, which is below the threshold of 30.
    game.Step();
    EXPECT_TRUE(watchdog.IsSlow());
    EXPECT_EQ(watchdog.SlowSeconds(), 0) << "the first slow frame starts the timer without adding to it";
    game.Step();
    EXPECT_FLOAT_EQ(watchdog.SlowSeconds(), 1.0f / 60.0f);
    // 59 per frame: trunc(59 × 31 / 60) = 30 is still slow, trunc(59 × 32 / 60) = 31 is not.
    game.Step(29);
    EXPECT_TRUE(watchdog.IsSlow());
    EXPECT_EQ(watchdog.AverageFps(), 30);
    game.Step();
    EXPECT_FALSE(watchdog.IsSlow());
    EXPECT_EQ(watchdog.SlowSeconds(), 0) << "fast again: the timer is back to zero";
    EXPECT_EQ(Quality(game), 2);
}

TEST(WatchdogTest, ADurationShorterThanTheWarmUpDropsTheQualityEvenOnAFastDevice) {
    // At 60 frames a second the warm-up stays slow for 31 frames, about 0.5 s on the timer, which
    // is twice this duration.
    GameHarness game(WatchdogGame(30, 0.25f));
    Spawn(game);
    game.Step(60);
    EXPECT_EQ(Quality(game), 0);
    EXPECT_EQ(game.Events("quality").size(), 1u);
}

struct SteadyCase {
    float threshold;
    bool slow;
};

class WatchdogSteadyThirty : public ::testing::TestWithParam<SteadyCase> {};

TEST_P(WatchdogSteadyThirty, IsSlowExactlyWhenTheThresholdIsAtOrAboveTheAverage) {
    GameHarness game(WatchdogGame(GetParam().threshold, kNever));
    QualityChanger& watchdog = Spawn(game);
    // The first 60 frames fill the window and the other 30 hold it steady. The average of 30
    // equals one threshold and lies just above the other, 29.5.
    game.Step(90, 0.033333f);
    EXPECT_EQ(watchdog.AverageFps(), 30);
    EXPECT_EQ(watchdog.IsSlow(), GetParam().slow);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, WatchdogSteadyThirty, ::testing::Values(SteadyCase{30, true}, SteadyCase{29.5f, false}),
                         [](const auto& info) { return info.param.slow ? "EqualIsSlow" : "JustBelowIsFast"; });

TEST(WatchdogTest, OneFastFrameInASlowStretchResetsTheTimerOnlyWhenItLiftsTheAverage) {
    GameHarness game(WatchdogGame(30, kNever));
    QualityChanger& watchdog = Spawn(game);
    game.Step(60, 0.05f);  // 20 per frame: slow all along
    const float slowFor = watchdog.SlowSeconds();
    // The first frame only starts the timer, so 59 frames of 0.05 s count, about 2.95 s.
    EXPECT_GT(slowFor, 2.9f);
    game.Step(1, 1.0f / 60.0f);  // 59 once: (59 × 20 + 59) / 60 still truncates to 20
    EXPECT_TRUE(watchdog.IsSlow());
    EXPECT_FLOAT_EQ(watchdog.SlowSeconds(), slowFor + 1.0f / 60.0f) << "the timer goes on";
    game.Step(1, 0.001f);  // 1000 once: the average jumps to 36
    // The window now holds 58 samples of 20, one of 59 and one of 1000: 2219 / 60 cuts to 36.
    EXPECT_GT(watchdog.AverageFps(), 30);
    EXPECT_FALSE(watchdog.IsSlow());
    EXPECT_EQ(watchdog.SlowSeconds(), 0);
}

class WatchdogDrop : public ::testing::TestWithParam<float> {};

TEST_P(WatchdogDrop, DropsOnTheExactFrameTheTimerReachesTheDurationWhateverTheGameSpeed) {
    GameHarness game(WatchdogGame(30, 1.0f));
    Time::SetScale(GetParam());  // the game speed: the watchdog reads real time
    QualityChanger& watchdog = Spawn(game);
    // A Ref turns empty when its component is destroyed, which makes the removal checkable; the
    // plain reference would dangle.
    Ref<QualityChanger> alive(&watchdog);
    // The number of the next frame to run. The first frame only starts the timer and four more add
    // 0.25 s each, so the drop falls on the fifth, first + 4. A quarter is exact in binary, so the
    // sum reaches 1.0 without rounding.
    const uint64_t first = game.App().Clock().frame + 1;
    game.Step(4, 0.25f);  // starts the timer, then 0.75 s
    EXPECT_EQ(Quality(game), 2);
    EXPECT_TRUE(game.Events("quality").empty());
    game.Step(1, 0.25f);  // 1.0 s
    EXPECT_EQ(Quality(game), 0);
    std::vector<nlohmann::json> events = game.Events("quality");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["frame"], first + 4);
    EXPECT_EQ(events[0]["level"], 0);
    EXPECT_EQ(events[0]["average_fps"], 0) << "five frames of 4 over a window of 60";
    EXPECT_EQ(events[0]["slow_seconds"], 1.0);
    EXPECT_FALSE(alive) << "the watchdog is gone at the end of the frame";
    EXPECT_NE(game.App().ActiveScene().Find("Watchdog"), nullptr) << "its object stays";
    // Raised by hand because a second drop would go unnoticed while the level is already 0.
    game.App().GetService<QualitySettings>().SetQualityLevel(2);
    // 75 s of slow frames, far beyond the duration of 1 s.
    game.Step(300, 0.25f);
    EXPECT_EQ(Quality(game), 2) << "the drop happens once";
    EXPECT_EQ(game.Events("quality").size(), 1u);
}

// At scale 0 game time stands still, so a timer fed by scaled time would never reach the duration.
INSTANTIATE_TEST_SUITE_P(TimeScales, WatchdogDrop, ::testing::Values(1.0f, 2.0f, 0.0f), [](const auto& info) {
    return info.param == 1 ? "NormalSpeed" : info.param == 2 ? "DoubleSpeed" : "Paused";
});

}  // namespace
