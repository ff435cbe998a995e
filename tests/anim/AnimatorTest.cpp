// The Animator on a unit: transitions, triggers, exit times, cross-fades, speeds, cycle offsets
// and the warnings for parameters the controller does not have.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/Motions.h"
#include "engine/core/App.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"

namespace Engine {
namespace {

using nlohmann::json;

// Walk lasts exactly 1 s per pass, so normalized time equals seconds at speed 1; steps of 1/8 s
// keep every sum exact in binary floating point.
constexpr float kDt = 0.125f;

// Drives an Animator frame by frame and compares its state name, normalized time, fade weight and
// pose with values worked out in the test. A typical test builds a unit from inline JSON through
// Make(), sets parameters, advances the shared App with Steps() and looks at the result;
// ShippedControllerTest does the same with the controllers from the resources folder. The first
// frame under a controller enters the default state without advancing it, yet may already take a
// transition, so n frames give n - 1 steps of state time. Warnings are counted in the attached log
// sink.
class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() {
        app.Logs().Attach(&log);
        app.Clock().maxDelta = 1;  // frames of 1/8 s, above the engine's stall clamp
    }
    // Members are destroyed in reverse order, so log dies before app. Detaching here, before
    // either goes, keeps the App from writing to a dead sink while it shuts down.
    ~AnimatorTest() override { app.Logs().Detach(&log); }

    // The second argument of FromJson is only a label, not a path that is opened; the warnings
    // quote it, and UnknownParameterWarnsOncePerName looks for it.
    Animator& Make(const std::string& controllerJson, const char* name = "Unit") {
        Animator& a = app.CreateObject(name).AddComponent<Animator>();
        a.controller = AnimatorController::FromJson(json::parse(controllerJson), "animators/Test.json");
        return a;
    }
    // Advances the whole App, so all animators made in a test move together. The interrupted-fade
    // test relies on this to keep its twin in step.
    void Steps(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) app.Step(dt, dt);
    }

    App app;
    CaptureLogSink log;
};

// Compares two poses part by part within a small tolerance, since blended and sampled values are
// not exact.
void ExpectSamePose(const HumanoidPose& a, const HumanoidPose& b) {
    for (size_t i = 0; i < kHumanoidPartCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(a.parts[i].offset.x, b.parts[i].offset.x, 1e-5f);
        EXPECT_NEAR(a.parts[i].offset.y, b.parts[i].offset.y, 1e-5f);
        EXPECT_NEAR(a.parts[i].offset.z, b.parts[i].offset.z, 1e-5f);
        // A quaternion and its negation describe the same rotation, so the dot product may come
        // out near 1 or near -1; the absolute value accepts both.
        EXPECT_NEAR(std::fabs(Dot(a.parts[i].rotation, b.parts[i].rotation)), 1.0f, 1e-5f);
    }
    EXPECT_NEAR(a.bodyDrop, b.bodyDrop, 1e-5f);
}

// ---- conditions ----

const char* kConditions = R"({
    "parameters": [{"name": "Flag", "type": "bool"}, {"name": "Speed", "type": "float", "default": 0}],
    "states": [{"name": "Start", "motion": "Idle"}, {"name": "Flagged", "motion": "Walk"},
               {"name": "Fast", "motion": "Run"}, {"name": "Backwards", "motion": "Walk"},
               {"name": "Exactly", "motion": "Walk"}, {"name": "NotZero", "motion": "Walk"}],
    "transitions": [
        {"from": "Start", "to": "Flagged", "conditions": [{"parameter": "Flag", "mode": "if"}]},
        {"from": "Start", "to": "Fast", "conditions": [{"parameter": "Speed", "mode": "greater", "threshold": 0.5}]},
        {"from": "Start", "to": "Backwards", "conditions": [{"parameter": "Speed", "mode": "less", "threshold": -1}]},
        {"from": "Start", "to": "Exactly", "conditions": [{"parameter": "Speed", "mode": "equals", "threshold": 0.25}]},
        {"from": "Flagged", "to": "Start", "conditions": [{"parameter": "Flag", "mode": "ifNot"}]},
        {"from": "Fast", "to": "NotZero", "conditions": [{"parameter": "Speed", "mode": "notEqual", "threshold": 0.75}]}
    ]})";

struct ConditionCase {
    const char* what;
    bool flag;
    float speed;
    const char* state;
};

// Two frames follow the parameter change, so a case may take two transitions. Speed 2 goes from
// Start to Fast on the first frame and, as 2 differs from 0.75, on to NotZero on the second. Speed
// 0.75 also reaches Fast but stays there, because notEqual fails.
TEST_F(AnimatorTest, ConditionsPickTheFirstMatchingTransitionInFileOrder) {
    const ConditionCase cases[] = {
        {"nothing holds", false, 0, "Start"},
        {"bool set", true, 0, "Flagged"},
        {"float above threshold", false, 0.75f, "Fast"},
        {"float at threshold is not greater", false, 0.5f, "Start"},
        {"float below threshold", false, -2, "Backwards"},
        {"float equals", false, 0.25f, "Exactly"},
        {"bool wins over float, being first", true, 0.75f, "Flagged"},
        {"fast then notEqual on the next frame", false, 2, "NotZero"},
    };
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new unit for each case starts again in Start with default parameters; units of earlier
        // cases keep running beside it but hold their own values.
        Animator& a = Make(kConditions);
        Steps(1);
        a.SetBool("Flag", c.flag);
        a.SetFloat("Speed", c.speed);
        Steps(2);
        EXPECT_EQ(a.CurrentStateName(), c.state);
    }
}

TEST_F(AnimatorTest, ClearingTheBoolReturnsToTheStart) {
    Animator& a = Make(kConditions);
    // Set before the first frame: that one frame enters Start and goes on to Flagged at once.
    a.SetBool("Flag", true);
    Steps(1);
    EXPECT_EQ(a.CurrentStateName(), "Flagged");
    a.SetBool("Flag", false);
    Steps(1);
    EXPECT_EQ(a.CurrentStateName(), "Start");
}

TEST_F(AnimatorTest, AnyStateTransitionsComeBeforeTheStatesOwn) {
    Animator& a = Make(R"({
        "parameters": [{"name": "Go", "type": "bool"}],
        "states": [{"name": "A", "motion": "Idle"}, {"name": "B", "motion": "Walk"}, {"name": "C", "motion": "Run"}],
        "transitions": [
            {"from": "A", "to": "B", "conditions": [{"parameter": "Go", "mode": "if"}]},
            {"from": "any", "to": "C", "conditions": [{"parameter": "Go", "mode": "if"}]}
        ]})");
    // Go is a bool, so no transition resets it and its condition still holds in each later frame;
    // the check is on the state in which the unit settles.
    a.SetBool("Go", true);
    Steps(3);
    EXPECT_EQ(a.CurrentStateName(), "C");
}

// ---- triggers ----

const char* kTriggers = R"({
    "parameters": [{"name": "Next", "type": "trigger"}, {"name": "Hit", "type": "trigger"}],
    "states": [{"name": "A", "motion": "Walk"}, {"name": "B", "motion": "Walk"}, {"name": "C", "motion": "Walk"},
               {"name": "Hurt", "motion": "Walk"}, {"name": "Again", "motion": "Walk"}],
    "transitions": [
        {"from": "A", "to": "B", "conditions": [{"parameter": "Next", "mode": "if"}]},
        {"from": "B", "to": "C", "conditions": [{"parameter": "Next", "mode": "if"}]},
        {"from": "any", "to": "Hurt", "conditions": [{"parameter": "Hit", "mode": "if"}]},
        {"from": "Hurt", "to": "Again", "exitTime": 0.5}
    ]})";

// A trigger is spent by the transition it fires. Were it left set, the same request would carry
// the unit from B to C on the next frame.
TEST_F(AnimatorTest, OneTriggerFiresOneTransitionAndIsReset) {
    Animator& a = Make(kTriggers);
    a.SetTrigger("Next");
    Steps(1);
    EXPECT_EQ(a.CurrentStateName(), "B");
    EXPECT_FALSE(a.GetBool("Next"));
    Steps(5);
    EXPECT_EQ(a.CurrentStateName(), "B");  // B -> C needs a second trigger
    // Setting by id must reach the same parameter as setting by name.
    a.SetTrigger(Animator::ParamId("Next"));
    Steps(1);
    EXPECT_EQ(a.CurrentStateName(), "C");
}

// Covers both ends of a trigger's life: a reset one fires nothing, and one that no transition out
// of the current state asks for stays set across frames.
TEST_F(AnimatorTest, UnusedTriggerWaitsUntilResetOrUsed) {
    Animator& a = Make(kTriggers);
    a.SetTrigger("Next");
    a.ResetTrigger("Next");
    Steps(2);
    EXPECT_EQ(a.CurrentStateName(), "A");
    for (int i = 0; i < 3; ++i) {  // A -> B, B -> C, and one that nothing in C uses
        a.SetTrigger("Next");
        Steps(1);
    }
    // Two more frames show that the leftover trigger neither moves the unit out of C nor times
    // out.
    Steps(2);
    EXPECT_EQ(a.CurrentStateName(), "C");
    EXPECT_TRUE(a.GetBool("Next"));
}

// The any-state transition leads to Hurt, which is already playing, and does not allow a
// transition to itself. The trigger must be used up all the same, while the state's time runs on.
TEST_F(AnimatorTest, AnyStateTriggerIntoThePlayingStateIsSpentWithoutRestarting) {
    Animator& a = Make(kTriggers);
    a.SetTrigger("Hit");
    // The first frame enters A and moves on to Hurt at 0; the second brings Hurt to 0.125.
    Steps(2);
    ASSERT_EQ(a.CurrentStateName(), "Hurt");
    float before = a.NormalizedTime();
    a.SetTrigger("Hit");
    Steps(1);
    EXPECT_EQ(a.CurrentStateName(), "Hurt");
    EXPECT_FLOAT_EQ(a.NormalizedTime(), before + kDt);
    EXPECT_FALSE(a.GetBool("Hit"));  // a stale trigger would yank the unit back later
    // Time goes from 0.25 to 0.375 and 0.5, where the exit time lets Hurt go on to Again. A
    // restart by the second hit would have delayed this.
    Steps(2);
    EXPECT_EQ(a.CurrentStateName(), "Again");
}

// Dance is still set once Die has fired, and its any-state transition would match on the next
// frame. Only the final flag on Dead holds it back.
TEST_F(AnimatorTest, NothingLeavesAFinalState) {
    Animator& a = Make(R"({
        "parameters": [{"name": "Die", "type": "trigger"}, {"name": "Dance", "type": "trigger"}],
        "states": [{"name": "Run", "motion": "Run"}, {"name": "Dance", "motion": "Dance"},
                   {"name": "Dead", "motion": "Die", "loop": false, "final": true}],
        "transitions": [
            {"from": "any", "to": "Dead", "conditions": [{"parameter": "Die", "mode": "if"}]},
            {"from": "any", "to": "Dance", "conditions": [{"parameter": "Dance", "mode": "if"}]}
        ]})");
    a.SetTrigger("Die");
    a.SetTrigger("Dance");  // the same frame: Die comes first in the file and wins
    Steps(5);
    EXPECT_EQ(a.CurrentStateName(), "Dead");
}

TEST_F(AnimatorTest, AnyStateTransitionToSelfRestartsWhenAllowed) {
    Animator& a = Make(R"({
        "parameters": [{"name": "Shoot", "type": "trigger"}],
        "states": [{"name": "Idle", "motion": "Idle"}, {"name": "Shoot", "motion": "Walk", "loop": false}],
        "transitions": [{"from": "any", "to": "Shoot", "canTransitionToSelf": true,
                         "conditions": [{"parameter": "Shoot", "mode": "if"}]}]})");
    a.SetTrigger("Shoot");
    // Enters Shoot at 0 on the first frame, then advances twice to 0.25.
    Steps(3);
    ASSERT_EQ(a.CurrentStateName(), "Shoot");
    EXPECT_FLOAT_EQ(a.NormalizedTime(), 2 * kDt);
    a.SetTrigger("Shoot");
    Steps(1);
    // The restart happens after the frame's advance, so the new pass reads exactly 0 and not one
    // step.
    EXPECT_FLOAT_EQ(a.NormalizedTime(), 0);
}

// ---- exit time ----

TEST_F(AnimatorTest, ExitTimeLeavesWhenTheStateReachesIt) {
    // Walk takes one second per pass, so exit time 0.5 is reached after four steps of 1/8 s, which
    // is the fifth frame.
    Animator& a = Make(R"({
        "states": [{"name": "Once", "motion": "Walk", "loop": false}, {"name": "After", "motion": "Idle"}],
        "transitions": [{"from": "Once", "to": "After", "exitTime": 0.5}]})");
    Steps(4);  // entered, then 3 × 1/8
    EXPECT_EQ(a.CurrentStateName(), "Once");
    EXPECT_FLOAT_EQ(a.NormalizedTime(), 0.375f);
    Steps(1);
    EXPECT_EQ(a.CurrentStateName(), "After");
}

// Below 1, an exit time on a looping state is a moment in each pass and not a threshold that stays
// met. With 0.75 it is offered at 0.75, 1.75 and so on; a condition that becomes true in between
// has to wait for the next one.
TEST_F(AnimatorTest, LoopingExitTimeBelowOneIsOfferedOncePerLoop) {
    Animator& a = Make(R"({
        "parameters": [{"name": "Stop", "type": "bool"}],
        "states": [{"name": "Loop", "motion": "Walk"}, {"name": "Done", "motion": "Idle"}],
        "transitions": [{"from": "Loop", "to": "Done", "exitTime": 0.75,
                         "conditions": [{"parameter": "Stop", "mode": "if"}]}]})");
    Steps(11);  // normalized 1.25: past 0.75 overall, but early in the second loop
    // Time stands at 1.25 here. If passing 0.75 once were enough, the next frame would already
    // leave.
    a.SetBool("Stop", true);
    Steps(3);  // 1.375, 1.5, 1.625
    EXPECT_EQ(a.CurrentStateName(), "Loop");
    Steps(1);  // 1.75
    EXPECT_EQ(a.CurrentStateName(), "Done");
}

TEST_F(AnimatorTest, LoopingExitTimeStepsOverTheLoopEnd) {
    // A long frame that wraps from 0.875 to 1.375 must still offer the exit time of 0.9.
    Animator& a = Make(R"({
        "states": [{"name": "Loop", "motion": "Walk"}, {"name": "Done", "motion": "Idle"}],
        "transitions": [{"from": "Loop", "to": "Done", "exitTime": 0.9}]})");
    Steps(8);  // 0.875
    EXPECT_EQ(a.CurrentStateName(), "Loop");
    // At speed 5 one frame covers 0.625 of a pass, from 0.875 to 1.5. The phase at the frame's end
    // is 0.5, below 0.9, so comparing that alone would miss the exit time that lies inside the
    // step.
    a.speed = 5;
    Steps(1);  // + 5/8 → 1.5
    EXPECT_EQ(a.CurrentStateName(), "Done");
}

// ---- cross-fades ----

TEST_F(AnimatorTest, CrossFadeBlendsBothPosesByElapsedTime) {
    Animator& a = Make(R"({
        "parameters": [{"name": "Go", "type": "trigger"}],
        "states": [{"name": "Stand", "motion": "Walk"}, {"name": "Move", "motion": "Run"}],
        "transitions": [{"from": "Stand", "to": "Move", "duration": 0.5,
                         "conditions": [{"parameter": "Go", "mode": "if"}]}]})");
    // The expected poses are built from the motions themselves, so the test checks the phases and
    // the blend weight and does not depend on what the motions look like.
    const Motion& walk = *FindMotion("Walk");
    const Motion& run = *FindMotion("Run");
    Steps(2);  // Stand at 0.125
    a.SetTrigger("Go");
    Steps(1);  // Stand advances to 0.25, then the fade starts
    EXPECT_TRUE(a.IsInTransition());
    // The destination counts as the current state from the first frame of the fade, although the
    // pose is still wholly that of the source.
    EXPECT_EQ(a.CurrentStateName(), "Move");
    EXPECT_FLOAT_EQ(a.TransitionWeight(), 0);
    ExpectSamePose(a.Pose(), walk.sample(0.25f));
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        Steps(1);
        // The weight is elapsed time over the fade's duration: 0.125 / 0.5 gives 0.25, then 0.5
        // and 0.75.
        float w = k * kDt / 0.5f;
        EXPECT_FLOAT_EQ(a.TransitionWeight(), w);
        float standPhase = 0.25f + k * kDt;            // the source keeps playing
        // Phases are fractions of a motion's length, so elapsed seconds are divided by the run's
        // duration. Stand needs no division because Walk lasts one second.
        float movePhase = k * kDt / run.duration;       // the destination started at 0
        ExpectSamePose(a.Pose(), Blend(walk.sample(standPhase), run.sample(movePhase), w));
    }
    // The fourth frame reaches 0.5 s: the fade is over, the weight stays at 1 and the source no
    // longer contributes.
    Steps(1);
    EXPECT_FALSE(a.IsInTransition());
    EXPECT_FLOAT_EQ(a.TransitionWeight(), 1);
    // Run loops, so fmod brings the phase back into a single pass should half a second exceed its
    // length.
    ExpectSamePose(a.Pose(), run.sample(std::fmod(4 * kDt / run.duration, 1.0f)));
}

// An any-state transition may cut into a running fade. The new fade then starts from the blended
// pose reached so far, not from either state's own pose, so that the unit does not jump.
TEST_F(AnimatorTest, InterruptedCrossFadeContinuesFromTheReachedPose) {
    const char* text = R"({
        "parameters": [{"name": "Go", "type": "trigger"}, {"name": "Die", "type": "trigger"}],
        "states": [{"name": "Stand", "motion": "Idle"}, {"name": "Move", "motion": "Run"},
                   {"name": "Dead", "motion": "Die", "loop": false}],
        "transitions": [
            {"from": "any", "to": "Dead", "duration": 0.25, "conditions": [{"parameter": "Die", "mode": "if"}]},
            {"from": "Stand", "to": "Move", "duration": 0.5, "conditions": [{"parameter": "Go", "mode": "if"}]}
        ]})";
    Animator& a = Make(text);
    Animator& twin = Make(text, "Twin");  // the same fade, left alone
    a.SetTrigger("Go");
    twin.SetTrigger("Go");
    // The first frame enters Stand and starts the fade; the second brings its weight to 0.125 /
    // 0.5 = 0.25.
    Steps(2);  // a quarter into Move
    a.SetTrigger("Die");
    // The old fade still advances on this frame, to weight 0.5, before Die takes over. That is why
    // the twin's pose after the same frame is the one to expect.
    Steps(1);
    EXPECT_EQ(a.CurrentStateName(), "Dead");
    EXPECT_TRUE(a.IsInTransition());
    EXPECT_FLOAT_EQ(a.TransitionWeight(), 0);
    SCOPED_TRACE("fire");
    ExpectSamePose(a.Pose(), twin.Pose());  // no jump on the frame of the interruption
    // Copied because the twin goes on fading in the next step, while the expected source must stay
    // as it is now.
    HumanoidPose reached = twin.Pose();
    // One frame into a fade of 0.25 s gives weight 0.5, with Die at 0.125 s of its 1.4 s.
    Steps(1);
    // The reached pose is frozen as the source; the old fade does not keep moving underneath.
    ExpectSamePose(a.Pose(), Blend(reached, FindMotion("Die")->sample(kDt / 1.4f), 0.5f));
    Steps(1);
    EXPECT_FALSE(a.IsInTransition());
}

// A state's own transitions are not looked at while it is still fading in, unlike any-state ones.
// Go holds throughout, so without this rule B would give way to C on the second frame.
TEST_F(AnimatorTest, StatesOwnTransitionsWaitForTheCrossFade) {
    Animator& a = Make(R"({
        "parameters": [{"name": "Go", "type": "bool"}],
        "states": [{"name": "A", "motion": "Idle"}, {"name": "B", "motion": "Walk"}, {"name": "C", "motion": "Run"}],
        "transitions": [
            {"from": "A", "to": "B", "duration": 0.5, "conditions": [{"parameter": "Go", "mode": "if"}]},
            {"from": "B", "to": "C", "conditions": [{"parameter": "Go", "mode": "if"}]}
        ]})");
    a.SetBool("Go", true);
    Steps(4);  // fade at 3/8 of a second
    EXPECT_EQ(a.CurrentStateName(), "B");
    Steps(1);  // the fade ends, then B's transition fires
    EXPECT_EQ(a.CurrentStateName(), "C");
}

// ---- speed and cycle offset ----

struct SpeedCase {
    const char* what;
    float stateSpeed;
    float multiplier;
    float animatorSpeed;
    float timeScale;
    float expected;  // normalized time after four frames of 1/8 s
};

// The factors multiply: expected time is 4 × 1/8 s × state speed × parameter × animator speed ×
// time scale. State speed 0.5 with parameter 3 gives 0.5 × 1.5 = 0.75. An expected 1.0 also shows
// that normalized time counts on past a pass instead of wrapping to 0.
TEST_F(AnimatorTest, StateTimeScalesWithEverySpeed) {
    const SpeedCase cases[] = {
        {"plain", 1, 1, 1, 1, 0.5f},
        {"speed parameter doubles", 1, 2, 1, 1, 1.0f},
        {"state speed", 0.5f, 1, 1, 1, 0.25f},
        {"state speed times parameter", 0.5f, 3, 1, 1, 0.75f},
        {"animator speed", 1, 1, 2, 1, 1.0f},
        {"global time scale", 1, 1, 1, 0.5f, 0.25f},
        {"zero parameter holds", 1, 0, 1, 1, 0},
    };
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Doubled braces come out of Format as single ones; {0} is the only place that is filled
        // in.
        Animator& a = Make(Format(R"({{
            "parameters": [{{"name": "SpeedMultiplier", "type": "float", "default": 1}}],
            "states": [{{"name": "Run", "motion": "Walk", "speed": {0}, "speedParameter": "SpeedMultiplier"}}]}})",
                                  c.stateSpeed));
        a.SetFloat("SpeedMultiplier", c.multiplier);
        a.speed = c.animatorSpeed;
        // The clock belongs to the App that all cases share, so each case sets its own scale and
        // none inherits the previous one.
        app.Clock().timeScale = c.timeScale;
        Steps(5);  // the first frame enters
        EXPECT_FLOAT_EQ(a.NormalizedTime(), c.expected);
        app.DestroyNow(a.GetObject());
    }
}

// Both states read the same offset parameter, which has no default here and so starts at 0; the
// tests set it before or between entries.
const char* kOffset = R"({
    "parameters": [{"name": "CycleOffset", "type": "float"}, {"name": "Go", "type": "bool"}],
    "states": [{"name": "Idle", "motion": "Idle", "cycleOffsetParameter": "CycleOffset"},
               {"name": "Walk", "motion": "Walk", "cycleOffsetParameter": "CycleOffset"}],
    "transitions": [{"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Go", "mode": "if"}]}]})";

TEST_F(AnimatorTest, CycleOffsetSetsTheStartPhaseOfTheFirstState) {
    Animator& a = Make(kOffset);
    a.SetFloat("CycleOffset", 0.25f);  // as a unit does before its first frame
    Steps(1);
    EXPECT_EQ(a.CurrentStateName(), "Idle");
    // The entry frame does not advance the state, so the offset is read back unchanged.
    EXPECT_FLOAT_EQ(a.NormalizedTime(), 0.25f);
    ExpectSamePose(a.Pose(), FindMotion("Idle")->sample(0.25f));
}

// The offset changes after Idle was entered. Idle does not pick it up, but Walk, entered later,
// must start at the new value and then advance from it: 0.625 + 0.125 = 0.75.
TEST_F(AnimatorTest, CycleOffsetIsReadOnEveryEntry) {
    Animator& a = Make(kOffset);
    Steps(3);
    a.SetFloat("CycleOffset", 0.625f);
    a.SetBool("Go", true);
    Steps(1);
    EXPECT_EQ(a.CurrentStateName(), "Walk");
    EXPECT_FLOAT_EQ(a.NormalizedTime(), 0.625f);
    Steps(1);
    EXPECT_FLOAT_EQ(a.NormalizedTime(), 0.75f);
}

TEST_F(AnimatorTest, OneShotStateHoldsItsLastPose) {
    Animator& a = Make(R"({"states": [{"name": "Dead", "motion": "Die", "loop": false}]})");
    // Runs 39 steps, or 4.875 s, well past the end of the 1.4 s motion. Normalized time keeps
    // growing beyond 1, while the pose has to stay clamped at the end.
    Steps(40);
    EXPECT_GT(a.NormalizedTime(), 1);
    ExpectSamePose(a.Pose(), FindMotion("Die")->sample(1));
    EXPECT_GT(a.Pose().bodyDrop, 0.5f);
}

// Replacing the controller of a running animator discards its state and its parameter values.
TEST_F(AnimatorTest, NewControllerRestartsAtItsDefaultState) {
    Animator& a = Make(kConditions);
    a.SetBool("Flag", true);
    Steps(2);
    a.controller = AnimatorController::FromJson(json::parse(kOffset), "animators/Other.json");
    // Read before any frame has run: the new parameters must be available at once and not only
    // from the next step.
    EXPECT_FALSE(a.GetBool("Go"));  // values come from the new file's defaults
    Steps(1);
    EXPECT_EQ(a.CurrentStateName(), "Idle");
    EXPECT_FLOAT_EQ(a.NormalizedTime(), 0);
}

// ---- the shipped controllers, driven as the game drives them ----

class ShippedControllerTest : public AnimatorTest {
protected:
    // The first argument is the full path on disk, built from the source directory that the build
    // passes in; the second is the short name for messages.
    Animator& Load(const std::string& name) {
        Animator& a = app.CreateObject(name).AddComponent<Animator>();
        std::string rel = "animators/" + name + ".json";
        a.controller = AnimatorController::FromFile(std::string(ORVEKIN_SOURCE_DIR) + "/resources/" + rel, rel);
        return a;
    }
    // A usual frame length for the game. Unlike 1/8 it is not exact in binary, so tests that use
    // it compare times with a tolerance or an inequality.
    static constexpr float kFrame = 1 / 60.0f;
};

TEST_F(ShippedControllerTest, HumanFollowsItsGaitFlags) {
    Animator& a = Load("Human");
    struct Gait {
        bool run, walk;
        const char* state;
    };
    // The order is deliberate: one unit runs through the list, and the seven entries cover all six
    // changes between Idle, Walk and Run. Adding or moving an entry can lose one of them.
    const Gait gaits[] = {{false, false, "Idle"}, {false, true, "Walk"}, {true, false, "Run"},
                          {false, true, "Walk"},  {false, false, "Idle"}, {true, false, "Run"}, {false, false, "Idle"}};
    for (const Gait& g : gaits) {
        SCOPED_TRACE(g.state);
        for (int i = 0; i < 30; ++i) {  // written every frame, as the human animator does
            a.SetBool("Run", g.run);
            a.SetBool("Walk", g.walk);
            Steps(1, kFrame);
        }
        EXPECT_EQ(a.CurrentStateName(), g.state);
        // Thirty frames are half a second, so a cross-fade between gaits has to finish within that
        // time.
        EXPECT_FALSE(a.IsInTransition());
    }
    // An unknown parameter name would be ignored with a warning, so a count of zero shows that the
    // controller declares both flags.
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

// Repeated requests must not pile up. If one of them stayed set after Confused was entered, it
// could pull the unit back after Running; thirty frames leave time for that to show.
TEST_F(ShippedControllerTest, ZombieRunsAgainAfterRepeatedConfusion) {
    Animator& a = Load("Zombie");
    Steps(1, kFrame);
    EXPECT_EQ(a.CurrentStateName(), "Run");
    for (int i = 0; i < 10; ++i) {  // an unreachable target asks for Confused every frame
        a.SetTrigger("Confused");
        Steps(1, kFrame);
    }
    EXPECT_EQ(a.CurrentStateName(), "Confused");
    a.SetTrigger("Running");
    Steps(30, kFrame);
    EXPECT_EQ(a.CurrentStateName(), "Run");
}

// The slow unit keeps the file's default multiplier, so the test also fixes that default at 1. The
// entry frame adds no time, leaving thirty frames that count for both.
TEST_F(ShippedControllerTest, ZombieRunSpeedFollowsTheMultiplier) {
    Animator& slow = Load("Zombie");
    Animator& fast = Load("Zombie");
    fast.SetFloat("SpeedMultiplier", 2);
    Steps(31, kFrame);
    EXPECT_NEAR(fast.NormalizedTime(), 2 * slow.NormalizedTime(), 1e-4f);
}

TEST_F(ShippedControllerTest, ZombieDeathWinsAndStays) {
    Animator& a = Load("Zombie");
    Steps(1, kFrame);
    // Dance is asked for first, yet Die must win: the order of the calls within a frame does not
    // decide.
    a.SetTrigger("Dance");
    a.SetTrigger("Die");
    // Two seconds outlast the 1.4 s death motion, so the body is down by the end and a pending
    // Dance has had time to interfere.
    Steps(120, kFrame);
    EXPECT_EQ(a.CurrentStateName(), "Die");
    EXPECT_GT(a.Pose().bodyDrop, 0.7f);
}

TEST_F(ShippedControllerTest, GunnerPlaysEveryShotAndReturnsToAiming) {
    Animator& a = Load("Gunner");
    Steps(1, kFrame);
    a.SetTrigger("Shoot");
    // Lets the shot get under way, so that its time is above 0 and a restart shows up as a smaller
    // value.
    Steps(6, kFrame);
    ASSERT_EQ(a.CurrentStateName(), "Shoot");
    float first = a.NormalizedTime();
    a.SetTrigger("Shoot");  // the next shot comes before this one ended
    Steps(1, kFrame);
    EXPECT_LT(a.NormalizedTime(), first);
    Steps(60, kFrame);
    EXPECT_EQ(a.CurrentStateName(), "Idle");
}

// ---- unknown parameters ----

TEST_F(AnimatorTest, UnknownParameterWarnsOncePerName) {
    // The unit gets a name of its own so that the test can find it in the warning text.
    Animator& a = Make(kTriggers, "Zombie 7");
    a.SetBool("Nope", true);
    a.SetTrigger("Nope");
    a.GetFloat("Nope");
    a.SetFloat(Animator::ParamId("Nope"), 1);  // the same parameter through its id
    // Writes, reads and access by id share one record of names already reported, so four calls
    // give one warning. The three checks below look for the parameter, the unit and the file in
    // that same message.
    ASSERT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "'Nope'"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "Zombie 7"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "animators/Test.json"), 1);
    a.SetBool("Other", true);
    EXPECT_EQ(log.Count(LogLevel::Warning, "'Other'"), 1);
    // No parameter name belongs to this id, so the warning can only quote the number; it too is
    // reported once.
    a.SetFloat(12345, 1);
    a.SetFloat(12345, 2);
    EXPECT_EQ(log.Count(LogLevel::Warning, "id 12345"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
    Steps(1);
    EXPECT_EQ(a.CurrentStateName(), "A");  // ignored calls change nothing
}

// The record of reported names is kept per animator. If it were shared, the second unit's mistake
// would go unnoticed.
TEST_F(AnimatorTest, EachAnimatorWarnsForItself) {
    Animator& a = Make(kTriggers, "First");
    Animator& b = Make(kTriggers, "Second");
    a.SetTrigger("Nope");
    b.SetTrigger("Nope");
    EXPECT_EQ(log.Count(LogLevel::Warning, "'First'"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "'Second'"), 1);
}

// Both calls misuse the same bool, and only the first is reported, in its own wording. Had
// SetTrigger set the flag anyway, the unit would have moved to Flagged.
TEST_F(AnimatorTest, WrongKindOfParameterWarnsOnceAndIsIgnored) {
    Animator& a = Make(kConditions);
    a.SetFloat("Flag", 1);
    a.SetTrigger("Flag");
    EXPECT_EQ(log.Count(LogLevel::Warning, "'Flag'"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "is a bool, not a float"), 1);
    Steps(2);
    EXPECT_EQ(a.CurrentStateName(), "Start");
}

// Without a controller, setting parameters and running a frame must both be harmless; the state
// name is then empty.
TEST_F(AnimatorTest, MissingControllerWarnsOncePerName) {
    Animator& a = app.CreateObject("Bare").AddComponent<Animator>();
    a.SetBool("Walk", true);
    a.SetBool("Walk", false);
    Steps(1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "has no controller"), 1);
    EXPECT_EQ(a.CurrentStateName(), "");
}

}  // namespace
}  // namespace Engine
