// OpenList: the open list of the path searches, Detour's binary heap (the same moves, so equal
// totals leave in the same order) on a flat array of {total, node} entries.
#pragma once

#include <cstdint>
#include <limits>

namespace Engine::NavInternal {

/// One open-list entry: the node's total, kept here so the heap walks one array.
struct HeapEntry {
    float total;
    uint32_t node;
};

/// A binary heap over caller-owned storage of at least (nodes + 1) entries. One slot past the
/// end holds an infinite total, so picking the cheaper child needs no bounds test; an update
/// finds its node by a scan, as Detour's does (updates are rare, and not tracking slots keeps
/// every move a single copy).
class OpenList {
public:
    explicit OpenList(HeapEntry* heap) : heap_(heap) { heap_[0] = kSentinel; }
    bool Empty() const { return size_ == 0; }
    void Push(uint32_t node, float total) {
        const uint32_t i = size_++;
        heap_[size_] = kSentinel;
        Up(i, {total, node});
    }
    /// The node's total went down to `total`: it moves up.
    void Update(uint32_t node, float total) {
        uint32_t i = 0;
        while (heap_[i].node != node) ++i;
        Up(i, {total, node});
    }
    uint32_t Pop() {
        const uint32_t top = heap_[0].node;
        const HeapEntry last = heap_[--size_];
        heap_[size_] = kSentinel;
        if (size_ == 0) return top;
        // Sink the hole to a leaf along the cheaper child, then bubble the last entry up.
        uint32_t i = 0, child = 1;
        while (child < size_) {
            child += heap_[child].total > heap_[child + 1].total ? 1u : 0u;
            heap_[i] = heap_[child];
            i = child;
            child = i * 2 + 1;
        }
        Up(i, last);
        return top;
    }

private:
    static constexpr HeapEntry kSentinel{std::numeric_limits<float>::infinity(), 0xffffffffu};
    /// Moves `e` up from slot `i` while the parent costs strictly more.
    void Up(uint32_t i, HeapEntry e) {
        while (i > 0) {
            const uint32_t parent = (i - 1) / 2;
            if (!(heap_[parent].total > e.total)) break;
            heap_[i] = heap_[parent];
            i = parent;
        }
        heap_[i] = e;
    }
    HeapEntry* heap_;
    uint32_t size_ = 0;
};

}  // namespace Engine::NavInternal
