// Tween and Sequence: generation-checked handles to pooled tweens, with the factories that start
// them and fluent options. A stale handle (its tween finished or was killed) does nothing.
//   Tween::MoveY(transform, 0.0f, 1.5f).SetEase(Ease::Linear).OnComplete([] { ... }).SetId("fall");
// A tween takes its start value when it begins (after its delay), so it starts from wherever its
// target is then. Tweens inside a sequence are controlled through the sequence.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <type_traits>

#include "engine/core/Handle.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec.h"
#include "engine/tween/Curve.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tweens.h"

namespace Engine {

class Transform;

/// How a looping tween repeats.
enum class LoopType : uint8_t {
    Restart,  ///< each loop starts again from the start value
    Yoyo,     ///< every second loop plays backwards, retracing the eased path
};

/// A handle to one tween (or, as the base of Sequence, to a sequence).
class Tween {
public:
    /// A null handle: every call on it does nothing.
    Tween() = default;

    // ---- transform tweens (target key: the transform) ----
    /// World position.
    static Tween Move(Transform& target, Vec3 endValue, float duration);
    /// Local position.
    static Tween MoveLocal(Transform& target, Vec3 endValue, float duration);
    /// World height only; x and z stay as they are each frame.
    static Tween MoveY(Transform& target, float endValue, float duration);
    /// Local y only.
    static Tween MoveLocalY(Transform& target, float endValue, float duration);
    /// Local z only.
    static Tween MoveLocalZ(Transform& target, float endValue, float duration);
    /// World rotation to Euler degrees, taking the shortest way between the two orientations.
    static Tween Rotate(Transform& target, Vec3 eulerDegrees, float duration);
    /// Local rotation to Euler degrees, taking the shortest way.
    static Tween RotateLocal(Transform& target, Vec3 eulerDegrees, float duration);
    /// Local scale.
    static Tween ScaleLocal(Transform& target, Vec3 endValue, float duration);
    /// World position along a Catmull-Rom curve through `points` (10 samples per segment) at constant
    /// speed. The path starts from the target's position when that differs from the first point.
    static Tween Path(Transform& target, std::span<const Vec3> points, float duration);

    // ---- value tweens (no target key unless SetTarget gives one) ----
    /// A float, Vec2, Vec3 or Rgba read through `getter` when the tween begins and written through
    /// `setter` every frame.
    template <class T>
    static Tween To(std::type_identity_t<std::function<T()>> getter,
                    std::type_identity_t<std::function<void(T)>> setter, T endValue, float duration);

    // ---- options (return the handle for chaining) ----
    /// A named easing (replaces a curve).
    Tween SetEase(Ease ease) const;
    /// A designer curve: progress = curve over its own time span stretched across the duration.
    Tween SetEase(const Curve& curve) const;
    /// Wait before starting; only before the tween begins and before it joins a sequence.
    Tween SetDelay(float seconds) const;
    /// An identifier for Tweens::Kill(id).
    Tween SetId(std::string_view id) const;
    /// The target key: the component or object animated. Its destruction kills the tween silently.
    Tween SetTarget(HandleId target) const;
    Tween SetTarget(const Handled& target) const { return SetTarget(target.Handle()); }
    /// Real time (true) ignores the global time scale; scaled time (false) is the default.
    Tween SetUpdate(bool realTime) const;
    Tween RealTime() const { return SetUpdate(true); }
    /// Starts from `value` instead of where the target is: the target jumps there when the tween
    /// begins (after its delay). The value is of the kind the tween animates: a Vec3 for positions,
    /// scale and Euler rotations, a float for one axis, the type of To<T> for value tweens.
    Tween SetFrom(float value) const { return SetFromValues(&value, 1); }
    Tween SetFrom(Vec2 value) const { return SetFromValues(&value.x, 2); }
    Tween SetFrom(Vec3 value) const { return SetFromValues(&value.x, 3); }
    Tween SetFrom(Rgba value) const { return SetFromValues(&value.r, 4); }
    /// Plays the duration `count` times (-1: until killed), each loop from the start (Restart) or
    /// every second one backwards (Yoyo). Only before the tween begins and before it is nested;
    /// an endless loop needs a duration above 0. Callbacks run once, at the end of the last loop.
    Tween SetLoops(int count, LoopType type = LoopType::Restart) const;
    /// Runs once when the tween reaches its end (never when it is killed). Replaces an earlier one.
    Tween OnComplete(std::function<void()> callback) const;

    // ---- control ----
    /// Stops the tween (its whole sequence, for a nested one); `complete` jumps to the end first.
    void Kill(bool complete = false) const;
    /// Jumps to the end, running callbacks that are still due, in time order.
    void Complete() const;
    /// True while the tween plays (false once finished or killed, or for a null handle).
    bool IsActive() const;
    /// Delay plus duration, in seconds (0 for a stale handle).
    float TotalDuration() const;

    bool operator==(const Tween& o) const {
        return owner_ == o.owner_ && index_ == o.index_ && generation_ == o.generation_;
    }

protected:
    Tween(Tweens* owner, uint32_t index, uint32_t generation) : owner_(owner), index_(index), generation_(generation) {}
    /// The record behind this handle, or nullptr when it is stale or its App is gone.
    tween_internal::Record* Live() const;
    Tweens* Owner() const;

    Tweens* owner_ = nullptr;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;

private:
    friend class Sequence;
    static Tween Start(tween_internal::Kind kind, Transform& target, const float* end, float duration);
    static Tween StartValues(std::function<void(float*)> get, std::function<void(const float*)> set, const float* end,
                             int count, float duration, bool accessorsGiven);
    Tween SetFromValues(const float* values, int count) const;
};

/// A timeline of tweens, intervals and callbacks that plays as one tween.
class Sequence : public Tween {
public:
    /// A null handle.
    Sequence() = default;
    /// A new, empty sequence; it plays from the next tween update.
    static Sequence Create();

    /// Adds `tween` at the end of the sequence.
    Sequence Append(const Tween& tween) const;
    /// Adds `tween` at the start of the last added tween, so both run in parallel.
    Sequence Join(const Tween& tween) const;
    /// Adds `tween` at `seconds` from the sequence's start.
    Sequence Insert(float seconds, const Tween& tween) const;
    /// Extends the end by a wait.
    Sequence AppendInterval(float seconds) const;
    /// Calls `callback` when playback reaches the current end.
    Sequence AppendCallback(std::function<void()> callback) const;
    /// Calls `callback` when playback reaches `seconds` from the start.
    Sequence InsertCallback(float seconds, std::function<void()> callback) const;

    Sequence SetDelay(float seconds) const { return Sequence(Tween::SetDelay(seconds)); }
    Sequence SetId(std::string_view id) const { return Sequence(Tween::SetId(id)); }
    Sequence SetTarget(HandleId target) const { return Sequence(Tween::SetTarget(target)); }
    Sequence SetTarget(const Handled& target) const { return Sequence(Tween::SetTarget(target)); }
    Sequence SetUpdate(bool realTime) const { return Sequence(Tween::SetUpdate(realTime)); }
    Sequence RealTime() const { return Sequence(Tween::SetUpdate(true)); }
    Sequence OnComplete(std::function<void()> callback) const {
        return Sequence(Tween::OnComplete(std::move(callback)));
    }

private:
    using Tween::SetEase;  // a sequence's nested tweens carry the easing, start values and loops
    using Tween::SetFrom;
    using Tween::SetLoops;
    explicit Sequence(const Tween& t) : Tween(t) {}
};

namespace tween_internal {
inline void ToFloats(float v, float* out) { out[0] = v; }
inline void ToFloats(Vec2 v, float* out) { out[0] = v.x, out[1] = v.y; }
inline void ToFloats(Vec3 v, float* out) { out[0] = v.x, out[1] = v.y, out[2] = v.z; }
inline void ToFloats(Rgba v, float* out) { out[0] = v.r, out[1] = v.g, out[2] = v.b, out[3] = v.a; }
template <class T>
T FromFloats(const float* in) {
    if constexpr (std::is_same_v<T, float>) return in[0];
    else if constexpr (std::is_same_v<T, Vec2>) return {in[0], in[1]};
    else if constexpr (std::is_same_v<T, Vec3>) return {in[0], in[1], in[2]};
    else return Rgba{in[0], in[1], in[2], in[3]};
}
}  // namespace tween_internal

template <class T>
Tween Tween::To(std::type_identity_t<std::function<T()>> getter, std::type_identity_t<std::function<void(T)>> setter,
                T endValue, float duration) {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> ||
                      std::is_same_v<T, Rgba>,
                  "Tween::To animates a float, Vec2, Vec3 or Rgba");
    constexpr int count = static_cast<int>(sizeof(T) / sizeof(float));
    const bool given = static_cast<bool>(getter) && static_cast<bool>(setter);
    float end[4] = {};
    tween_internal::ToFloats(endValue, end);
    return StartValues([get = std::move(getter)](float* out) { tween_internal::ToFloats(get(), out); },
                       [set = std::move(setter)](const float* in) { set(tween_internal::FromFloats<T>(in)); }, end,
                       count, duration, given);
}

}  // namespace Engine
