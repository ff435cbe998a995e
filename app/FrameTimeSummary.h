// FrameTimeSummary: what --stats reports of frame times, in a fixed amount of memory however long
// the run: the count, the exact mean, and percentiles from a histogram of 1 %-wide buckets.
#pragma once

#include <array>
#include <cstdint>

namespace Orvekin::Runner {

/// Frame times of a run, summarised as they come (about 15 KB, never more).
class FrameTimeSummary {
public:
    /// Adds one frame's time in milliseconds (negative times count as 0).
    void Add(double ms);
    /// Frames added.
    uint64_t Count() const { return count_; }
    /// The mean of every time added, exact (a running sum); 0 when none was.
    double MeanMs() const;
    /// The nearest-rank percentile (`q` in [0, 1]: the value at 0-based rank floor(q·n) of the sorted
    /// times, capped at n − 1); 0 when none was added. Within 0.5 % of the exact value for times
    /// from 1 µs to 100 s; a percentile that falls below or above that range is the smallest or the
    /// largest time seen.
    double PercentileMs(double q) const;

private:
    static constexpr double kLowestMs = 0.001;
    static constexpr double kBucketRatio = 1.01;  // each bucket's upper end is 1 % above its lower
    static constexpr int kBuckets = 1852;         // ceil(log(1e5 ms / kLowestMs) / log(kBucketRatio))

    static int BucketOf(double ms);

    std::array<uint64_t, kBuckets> counts_{};
    uint64_t count_ = 0;
    double sum_ = 0;
    double min_ = 0, max_ = 0;
};

}  // namespace Orvekin::Runner
