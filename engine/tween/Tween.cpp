// Tween and Sequence handles: factories that fill a pooled record, fluent options, control.
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/App.h"
#include "engine/core/Error.h"
#include "engine/core/Format.h"
#include "engine/core/Transform.h"
#include "engine/tween/internal/TweenRecord.h"

namespace Engine {

using tween_internal::Kind;
using tween_internal::Record;
using tween_internal::State;

namespace {
// Copyable handles are turned here into changes on pooled records owned by the Tweens service. A
// factory allocates a record, fills in its kind, target and end values, and returns a handle made
// of owner, index and generation. Options and control calls then look the record up again through
// Live(), so on a stale or null handle they change nothing and the chain goes on. Callbacks,
// curve, waypoints and id sit in a side entry, X(index), under the record's index. Sequence calls
// work out a start time and leave the nesting to the service.
void RequireSeconds(float seconds, const char* what) {
    // NaN fails every comparison, so the negated test rejects it together with negative values.
    // Infinity passes that test and needs the second check.
    if (!(seconds >= 0) || !std::isfinite(seconds))
        throw Error(ErrorKind::Argument, Format("A tween's {0} must be 0 or more seconds, not {1}", what, seconds));
}

// How many floats a tween animates (what SetFrom takes).
int AnimatedValues(const Record& r) {
    // The default covers the kinds that animate a whole vector, and Path. A sequence gives 0,
    // which no SetFrom overload matches, so each of them is refused.
    switch (r.kind) {
        case Kind::PositionY:
        case Kind::LocalY:
        case Kind::LocalZ: return 1;
        case Kind::Value: return r.valueCount;
        case Kind::Sequence: return 0;
        default: return 3;
    }
}
}  // namespace

// ---------------------------------------------------------------- factories

Tween Tween::Start(Kind kind, Transform& target, const float* end, float duration) {
    Tweens& s = Tweens::Running();
    uint32_t index = s.Allocate(kind, duration);
    Record& r = s.At(index);
    r.transform = &target;
    r.target = target.Handle();
    // Three floats are copied whatever the kind, so callers must pass at least three. Single-axis
    // factories put their value in slot 0 and pad with zeros: MoveY to 5 stores 5, 0, 0.
    for (int i = 0; i < 3; ++i) r.to[i] = end[i];
    return Tween(&s, index, r.generation);
}

Tween Tween::Move(Transform& target, Vec3 v, float duration) {
    const float end[3] = {v.x, v.y, v.z};
    return Start(Kind::Position, target, end, duration);
}

Tween Tween::MoveLocal(Transform& target, Vec3 v, float duration) {
    const float end[3] = {v.x, v.y, v.z};
    return Start(Kind::LocalPosition, target, end, duration);
}

Tween Tween::MoveY(Transform& target, float y, float duration) {
    const float end[3] = {y, 0, 0};
    return Start(Kind::PositionY, target, end, duration);
}

Tween Tween::MoveLocalY(Transform& target, float y, float duration) {
    const float end[3] = {y, 0, 0};
    return Start(Kind::LocalY, target, end, duration);
}

Tween Tween::MoveLocalZ(Transform& target, float z, float duration) {
    const float end[3] = {z, 0, 0};
    return Start(Kind::LocalZ, target, end, duration);
}

Tween Tween::Rotate(Transform& target, Vec3 euler, float duration) {
    const float end[3] = {euler.x, euler.y, euler.z};
    return Start(Kind::Rotation, target, end, duration);
}

Tween Tween::RotateLocal(Transform& target, Vec3 euler, float duration) {
    const float end[3] = {euler.x, euler.y, euler.z};
    return Start(Kind::LocalRotation, target, end, duration);
}

Tween Tween::ScaleLocal(Transform& target, Vec3 v, float duration) {
    const float end[3] = {v.x, v.y, v.z};
    return Start(Kind::LocalScale, target, end, duration);
}

Tween Tween::Path(Transform& target, std::span<const Vec3> points, float duration) {
    // Checked before Start, so a refused call leaves no allocated record behind.
    if (points.empty()) throw Error(ErrorKind::Argument, "A path tween needs at least one point to go through");
    const float unused[3] = {};
    Tween t = Start(Kind::Path, target, unused, duration);
    t.owner_->X(t.index_).waypoints.assign(points.begin(), points.end());
    return t;
}

Tween Tween::StartValues(std::function<void(float*)> get, std::function<void(const float*)> set, const float* end,
                         int count, float duration, bool accessorsGiven) {
    // The flag is needed because To wraps both accessors in lambdas: get and set are non-empty
    // here even when the caller's own functions were empty.
    if (!accessorsGiven) throw Error(ErrorKind::Argument, "Tween::To needs both a getter and a setter");
    Tweens& s = Tweens::Running();
    uint32_t index = s.Allocate(Kind::Value, duration);
    Record& r = s.At(index);
    s.X(index).get = std::move(get);
    s.X(index).set = std::move(set);
    // To derives count from the size of its type, 1 for a float up to 4 for Rgba, so it fits the
    // byte and the end array.
    r.valueCount = static_cast<uint8_t>(count);
    for (int i = 0; i < count; ++i) r.to[i] = end[i];
    return Tween(&s, index, r.generation);
}

Sequence Sequence::Create() {
    Tweens& s = Tweens::Running();
    uint32_t index = s.Allocate(Kind::Sequence, 0);
    return Sequence(Tween(&s, index, s.At(index).generation));
}

// ---------------------------------------------------------------- handle

Tweens* Tween::Owner() const {
    App* app = App::Current();
    // A handle can outlive its App, so owner_ is only compared with the current App's service
    // here, not dereferenced. With no App, or one with another service, the handle counts as
    // stale.
    if (!owner_ || !app || app->FindService<Tweens>() != owner_) return nullptr;
    return owner_;
}

Record* Tween::Live() const {
    Tweens* s = Owner();
    return s ? s->Live(index_, generation_) : nullptr;
}

Tween Tween::SetEase(Ease ease) const {
    if (Record* r = Live()) {
        r->ease = ease;
        // The flag decides between curve and named ease, so the old curve can stay in the side
        // entry.
        r->hasCurve = false;
    }
    return *this;
}

Tween Tween::SetEase(const Curve& curve) const {
    if (Record* r = Live()) {
        owner_->X(index_).curve = curve;
        // An empty curve clears the flag, which leaves the named ease already in the record as the
        // choice.
        r->hasCurve = !curve.Empty();
    }
    return *this;
}

Tween Tween::SetDelay(float seconds) const {
    // Runs before the handle lookup, so a bad delay throws even on a stale handle.
    RequireSeconds(seconds, "delay");
    if (Record* r = Live()) {
        if (r->parent != 0 || r->elapsed > 0 || r->locked)
            throw Error(ErrorKind::Argument,
                        "SetDelay on a tween that has begun or sits in a sequence: set the delay right after creating "
                        "the tween");
        r->delay = seconds;
    }
    return *this;
}

Tween Tween::SetFromValues(const float* values, int count) const {
    if (Record* r = Live()) {
        // Tests started, not elapsed or parent as SetDelay does, so a nested tween still accepts a
        // start value until it begins.
        if (r->started)
            throw Error(ErrorKind::Argument, "SetFrom on a tween that has begun: give the start value right after creating the tween");
        const int expected = AnimatedValues(*r);
        // The count must match exactly: a float on a Move tween gives 1 against 3 and throws, as
        // does a Vec3 on MoveY with 3 against 1. This also bounds the copy below.
        if (count != expected)
            throw Error(ErrorKind::Argument,
                        Format("SetFrom with {0} values on a tween of {1}: give the kind of value the tween animates", count, expected));
        std::copy(values, values + count, owner_->X(index_).from);
        r->hasFrom = true;
    }
    return *this;
}

Tween Tween::SetLoops(int count, LoopType type) const {
    if (count == 0 || count < -1)
        throw Error(ErrorKind::Argument, Format("A tween loops 1 or more times, or -1 to repeat until killed, not {0}", count));
    if (Record* r = Live()) {
        if (r->kind == Kind::Sequence) throw Error(ErrorKind::Argument, "A sequence does not loop: loop the tweens inside it");
        if (r->parent != 0 || r->elapsed > 0 || r->locked)
            throw Error(ErrorKind::Argument,
                        "SetLoops on a tween that has begun or sits in a sequence: set the loops right after creating the tween");
        if (count < 0 && !(r->duration > 0))
            throw Error(ErrorKind::Argument, "An endless loop needs a duration above 0 seconds");
        r->loops = count;
        r->yoyo = type == LoopType::Yoyo;
    }
    return *this;
}

Tween Tween::SetId(std::string_view id) const {
    // A non-null Live() implies that owner_ is set and current, so it can be used directly.
    if (Live()) owner_->X(index_).id.assign(id);
    return *this;
}

Tween Tween::SetTarget(HandleId target) const {
    // Only the key changes; the transform pointer stored by Start stays as it was.
    if (Record* r = Live()) r->target = target;
    return *this;
}

Tween Tween::SetUpdate(bool realTime) const {
    if (Record* r = Live()) r->realTime = realTime;
    return *this;
}

Tween Tween::OnComplete(std::function<void()> callback) const {
    if (Live()) owner_->X(index_).onComplete = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) const {
    if (!Live()) return;
    // Both branches act on the root, so killing one nested tween ends its siblings too.
    const uint32_t root = owner_->RootOf(index_);
    if (complete) {
        owner_->CompleteRoot(root);
    } else {
        owner_->Free(root);
    }
}

void Tween::Complete() const { Kill(true); }

bool Tween::IsActive() const {
    const Record* r = Live();
    return r && r->state == State::Playing && !r->finished;
}

float Tween::TotalDuration() const {
    const Record* r = Live();
    return r ? r->Total() : 0;
}

// ---------------------------------------------------------------- sequence building

Sequence Sequence::Append(const Tween& tween) const {
    // When both handles are live they belong to the same running service, so owner_ can resolve
    // both indexes. In a sequence 2 seconds long, the new tween starts at 2.
    if (Live() && tween.Live()) owner_->AddToSequence(index_, tween.index_, owner_->At(index_).duration);
    return *this;
}

Sequence Sequence::Join(const Tween& tween) const {
    // If the last tween was added at 2 and lasts 3 seconds, the joined one starts at 2 as well,
    // not at 5.
    if (Live() && tween.Live()) owner_->AddToSequence(index_, tween.index_, owner_->X(index_).lastStart);
    return *this;
}

Sequence Sequence::Insert(float seconds, const Tween& tween) const {
    if (Live() && tween.Live()) owner_->AddToSequence(index_, tween.index_, seconds);
    return *this;
}

Sequence Sequence::AppendInterval(float seconds) const {
    RequireSeconds(seconds, "interval");
    if (Record* r = Live()) {
        owner_->RequireOpen(index_);
        // Only the length grows: from 2 seconds, an interval of 0.5 makes the next Append start at
        // 2.5, while Join still uses the unchanged lastStart.
        r->duration += seconds;
    }
    return *this;
}

Sequence Sequence::AppendCallback(std::function<void()> callback) const {
    // The length is read at this call, so tweens appended later come after the callback's time.
    if (Record* r = Live()) owner_->AddCallback(index_, r->duration, std::move(callback));
    return *this;
}

Sequence Sequence::InsertCallback(float seconds, std::function<void()> callback) const {
    if (Live()) owner_->AddCallback(index_, seconds, std::move(callback));
    return *this;
}

}  // namespace Engine
