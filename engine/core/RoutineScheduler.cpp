// Routine scheduling: start, stop, per-frame resumption and the wait bookkeeping.
#include "engine/core/RoutineScheduler.h"

#include <algorithm>

#include "engine/core/App.h"
#include "engine/core/Component.h"

namespace Engine {

namespace detail {
// Called as a routine suspends, storing what IsDue later compares with the clock. WaitSeconds(0.5)
// begun at time 2.0 stores 2.5. Untimed waits leave resumeAt untouched.
void BeginWait(Routine::promise_type& p, WaitKind kind, double seconds) {
    App* app = App::Current();
    p.wait = kind;
    p.waitFrame = app ? app->Clock().frame : 0;
    if (kind == WaitKind::Seconds) p.resumeAt = (app ? app->Clock().time : 0) + seconds;
    if (kind == WaitKind::RealSeconds) p.resumeAt = (app ? app->Clock().realTime : 0) + seconds;
}
}  // namespace detail

RoutineScheduler::~RoutineScheduler() {
    for (auto& s : slots_)
        if (s.used && s.frame) s.frame.destroy();
}

RoutineHandle RoutineScheduler::Start(App& app, Component& owner, Routine routine) {
    if (!routine) return {};
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.frame = routine.Release();
    s.owner = &owner;
    s.ownerId = owner.Handle();
    s.used = true;
    s.running = false;
    s.stopRequested = false;
    // Built before the first step, because Free raises the slot's generation. If the routine ends
    // in that step, this handle no longer matches and the caller gets an empty one.
    RoutineHandle handle{index, s.generation};
    order_.push_back(index);
    App::HookScope scope(app);
    Step(app, index);
    return IsRunning(handle) ? handle : RoutineHandle{};
}

// The generation check keeps an old handle from matching a later routine that reuses the same
// slot. A routine with a pending stop already counts as not running.
bool RoutineScheduler::IsRunning(RoutineHandle h) const {
    return h.index != 0 && h.index < slots_.size() && slots_[h.index].used &&
           slots_[h.index].generation == h.generation && !slots_[h.index].stopRequested;
}

void RoutineScheduler::Stop(RoutineHandle h) {
    if (!IsRunning(h)) return;
    Slot& s = slots_[h.index];
    // A coroutine frame may be destroyed only while suspended, so a routine stopped from within
    // its own step is only marked here and Step frees it.
    if (s.running) {
        s.stopRequested = true;  // freed when the running step reaches its next wait
    } else {
        Free(h.index);
    }
}

// Stop may free entries during this loop. That is fine because Free zeroes the entry in order_
// instead of erasing it, so the iteration stays valid.
void RoutineScheduler::StopAll(const Component& owner) {
    for (uint32_t index : order_) {
        if (index == 0) continue;
        Slot& s = slots_[index];
        if (s.used && s.owner == &owner && !s.stopRequested) Stop({index, s.generation});
    }
}

// End-of-frame waits belong to their own pass and skip the frame check, so they can resume in the
// frame they began. The other kinds need a later frame: a wait begun in frame 10 is first
// considered in frame 11, even with zero seconds.
bool RoutineScheduler::IsDue(const Slot& s, App& app, bool endOfFrame) const {
    const auto& p = s.frame.promise();
    if (endOfFrame) return p.wait == WaitKind::EndOfFrame;
    if (p.wait == WaitKind::EndOfFrame) return false;
    if (p.waitFrame >= app.Clock().frame) return false;  // waits begun this frame resume next frame
    switch (p.wait) {
        case WaitKind::NextFrame: return true;
        // The small tolerance keeps rounding in the summed times from delaying the wait by a
        // frame.
        case WaitKind::Seconds: return app.Clock().time >= p.resumeAt - 1e-9;
        case WaitKind::RealSeconds: return app.Clock().realTime >= p.resumeAt - 1e-9;
        case WaitKind::Until: return !p.until || p.until();
        case WaitKind::EndOfFrame: return false;
    }
    return false;
}

void RoutineScheduler::Step(App& app, uint32_t index) {
    Slot& s = slots_[index];
    s.running = true;
    s.frame.resume();
    Slot& after = slots_[index];  // the vector may have grown while the step ran
    after.running = false;
    auto& p = after.frame.promise();
    // The promise catches what the routine throws, so resume returns normally and the error is
    // picked up here. Error and owner are copied out first because Free destroys the promise and
    // clears the slot.
    if (p.error) {
        // Steps run inside a hook scope, so the owner's memory is there even when the step
        // destroyed it before throwing: the error is reported either way.
        std::exception_ptr error = p.error;
        Component* owner = after.owner;
        Free(index);
        try {
            std::rethrow_exception(error);
        } catch (const Error& e) {
            app.ReportHookError(*owner, "routine", e.what(), e.Kind());
        } catch (const std::exception& e) {
            app.ReportHookError(*owner, "routine", e.what());
        } catch (...) {
            app.ReportHookError(*owner, "routine", "an exception that is not a std::exception");
        }
        return;
    }
    if (after.stopRequested || after.frame.done()) Free(index);
}

void RoutineScheduler::ResumeDue(App& app) {
    if (order_.empty()) return;
    App::HookScope scope(app);  // one for the pass: what a step destroys stays until the pass ends
    // Only routines started before this pass; ones started inside it already ran their first step.
    const size_t count = order_.size();
    // Steps can start routines that append to order_, so the loop goes by index up to the count
    // taken beforehand. Compaction waits until the loop ends because it would shift the positions.
    for (size_t i = 0; i < count; ++i) {
        uint32_t index = order_[i];
        if (index == 0) continue;
        Slot& s = slots_[index];
        if (!s.used || s.stopRequested) continue;
        bool due = false;
        try {
            due = IsDue(s, app, false);
        } catch (const Error& e) {
            Component* owner = s.owner;
            Free(index);
            app.ReportHookError(*owner, "routine condition", e.what(), e.Kind());
            continue;
        } catch (const std::exception& e) {
            Component* owner = s.owner;
            Free(index);
            app.ReportHookError(*owner, "routine condition", e.what());
            continue;
        }
        if (due) Step(app, index);
    }
    CompactOrder();
}

void RoutineScheduler::ResumeEndOfFrame(App& app) {
    if (order_.empty()) return;
    App::HookScope scope(app);
    const size_t count = order_.size();
    for (size_t i = 0; i < count; ++i) {
        uint32_t index = order_[i];
        if (index == 0) continue;
        Slot& s = slots_[index];
        if (s.used && !s.stopRequested && IsDue(s, app, true)) Step(app, index);
    }
    CompactOrder();
}

void RoutineScheduler::Free(uint32_t index) {
    Slot& s = slots_[index];
    if (!s.used) return;
    if (s.frame) s.frame.destroy();
    // Raising the generation makes existing handles stale: after slot 3 is freed at generation 1,
    // handle {3, 1} fails IsRunning. The slot can be reused at once, and its new routine joins the
    // end of order_, keeping start order.
    s = Slot{{}, nullptr, {}, s.generation + 1, false, false, false};
    freeSlots_.push_back(index);
    auto it = std::find(order_.begin(), order_.end(), index);
    if (it != order_.end()) {
        *it = 0;
        ++stale_;
    }
}

void RoutineScheduler::CompactOrder() {
    if (stale_ == 0) return;
    // Entries and stale_ must be cleared together, since Count subtracts one from the other.
    std::erase(order_, 0u);
    stale_ = 0;
}

}  // namespace Engine
