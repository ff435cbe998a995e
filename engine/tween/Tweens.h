// Tweens: the engine service that owns every tween and sequence and advances them once per frame
// in the tween phase, on scaled time or, for tweens marked real-time, on real time. Records are
// pooled; a frame's update allocates nothing. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Handle.h"
#include "engine/tween/Ease.h"

namespace Engine {

namespace tween_internal {
struct Record;
struct Extras;
enum class Kind : uint8_t;
}  // namespace tween_internal

class Tween;
class Sequence;

/// Owner of all tweens (`App::GetService<Tweens>()`); start tweens through Tween and Sequence.
class Tweens : public Service {
public:
    explicit Tweens(App& app);
    ~Tweens() override;

    /// The running App's tween service; throws a missing-object error when no App runs.
    static Tweens& Running();

    /// Advances every playing tween by the scaled delta (real delta for real-time tweens).
    /// The tween phase calls it; tweens started during it begin with the next update.
    void Update(float scaledDelta, float realDelta);

    /// Stops every tween whose target key is `target` (a sequence holding one stops whole);
    /// `complete` jumps them to their end first, running their callbacks. Returns how many stopped.
    int Kill(HandleId target, bool complete = false);
    int Kill(const Handled& target, bool complete = false) { return Kill(target.Handle(), complete); }
    /// The same for tweens with this identifier (an empty identifier matches nothing).
    int Kill(std::string_view id, bool complete = false);
    /// Stops every tween without running callbacks.
    int KillAll();

    /// True while a playing tween has `target` as its target key.
    bool IsTweening(HandleId target) const;
    /// Number of playing tweens and sequences (tweens inside sequences not counted). A tween whose
    /// target died is not counted: it ends at the next update without its callbacks.
    int ActiveCount() const;

    /// The easing given to tweens that set none.
    Ease DefaultEase() const { return defaultEase_; }
    void SetDefaultEase(Ease ease) { defaultEase_ = ease; }

private:
    friend class Tween;
    friend class Sequence;
    using Record = tween_internal::Record;
    using Extras = tween_internal::Extras;
    struct Chunk;
    struct Entry {
        uint32_t index;
        uint32_t generation;
    };
    static constexpr uint32_t kChunkSize = 256;

    Record& At(uint32_t index) const;
    Extras& X(uint32_t index) const;
    /// The record behind a handle, or nullptr when the handle is stale.
    Record* Live(uint32_t index, uint32_t generation) const;
    uint32_t Allocate(tween_internal::Kind kind, float duration);
    uint32_t RootOf(uint32_t index) const;
    bool IsLiveRoot(uint32_t root, uint32_t generation) const;

    void Drive(uint32_t root, float time);
    bool GoTo(uint32_t index, float time, uint32_t root, uint32_t rootGeneration);
    bool AdvanceSequence(uint32_t index, float localTime, uint32_t root, uint32_t rootGeneration);
    bool Capture(uint32_t index);
    bool PutFrom(uint32_t index);
    /// Eased progress of a value tween `local` seconds after its delay.
    float Progress(uint32_t index, float local) const;
    bool Apply(uint32_t index, float progress);
    void Finish(uint32_t index);
    void CompleteRoot(uint32_t root);
    void Free(uint32_t index);
    void Recycle();
    template <class F>
    bool Guarded(uint32_t index, const char* what, F&& fn);

    template <class Match>
    int KillWhere(Match&& match, bool complete);
    void AddToSequence(uint32_t sequence, uint32_t child, float at);
    void AddCallback(uint32_t sequence, float at, std::function<void()> fn);
    void RequireOpen(uint32_t sequence) const;

    std::vector<std::unique_ptr<Chunk>> chunks_;
    uint32_t size_ = 1;             ///< records in use or freed; index 0 is the null tween
    std::vector<uint32_t> free_;    ///< recycled records ready for reuse
    std::vector<uint32_t> pending_; ///< killed records whose callbacks may still be on the stack
    std::vector<Entry> active_;     ///< top-level tweens in creation order
    bool activeDirty_ = false;
    int busy_ = 0;                  ///< depth of running tween code; records recycle at 0
    App& app_;                      ///< callbacks run in its hook scope and report to it
    Ease defaultEase_ = kDefaultEase;
};

}  // namespace Engine
