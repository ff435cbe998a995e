// Frame clock clamping and the seeded random source's ranges and repeatability.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/App.h"
#include "engine/core/Error.h"
#include "engine/core/Format.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

using namespace Engine;

namespace {

// Checks the frame clock, the global time scale, the seeded random source and the text formatter
// with small fixed inputs. The clock keeps scaled and real time apart: a long frame is cut down
// before the scale is applied, while real time takes its full length. Here 0.5 s is cut to 0.1 and
// doubled to 0.2, and real time reaches 0.51 even though the scale is 0 in the second step.
TEST(ClockTest, ScaledDeltaIsClampedBeforeScalingRealDeltaIsNot) {
    FrameClock c;
    c.timeScale = 2;
    c.Advance(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(c.delta, 0.2f);
    EXPECT_FLOAT_EQ(c.realDelta, 0.5f);
    EXPECT_EQ(c.frame, 1u);
    c.timeScale = 0;
    c.Advance(0.01f, 0.01f);
    EXPECT_FLOAT_EQ(c.delta, 0.0f);
    EXPECT_NEAR(c.realTime, 0.51, 1e-6);
}

TEST(ClockTest, ATimeScaleThatIsNotFiniteIsRefusedAndANegativeOneStops) {
    App app;
    Time::SetScale(2);
    for (float bad : {std::nanf(""), std::numeric_limits<float>::infinity()}) {
        EXPECT_THROW(Time::SetScale(bad), Error);
        EXPECT_FLOAT_EQ(Time::Scale(), 2.0f) << "a refused scale changes nothing";
    }
    Time::SetScale(-1);
    EXPECT_FLOAT_EQ(Time::Scale(), 0.0f);
}

TEST(RandomTest, RangesHoldTheirBoundsAndRepeatWithTheSeed) {
    RandomSource a(7), b(7);
    bool sawLow = false;
    for (int i = 0; i < 10000; ++i) {
        float f = a.Range(0.3f, 0.5f);
        ASSERT_GE(f, 0.3f);
        ASSERT_LE(f, 0.5f);
        int n = a.Range(2, 5);
        ASSERT_GE(n, 2);
        // The integer range leaves out its upper bound, so 2 to 5 gives 2, 3 or 4; the float range
        // above may reach its own.
        ASSERT_LT(n, 5);
        sawLow |= n == 2;
        ASSERT_LE(a.InsideUnitSphere().Length(), 1.0001f);
        ASSERT_NEAR(a.OnUnitSphere().Length(), 1.0f, 1e-4);
        // b makes the same draws in the same order as a. Leaving one out would put the two
        // sequences out of step and fail the comparison of Next below.
        b.Range(0.3f, 0.5f), b.Range(2, 5), b.InsideUnitSphere(), b.OnUnitSphere();
    }
    EXPECT_TRUE(sawLow);
    EXPECT_EQ(a.Next(), b.Next());
    // Equal bounds leave an empty integer range, and the result is the bound itself.
    EXPECT_EQ(a.Range(3, 3), 3);
}

TEST(FormatTest, ReplacesNumberedPlaceholders) {
    EXPECT_EQ(Format("Level {0} of {1}", 3, 10), "Level 3 of 10");
    EXPECT_EQ(Format("{1}{0}{{x}}", "a", "b"), "ba{x}");
    EXPECT_EQ(Format("{0}", 0.5f), "0.5");
    // A number with no matching argument leaves its placeholder in the text as written.
    EXPECT_EQ(Format("{3}", 1), "{3}");
}

}  // namespace
