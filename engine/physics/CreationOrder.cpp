// CreationOrder: query results put in collider creation order. A few results (the usual
// overlap) are placed by counting, without a branch per comparison; many, or results whose
// orders lie too far apart for 32-bit keys, are sorted.
#include "engine/physics/internal/CreationOrder.h"

#include <algorithm>
#include <cstdint>

namespace Engine::internal {

void PutInCreationOrder(std::vector<std::pair<uint64_t, Collider*>>& found, std::vector<Collider*>& out) {
    const size_t n = found.size();
    out.resize(n);
    uint64_t oldest = ~uint64_t(0), newest = 0;
    for (const auto& f : found) {
        oldest = std::min(oldest, f.first);
        newest = std::max(newest, f.first);
    }
    // A few results close in age: each one's place is the number of results older than it,
    // counted without a branch (a sort's comparisons here are coin tosses). The key is the age
    // within the results with the found position below it, so keys are unique and fit 31 bits
    // (compared four at a time, the places kept in registers), and equal orders, never
    // expected, still fill every place once. Unused keys are larger than any.
    constexpr int kPositionBits = 5;
    static_assert(kPlaceByCountingLimit == (size_t(1) << kPositionBits));
    if (n <= kPlaceByCountingLimit && newest - oldest < (uint64_t(1) << (31 - kPositionBits))) {
        int32_t keys[kPlaceByCountingLimit];
        for (size_t i = 0; i < kPlaceByCountingLimit; ++i)
            keys[i] = i < n ? int32_t(uint32_t(found[i].first - oldest) << kPositionBits | uint32_t(i)) : INT32_MAX;
        int32_t place[kPlaceByCountingLimit] = {};
        for (size_t j = 0; j < n; ++j)
            for (size_t i = 0; i < kPlaceByCountingLimit; ++i) place[i] += keys[j] < keys[i];
        for (size_t i = 0; i < n; ++i) out[size_t(place[i])] = found[i].second;
        return;
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < n; ++i) out[i] = found[i].second;
}

}  // namespace Engine::internal
