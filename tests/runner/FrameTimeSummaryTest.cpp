// The --stats frame-time summary: exact count and mean, p99 within its documented 0.5 %.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "app/FrameTimeSummary.h"

using Orvekin::Runner::FrameTimeSummary;

namespace {

// The value at zero-based rank floor(q × n): for 100 times and q = 0.5 that is index 50. At q =
// 1.0 the rank would be n, one past the end, so it is capped at the last time. `sorted` must be in
// ascending order and hold at least one time, since size() - 1 wraps round on an empty vector.
double NearestRank(const std::vector<double>& sorted, double q) {
    return sorted[std::min(sorted.size() - 1, static_cast<size_t>(static_cast<double>(sorted.size()) * q))];
}

TEST(FrameTimeSummaryTest, MeanIsExactAndPercentilesAreWithinHalfAPercent) {
    // An hour at 60 frames a second: mostly 14–18 ms, a few hitches, some very short frames.
    std::mt19937 rng(7);
    std::normal_distribution<double> steady(16.0, 1.0);
    std::uniform_real_distribution<double> hitch(40.0, 250.0), tiny(0.002, 0.05);
    std::uniform_int_distribution<int> kind(0, 999);
    FrameTimeSummary summary;
    std::vector<double> times;
    double sum = 0;
    for (int i = 0; i < 60 * 60 * 60; ++i) {
        int k = kind(rng);
        // Of the thousand values of k, 15 give a hitch (1.5 %) and 5 a tiny frame (0.5 %). So q =
        // 0.99 falls among the hitches and q = 0.001 among the tiny frames, which tests the
        // percentiles at both ends of the range.
        double ms = k < 15 ? hitch(rng) : k < 20 ? tiny(rng) : std::max(0.5, steady(rng));
        summary.Add(ms);
        times.push_back(ms);
        sum += ms;
    }
    EXPECT_EQ(summary.Count(), times.size());
    EXPECT_DOUBLE_EQ(summary.MeanMs(), sum / static_cast<double>(times.size()));
    std::sort(times.begin(), times.end());
    for (double q : {0.0, 0.001, 0.5, 0.9, 0.99, 0.999, 1.0}) {
        double exact = NearestRank(times, q);
        // The tolerance is relative: 0.08 ms at 16 ms, but only 0.00005 ms at 0.01 ms.
        EXPECT_NEAR(summary.PercentileMs(q), exact, exact * 0.005) << "q = " << q;
    }
}

TEST(FrameTimeSummaryTest, SmallAndOddRunsGiveTheTimesSeen) {
    FrameTimeSummary none;
    EXPECT_EQ(none.Count(), 0u);
    EXPECT_EQ(none.MeanMs(), 0);
    EXPECT_EQ(none.PercentileMs(0.99), 0);

    FrameTimeSummary one;
    one.Add(16.7);
    EXPECT_DOUBLE_EQ(one.PercentileMs(0.99), 16.7) << "a single time is its own percentile";

    // Beyond the histogram's range the answer stays within the times seen.
    FrameTimeSummary extremes;
    for (int i = 0; i < 99; ++i) extremes.Add(0.0);
    extremes.Add(500000.0);
    EXPECT_EQ(extremes.PercentileMs(0.5), 0.0);
    EXPECT_EQ(extremes.PercentileMs(0.99), 500000.0) << "rank 99 of 100 is the last time";
    EXPECT_DOUBLE_EQ(extremes.MeanMs(), 5000.0);

    FrameTimeSummary negative;
    negative.Add(-3.0);
    EXPECT_EQ(negative.PercentileMs(0.99), 0.0) << "a clock that steps back counts as a zero-length frame";
}

}  // namespace
