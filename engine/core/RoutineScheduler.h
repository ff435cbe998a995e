// RoutineScheduler: owns the frames of started routines and resumes them in start order
// once per frame (timed, next-frame and condition waits) or at the end of the frame.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace Engine {

class App;
class Component;

/// Started routines of every component.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// Takes the routine, runs its first step at once and returns its handle
    /// (an empty handle when the routine ended within that step).
    RoutineHandle Start(App& app, Component& owner, Routine routine);
    /// Stops one routine; harmless when it ended. A routine stopping itself ends at its next wait.
    void Stop(RoutineHandle handle);
    /// Stops every routine of `owner`.
    void StopAll(const Component& owner);
    /// True while the routine has neither ended nor been stopped.
    bool IsRunning(RoutineHandle handle) const;
    /// Resumes every routine whose wait is over (routines phase).
    void ResumeDue(App& app);
    /// Resumes the routines waiting for the end of the frame.
    void ResumeEndOfFrame(App& app);
    /// Number of live routines.
    size_t Count() const { return order_.size() - stale_; }

private:
    struct Slot {
        Routine::Handle frame;
        Component* owner = nullptr;
        HandleId ownerId;
        uint32_t generation = 1;
        bool used = false;
        bool running = false;
        bool stopRequested = false;
    };
    bool IsDue(const Slot& s, App& app, bool endOfFrame) const;
    void Step(App& app, uint32_t index);
    void Free(uint32_t index);
    void CompactOrder();

    std::vector<Slot> slots_{1};  // slot 0 is never used: a zero handle is empty
    std::vector<uint32_t> freeSlots_;
    std::vector<uint32_t> order_;  // slot indices in start order; 0 marks a freed entry
    size_t stale_ = 0;
};

}  // namespace Engine
