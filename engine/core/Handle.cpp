// The process-wide handle table with a free list.
#include "engine/core/Handle.h"

namespace Engine {

namespace {
// Issues and retires handle slots. Freed slots form a list linked through nextFree that starts at
// this head, and 0 can end it because slot 0 is never issued.
uint32_t& FreeHead() {
    static uint32_t head = 0;
    return head;
}
size_t& Live() {
    static size_t live = 0;
    return live;
}
}  // namespace

HandleId HandleTable::Acquire(void* ptr) {
    auto& s = Slots();
    uint32_t index = FreeHead();
    if (index != 0) {
        FreeHead() = s[index].nextFree;
    } else {
        index = static_cast<uint32_t>(s.size());
        s.emplace_back();
    }
    s[index].ptr = ptr;
    s[index].used = true;
    ++Live();
    return {index, s[index].generation};
}

void HandleTable::Release(HandleId id) {
    auto& s = Slots();
    // Makes a second release harmless: after Kill() the destructor's id no longer matches the
    // slot's generation.
    if (!IsAlive(id)) return;
    Slot& slot = s[id.index];
    slot.ptr = nullptr;
    slot.used = false;
    ++slot.generation;
    // Wraparound skips 0, so every issued generation is nonzero.
    if (slot.generation == 0) slot.generation = 1;
    slot.nextFree = FreeHead();
    FreeHead() = id.index;
    --Live();
}

size_t HandleTable::LiveCount() { return Live(); }

}  // namespace Engine
