// Haptics: the switch, patterns that play only while on, and the rumble hook.
#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/services/Haptics.h"

namespace {

using Engine::HapticPattern;

/// Records what a Haptics service reports and what reaches the motor.
struct HapticsRecorder {
    // Both signals and the hook write to one log, so their order relative to each other can be
    // tested. The lambdas hold `this`: a recorder must stay alive and at the same address while
    // the service can still call them.
    explicit HapticsRecorder(Engine::Haptics& h) {
        h.OnSwitch.Subscribe([this](bool on) { log.push_back(on ? "switch on" : "switch off"); });
        h.OnPlay.Subscribe([this](HapticPattern p) { log.push_back(std::string("play ") + Engine::HapticPatternName(p)); });
        h.SetRumbleHook([this](HapticPattern p, Engine::Rumble) {
            log.push_back(std::string("rumble ") + Engine::HapticPatternName(p));
        });
    }
    std::vector<std::string> log;
};

TEST(HapticsTest, SwitchedOffPlaysNothingAtAll) {
    Engine::App app;
    auto& haptics = app.GetService<Engine::Haptics>();
    HapticsRecorder rec(haptics);
    haptics.SetEnabled(false);
    haptics.Play(HapticPattern::Failure);
    haptics.Play(HapticPattern::MediumImpact);
    EXPECT_FALSE(haptics.IsEnabled());
    // Neither Play reaches the motor or OnPlay while the switch is off; the only entry comes from
    // SetEnabled.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"switch off"}));
}

TEST(HapticsTest, SwitchedOnPlaysThroughTheMotorAndReportsEachPattern) {
    Engine::App app;
    Engine::Haptics haptics(app);
    HapticsRecorder rec(haptics);
    haptics.SetEnabled(true);
    haptics.Play(HapticPattern::MediumImpact);
    haptics.SetEnabled(false);
    // Repeating the same state is reported again, hence two "switch off" entries in a row.
    haptics.SetEnabled(false);
    haptics.Play(HapticPattern::Failure);
    haptics.SetEnabled(true);
    haptics.Play(HapticPattern::Failure);
    // The motor runs before OnPlay is raised. The Failure asked for while off leaves no entry and
    // is not caught up when the switch goes on.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"switch on", "rumble medium_impact", "play medium_impact",
                                                 "switch off", "switch off", "switch on", "rumble failure",
                                                 "play failure"}));
}

TEST(HapticsTest, PatternsPlayWithoutARumbleHook) {
    Engine::App app;
    Engine::Haptics haptics(app);
    int played = 0;
    haptics.OnPlay.Subscribe([&](HapticPattern) { ++played; });
    // Neither SetEnabled nor SetRumbleHook was called, and the pattern is still reported.
    haptics.Play(HapticPattern::Failure);
    EXPECT_EQ(played, 1) << "on until switched off";
    // Only the relation is fixed, not the lengths: a failure rumbles longer than a medium impact.
    EXPECT_GT(Engine::RumbleFor(HapticPattern::Failure).milliseconds,
              Engine::RumbleFor(HapticPattern::MediumImpact).milliseconds);
}

}  // namespace
