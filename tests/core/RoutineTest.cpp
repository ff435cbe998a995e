// Routines: first step at once, scaled and real waits, stopping, owner death and deactivation.
#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "tests/support/TeardownProbe.h"

using namespace Engine;

namespace {

// Runs coroutines owned by a component in an App that is stepped by hand, and reads from a log of
// strings what ran and when. StartRoutine runs a body up to its first wait, and later calls of
// App::Step resume it once that wait is over. The log shows the order of the steps, while the
// count kept by App::Routines shows whether a finished, stopped or orphaned routine has really
// been let go. Frames passes the same 0.1 s for both arguments of Step, so the expected frame
// numbers follow from this constant.
constexpr float kDt = 0.1f;

struct Runner : Component {
    std::vector<std::string> log;
    // Filled in by the test from the result of StartRoutine, so a routine can read it only after
    // its first wait.
    RoutineHandle self;

    Routine Steps() {
        log.push_back("first");
        co_await NextFrame();
        log.push_back("second");
    }
    Routine Timed(double seconds) {
        co_await WaitSeconds(seconds);
        log.push_back("timed");
    }
    Routine RealTimed(double seconds) {
        co_await WaitRealSeconds(seconds);
        log.push_back("real");
    }
    Routine Forever() {
        while (true) {
            log.push_back("tick");
            co_await NextFrame();
        }
    }
    Routine StopsItself() {
        log.push_back("start");
        // This wait lets StartRoutine return and the test store the handle in self. Without it,
        // StopRoutine below would get a handle that has not been set yet.
        co_await NextFrame();
        StopRoutine(self);
        log.push_back("after stop");  // runs to the next wait
        co_await NextFrame();
        log.push_back("never");
    }
    Routine Until(bool* flag) {
        // The lambda holds the pointer and reads the flag anew at each test, so a change made by
        // the caller between frames is seen. The flag has to outlive the routine.
        co_await WaitUntil{[flag] { return *flag; }};
        log.push_back("until");
    }
    Routine EndOfFrame() {
        co_await WaitEndOfFrame();
        log.push_back("end of frame");
    }
    Routine Throws() {
        co_await NextFrame();
        throw Error(ErrorKind::Argument, "routine failed");
    }
};

struct RoutineTest : ::testing::Test {
    App app;
    // Declared after app because its initialiser uses app; members are built in order of
    // declaration. The reference is valid until the test destroys the object.
    Runner& runner = app.CreateObject("R").AddComponent<Runner>();
    void Frames(int n) {
        for (int i = 0; i < n; ++i) app.Step(kDt, kDt);
    }
};

TEST_F(RoutineTest, FirstStepRunsInsideStart) {
    runner.StartRoutine(runner.Steps());
    EXPECT_EQ(runner.log, (std::vector<std::string>{"first"}));
    Frames(1);
    EXPECT_EQ(runner.log, (std::vector<std::string>{"first", "second"}));
}

struct ScaledCase {
    float scale;
    int framesBefore;  // frames that must not yet finish a 0.5 s wait
};

class ScaledWaitTest : public RoutineTest, public ::testing::WithParamInterface<ScaledCase> {};

TEST_P(ScaledWaitTest, WaitSecondsFollowsTheTimeScale) {
    app.Clock().timeScale = GetParam().scale;
    runner.StartRoutine(runner.Timed(0.5));
    Frames(GetParam().framesBefore);
    EXPECT_TRUE(runner.log.empty());
    // At scale 0 the wait never ends, so that case stops after showing that the log stayed empty.
    if (GetParam().scale > 0) {
        Frames(1);
        EXPECT_EQ(runner.log, (std::vector<std::string>{"timed"}));
    }
}

// A 0.5 s wait at scale 1 has 0.4 s after four frames and ends on the fifth. At scale 2 each frame
// adds 0.2 s, so two frames give 0.4 s and the third passes 0.5.
INSTANTIATE_TEST_SUITE_P(Scales, ScaledWaitTest,
                         ::testing::Values(ScaledCase{1.0f, 4}, ScaledCase{2.0f, 2}, ScaledCase{0.0f, 50}));

TEST_F(RoutineTest, RealWaitIgnoresTheTimeScale) {
    app.Clock().timeScale = 0;
    runner.StartRoutine(runner.RealTimed(0.3));
    // Three frames of 0.1 s reach the 0.3 s of real time although scaled time stands still.
    Frames(3);
    EXPECT_EQ(runner.log, (std::vector<std::string>{"real"}));
}

TEST_F(RoutineTest, StopByHandleAfterNaturalEndIsHarmless) {
    RoutineHandle h = runner.StartRoutine(runner.Steps());
    // Steps ends in the first of these frames, so from here on h names a routine that no longer
    // exists.
    Frames(2);
    runner.StopRoutine(h);
    RoutineHandle other = runner.StartRoutine(runner.Forever());
    runner.StopRoutine(h);  // the old handle must not stop the new routine in a reused slot
    Frames(1);
    EXPECT_EQ(runner.log.back(), "tick");
    EXPECT_TRUE(app.Routines().IsRunning(other));
}

TEST_F(RoutineTest, StopAllEndsEveryRoutineOfTheComponent) {
    runner.StartRoutine(runner.Forever());
    runner.StartRoutine(runner.Timed(0.2));
    runner.StopAllRoutines();
    Frames(5);
    // The one tick comes from the first step, run inside StartRoutine. Five frames are more than
    // the 0.2 s wait needs, so a missing "timed" proves that it was stopped too.
    EXPECT_EQ(runner.log, (std::vector<std::string>{"tick"}));
}

TEST_F(RoutineTest, DestroyedOwnerEndsItsRoutines) {
    runner.StartRoutine(runner.Forever());
    EXPECT_EQ(app.Routines().Count(), 1u);
    DestroyNow(runner.GetObject());
    Frames(2);
    EXPECT_EQ(app.Routines().Count(), 0u);
}

TEST_F(RoutineTest, DeactivationEndsRoutinesButDisablingDoesNot) {
    runner.StartRoutine(runner.Forever());
    runner.SetEnabled(false);
    Frames(1);
    // One tick from the start and one from the frame run while the component was disabled.
    EXPECT_EQ(runner.log.size(), 2u);
    runner.GetObject().SetActive(false);
    Frames(2);
    // The count of ticks has not moved over two frames, so the routine ended with the
    // deactivation.
    EXPECT_EQ(runner.log.size(), 2u);
    EXPECT_EQ(app.Routines().Count(), 0u);
}

TEST_F(RoutineTest, RoutineMayStopItself) {
    runner.self = runner.StartRoutine(runner.StopsItself());
    Frames(3);
    EXPECT_EQ(runner.log, (std::vector<std::string>{"start", "after stop"}));
}

TEST_F(RoutineTest, WaitUntilTestsOncePerFrame) {
    bool flag = false;
    runner.StartRoutine(runner.Until(&flag));
    Frames(2);
    EXPECT_TRUE(runner.log.empty());
    flag = true;
    Frames(1);
    EXPECT_EQ(runner.log, (std::vector<std::string>{"until"}));
}

TEST_F(RoutineTest, EndOfFrameWaitResumesInTheSameFrame) {
    struct Starter : Component {
        Runner* runner = nullptr;
        void OnUpdate(float) override {
            // The exchange empties runner, so later updates do not start the routine again. The
            // argument goes through runner_ because runner is already null when it is evaluated.
            if (runner) std::exchange(runner, nullptr)->StartRoutine(runner_->EndOfFrame());
        }
        Runner* runner_ = nullptr;
    };
    auto& s = app.CreateObject("S").AddComponent<Starter>();
    s.runner = s.runner_ = &runner;
    Frames(2);  // frame 1 starts it (first step waits), end of frame 1 resumes it
    EXPECT_EQ(runner.log, (std::vector<std::string>{"end of frame"}));
}

TEST_F(RoutineTest, ThrowingRoutineIsLoggedAndEnds) {
    CaptureLogSink capture;
    app.Logs().Attach(&capture);
    runner.StartRoutine(runner.Throws());
    Frames(2);
    // The routine throws in the first frame. A count of exactly one after the second frame shows
    // that it was not resumed, and that the exception did not escape from Step.
    EXPECT_EQ(capture.Count(LogLevel::Error, "routine failed"), 1);
    EXPECT_EQ(app.Routines().Count(), 0u);
    // The sink is a local and dies before the fixture's app, which holds a pointer to it until
    // this call.
    app.Logs().Detach(&capture);
}

// A step destroys its own object at once and then makes each call of the teardown table: the
// step runs in a hook scope, so the component's memory lasts until the routine pass is over.
class RoutineTeardownTable : public ::testing::TestWithParam<TestSupport::TeardownCase> {};

TEST_P(RoutineTeardownTable, StepThatDestroysItsOwnObjectMayStillTouchIt) {
    App app;
    TestSupport::TeardownWorld world(app, GetParam(), TestSupport::TeardownHook::None);
    world.Probe().StartRoutine(world.Probe().DieNextFrame());
    for (int i = 0; i < 3; ++i) app.Step(kDt, kDt);
    world.ExpectCleanTeardown();
    EXPECT_EQ(app.Routines().Count(), 0u);
}

// The case name becomes part of the test name, so googletest needs it to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Calls, RoutineTeardownTable, ::testing::ValuesIn(TestSupport::TeardownCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, RoutineStartedFromTheFirstStepOfAnotherRunsItsOwnFirstStep) {
    struct Nester : Component {
        std::vector<std::string> log;
        Routine Inner() {
            log.push_back("inner");
            co_await NextFrame();
            log.push_back("inner again");
        }
        Routine Outer() {
            // Inner runs to its own first wait inside this call, which is why "inner" is logged
            // before "outer".
            StartRoutine(Inner());
            log.push_back("outer");
            co_await NextFrame();
        }
    };
    auto& n = app.CreateObject("N").AddComponent<Nester>();
    n.StartRoutine(n.Outer());
    EXPECT_EQ(n.log, (std::vector<std::string>{"inner", "outer"}));
    Frames(1);
    // Outer also resumes in this frame but ends without logging, so the last entry is Inner's.
    EXPECT_EQ(n.log.back(), "inner again");
    DestroyNow(n.GetObject());
    EXPECT_EQ(app.Routines().Count(), 0u);
}

}  // namespace
