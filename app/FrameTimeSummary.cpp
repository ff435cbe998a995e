// Running frame-time summary: exact count, sum, extremes, and a logarithmic histogram.
#include "app/FrameTimeSummary.h"

#include <algorithm>
#include <cmath>

namespace Orvekin::Runner {

int FrameTimeSummary::BucketOf(double ms) {
    if (!(ms > kLowestMs)) return 0;
    double index = std::floor(std::log(ms / kLowestMs) / std::log(kBucketRatio));
    return static_cast<int>(std::min(index, static_cast<double>(kBuckets - 1)));
}

void FrameTimeSummary::Add(double ms) {
    ms = std::max(ms, 0.0);
    min_ = count_ == 0 ? ms : std::min(min_, ms);
    max_ = count_ == 0 ? ms : std::max(max_, ms);
    ++count_;
    sum_ += ms;
    ++counts_[static_cast<size_t>(BucketOf(ms))];
}

double FrameTimeSummary::MeanMs() const { return count_ == 0 ? 0 : sum_ / static_cast<double>(count_); }

double FrameTimeSummary::PercentileMs(double q) const {
    if (count_ == 0) return 0;
    uint64_t rank = std::min(count_ - 1, static_cast<uint64_t>(static_cast<double>(count_) * std::clamp(q, 0.0, 1.0)));
    uint64_t seen = 0;
    int bucket = 0;
    for (; bucket < kBuckets - 1; ++bucket) {
        seen += counts_[static_cast<size_t>(bucket)];
        if (seen > rank) break;
    }
    // The end buckets also hold everything beyond the range: the extremes seen are closer there.
    if (bucket == 0) return min_;
    if (bucket == kBuckets - 1) return max_;
    // The bucket's middle on the log scale is at most half a bucket (0.5 %) from any time in it.
    double middle = kLowestMs * std::pow(kBucketRatio, bucket + 0.5);
    return std::clamp(middle, min_, max_);
}

}  // namespace Orvekin::Runner
