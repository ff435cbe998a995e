// Generation-checked handles: every object and component owns a slot {index, generation};
// destroying it bumps the generation, so every handle to it reads as dead. Zero is null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine {

class App;

/// A slot index plus the generation it was issued with. Index 0 is the null handle.
struct HandleId {
    uint32_t index = 0;
    uint32_t generation = 0;
    constexpr bool IsNull() const { return index == 0; }
    constexpr bool operator==(const HandleId&) const = default;
};

/// The table of live handles, shared by every object and component of the process.
/// Main thread only.
class HandleTable {
public:
    /// Issues a fresh handle for `ptr`.
    static HandleId Acquire(void* ptr);
    /// Marks the handle dead; every copy of it reads as dead from now on.
    static void Release(HandleId id);
    /// True while the handle's target has not been released.
    static bool IsAlive(HandleId id) {
        auto& s = Slots();
        return id.index != 0 && id.index < s.size() && s[id.index].generation == id.generation;
    }
    /// The target pointer of a live handle, else nullptr.
    static void* Resolve(HandleId id) { return IsAlive(id) ? Slots()[id.index].ptr : nullptr; }
    /// Number of live handles (for tests and leak checks).
    static size_t LiveCount();

private:
    struct Slot {
        void* ptr = nullptr;
        uint32_t generation = 1;
        uint32_t nextFree = 0;
        bool used = false;
    };
    // Inline so the liveness check every Ref and Signal makes is a few loads, not a call.
    static std::vector<Slot>& Slots() {
        static std::vector<Slot> slots(1);  // slot 0 is never issued
        return slots;
    }
};

/// Base of everything that can die: owns a handle for its lifetime.
class Handled {
public:
    Handled() : handle_(HandleTable::Acquire(this)) {}
    Handled(const Handled&) = delete;
    Handled& operator=(const Handled&) = delete;
    virtual ~Handled() { HandleTable::Release(handle_); }

    /// This thing's handle.
    HandleId Handle() const { return handle_; }
    /// False once Kill() ran, even while the memory still exists.
    bool IsAliveHandle() const { return HandleTable::IsAlive(handle_); }

protected:
    friend class App;
    /// Marks this as dead ahead of its deletion (references read false from here on).
    void Kill() { HandleTable::Release(handle_); }

private:
    HandleId handle_;
};

}  // namespace Engine
