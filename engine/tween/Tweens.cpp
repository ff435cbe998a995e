// The tween service: pooled records, the per-frame advance, sequences' timelines, kills and
// completion. User code (getters, setters, callbacks) may start or kill tweens at any point, so
// records are addressed by index, killed records are recycled only once no tween code is on the
// stack, and every step re-checks that the tween it works for is still alive.
#include "engine/tween/Tweens.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Error.h"
#include "engine/core/Format.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/tween/internal/TweenRecord.h"

namespace Engine {

using tween_internal::Extras;
using tween_internal::Item;
using tween_internal::Kind;
using tween_internal::Record;
using tween_internal::State;

// Record and Extras sit in parallel arrays under the same index. Chunks are held by pointer, so
// adding one moves no record, and a Record& held across user code stays valid even if that code
// starts more tweens.
struct Tweens::Chunk {
    Record records[kChunkSize];
    Extras extras[kChunkSize];
};

namespace {

Vec3 ToVec3(const float* v) { return {v[0], v[1], v[2]}; }
void Store(float* out, Vec3 v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
float Mix(const Record& r, int i, float p) { return r.from[i] + (r.to[i] - r.from[i]) * p; }
Vec3 Mix3(const Record& r, float p) { return {Mix(r, 0, p), Mix(r, 1, p), Mix(r, 2, p)}; }

// Keeps the start orientation and the shortest turn from it to the end orientation.
void PrepareTurn(Record& r, const Quat& start) {
    r.from[0] = start.x;
    r.from[1] = start.y;
    r.from[2] = start.z;
    r.from[3] = start.w;
    // delta * start equals the end orientation, which is why Turned multiplies the partial turn on
    // the left of start.
    Quat delta = (Quat::Euler(ToVec3(r.to)) * start.Inverse()).Normalized();
    // A quaternion and its negation are the same orientation. Taking the one with w >= 0 keeps the
    // turn at 180 degrees or less, so a 270 degree turn is played as 90 degrees the other way.
    if (delta.w < 0) delta = {-delta.x, -delta.y, -delta.z, -delta.w};
    // Rounding can leave w slightly above 1, which would make the square root below NaN.
    float w = std::clamp(delta.w, -1.0f, 1.0f);
    float s = std::sqrt(1 - w * w);
    // With almost no turn the axis would come from a division by nearly zero, so a fixed axis with
    // a zero angle stands in.
    if (s < 1e-6f) {
        r.turn[0] = 0, r.turn[1] = 1, r.turn[2] = 0, r.turn[3] = 0;
        return;
    }
    r.turn[0] = delta.x / s;
    r.turn[1] = delta.y / s;
    r.turn[2] = delta.z / s;
    // w is the cosine of half the angle, and the factor turns radians into degrees: w = 0.7071
    // gives acos 0.7854, doubled 1.5708, so 90 degrees.
    r.turn[3] = 2 * std::acos(w) * 57.29577951308232f;
}

Quat Turned(const Record& r, float p) {
    // The end is built straight from the target angles, so a finished turn lands on them without
    // the rounding of the product below.
    if (p == 1) return Quat::Euler(ToVec3(r.to));
    Quat start{r.from[0], r.from[1], r.from[2], r.from[3]};
    return Quat::AngleAxis(r.turn[3] * p, ToVec3(r.turn)) * start;
}

// Time through the current loop, 0..1, mirrored on the way back of a yoyo. Past the end (also a
// completed endless loop) it rests at the end of the last loop: the start for an even yoyo count.
float LoopTime(const Record& r, float local) {
    const float length = r.loops < 0 ? INFINITY : r.duration * static_cast<float>(r.loops);
    // Written as negated comparisons so that a NaN time also ends up here, as does a zero
    // duration. A yoyo of 2 loops rests at 0, one of 3 loops at 1.
    if (!(local < length) || !(r.duration > 0)) return r.yoyo && r.loops > 0 && r.loops % 2 == 0 ? 0.0f : 1.0f;
    float cycles = local * r.rate;
    // Wrapping at 2 rather than 1 keeps whether the loop is odd or even, which the yoyo test below
    // needs.
    if (r.loops < 0) cycles = std::fmod(cycles, 2.0f);  // an endless loop keeps its precision
    const float whole = std::floor(cycles);
    const float t = cycles - whole;
    // With duration 2 and local 2.5, cycles is 1.25: whole is 1 and t is 0.25. A yoyo is then on
    // its way back and gives 0.75, a restarting loop gives 0.25.
    return r.yoyo && (static_cast<int64_t>(whole) & 1) ? 1 - t : t;
}

void RequirePosition(float at) {
    // Infinity is tested first because it is what the end of an endless loop yields as a position,
    // and it deserves its own message.
    if (std::isinf(at) && at > 0)
        throw Error(ErrorKind::Argument,
                    "Nothing can follow an endless loop in a sequence: Insert the tween at a time or Join it instead");
    // The negated comparison also rejects NaN, which would pass a plain at < 0.
    if (!(at >= 0) || !std::isfinite(at))
        throw Error(ErrorKind::Argument, Format("A sequence position must be 0 or more seconds, not {0}", at));
}

void PreparePath(Extras& x, Vec3 start) {
    // The path has to begin where the target is now. A first waypoint already within 0.0001 of it
    // is kept alone, which avoids a near-zero first segment. The list must not be empty, since
    // front() is read unconditionally.
    if (Distance(start, x.waypoints.front()) > 1e-4f) x.waypoints.insert(x.waypoints.begin(), start);
    x.path.Build(x.waypoints);
}

// "tween 'id' on Engine.Transform of object 'Root/Flask'", for error lines.
std::string Describe(const Record& r, const Extras& x) {
    std::string d = x.id.empty() ? "tween" : "tween '" + x.id + "'";
    if (r.target.IsNull()) return d;
    // A null result fails both casts below, leaving just the tween's own name in the message.
    auto* h = static_cast<Handled*>(HandleTable::Resolve(r.target));
    if (auto* c = dynamic_cast<Component*>(h))
        return d + " on " + std::string(c->TypeName()) + " of object '" + c->GetObject().Path() + "'";
    if (auto* o = dynamic_cast<Object*>(h)) return d + " on object '" + o->Path() + "'";
    return d;
}

void Reset(Record& r, Extras& x) {
    // The generation outlives the reset. If it went back to its default, an old handle could match
    // the next tween that uses this index.
    const uint32_t generation = r.generation;
    r = Record{};
    r.generation = generation;
    // Clear the containers but keep their storage, so a reused record allocates nothing.
    x.onComplete = nullptr;
    x.get = nullptr;
    x.set = nullptr;
    x.curve = Curve();
    x.id.clear();
    x.waypoints.clear();
    x.path.Clear();
    x.items.clear();
    x.lastStart = 0;
}

}  // namespace

Tweens::Tweens(App& app) : app_(app) {
    // Both deltas are passed on because the clock is chosen per tween in Update.
    app.AddPhaseHook(Phase::Tweens, [this, &app] { Update(app.Clock().delta, app.Clock().realDelta); });
}

Tweens::~Tweens() = default;

Tweens& Tweens::Running() {
    App* app = App::Current();
    if (!app) throw Error(ErrorKind::MissingObject, "No App is running: create an Engine::App before starting tweens");
    return app->GetService<Tweens>();
}

// ---------------------------------------------------------------- records

Record& Tweens::At(uint32_t index) const { return chunks_[index / kChunkSize]->records[index % kChunkSize]; }

Extras& Tweens::X(uint32_t index) const { return chunks_[index / kChunkSize]->extras[index % kChunkSize]; }

Record* Tweens::Live(uint32_t index, uint32_t generation) const {
    // Index 0 stands for no record: it also marks "no parent" in Record and "callback, not tween"
    // in Item. A Completing tween still counts as live, so its handle works inside its own
    // OnComplete.
    if (index == 0 || index >= size_) return nullptr;
    Record& r = At(index);
    return r.generation == generation && (r.state == State::Playing || r.state == State::Completing) ? &r : nullptr;
}

// Comparing the generation is enough, because Free raises it at once, long before the record is
// recycled.
bool Tweens::IsLiveRoot(uint32_t root, uint32_t generation) const { return At(root).generation == generation; }

uint32_t Tweens::RootOf(uint32_t index) const {
    while (At(index).parent != 0) index = At(index).parent;
    return index;
}

uint32_t Tweens::Allocate(Kind kind, float duration) {
    // Zero is a valid duration and gives a rate of 0; Progress and LoopTime test the duration
    // before relying on the rate.
    if (!(duration >= 0) || !std::isfinite(duration))
        throw Error(ErrorKind::Argument, Format("A tween's duration must be 0 or more seconds, not {0}", duration));
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        // Indices are dense, so a new chunk is needed exactly when the next index falls past the
        // last one.
        if (size_ / kChunkSize >= chunks_.size()) chunks_.push_back(std::make_unique<Chunk>());
        index = size_++;
    }
    Record& r = At(index);
    r.state = State::Playing;
    r.kind = kind;
    r.duration = duration;
    r.rate = duration > 0 ? 1 / duration : 0;
    // The default easing is copied here, so changing it later leaves existing tweens as they are.
    r.ease = defaultEase_;
    // Sequence children get an entry too, since a tween is created before it is added to a
    // sequence. Update skips such entries and drops them later.
    active_.push_back({index, r.generation});
    return index;
}

void Tweens::Free(uint32_t index) {
    Record& r = At(index);
    // Freeing twice does nothing, so callers can free a root that user code may already have
    // ended.
    if (r.state == State::Free || r.state == State::Dead) return;
    ++busy_;
    r.state = State::Dead;
    // Raising the generation first makes handles and IsLiveRoot fail immediately. On overflow 0 is
    // skipped, so no record carries generation 0.
    if (++r.generation == 0) r.generation = 1;
    // Children end with their sequence, down through nested ones. The busy_ count held here delays
    // recycling until the whole tree is dead.
    for (const Item& it : X(index).items)
        if (it.child) Free(it.child);
    // The record is only queued: its callback may be running right now, and resetting it would
    // destroy that function while it executes.
    pending_.push_back(index);
    activeDirty_ = true;
    --busy_;
    if (busy_ == 0) Recycle();
}

void Tweens::Recycle() {
    if (pending_.empty()) return;
    ++busy_;  // a captured object's destructor might touch tweens
    std::vector<uint32_t> due;
    // The queue is taken over whole, because destroying a captured object may free more tweens and
    // push onto pending_ during this loop. Those wait for a later Recycle.
    due.swap(pending_);
    for (uint32_t index : due) {
        Reset(At(index), X(index));
        free_.push_back(index);
    }
    due.clear();
    if (pending_.empty()) pending_.swap(due);  // keep the storage
    --busy_;
}

// User code runs in the App's hook scope (a callback may destroy its own object and still touch
// it before returning) and its errors reach App::OnHookError like a hook's.
template <class F>
bool Tweens::Guarded(uint32_t index, const char* what, F&& fn) {
    // Callers must hold busy_ when the record matters afterwards: the error text below reads it
    // after fn, which may have killed the tween.
    App::HookScope scope(app_);
    try {
        fn();
        return true;
    } catch (const Error& e) {
        app_.ReportError(e.Kind(), Format("{0} of {1} failed: {2}", what, Describe(At(index), X(index)), e.what()));
    } catch (const std::exception& e) {
        app_.ReportError(ErrorKind::Argument, Format("{0} of {1} failed: {2}", what, Describe(At(index), X(index)), e.what()));
    }
    // Getters and setters use this result to end their tween. Callbacks ignore it, so a failing
    // OnComplete or sequence callback does not stop the sequence.
    return false;
}

// ---------------------------------------------------------------- advancing

void Tweens::Update(float scaledDelta, float realDelta) {
    ++busy_;
    const size_t count = active_.size();  // tweens started during this pass begin next frame
    for (size_t k = 0; k < count; ++k) {
        // Copied, and reached by index, because user code may start tweens and make active_
        // reallocate.
        const Entry e = active_[k];
        Record& r = At(e.index);
        // Skips entries whose record was freed or reused, children (their sequence moves them) and
        // tweens already completing.
        if (r.generation != e.generation || r.parent != 0 || r.state != State::Playing) continue;
        const float dt = r.realTime ? realDelta : scaledDelta;
        // A scaled clock at a standstill leaves its tweens untouched, without even a setter call,
        // while real-time ones go on.
        if (!(dt > 0)) continue;
        const float time = r.elapsed + dt;
        // started is set only after the delay has passed, so the delay needs no check here. First
        // steps, last steps and sequences go through Drive.
        if (r.started && r.kind != Kind::Sequence && time < r.Total()) {
            // The common case, kept short: a running tween that does not end in this step.
            if (!r.target.IsNull() && !HandleTable::IsAlive(r.target)) {
                Free(e.index);
                continue;
            }
            r.elapsed = time;
            if (!Apply(e.index, Progress(e.index, time - r.delay))) Free(e.index);
            continue;
        }
        Drive(e.index, time);
    }
    if (activeDirty_) {
        // Done after the loop, since erasing earlier would shift the positions k walks over.
        // Tweens started during the pass have matching generations and stay.
        std::erase_if(active_, [this](const Entry& e) {
            const Record& r = At(e.index);
            return r.generation != e.generation || r.parent != 0;
        });
        activeDirty_ = false;
    }
    --busy_;
    if (busy_ == 0) Recycle();
}

void Tweens::Drive(uint32_t root, float time) {
    // User code reached from here may complete this very tween: that nested drive runs the rest of
    // it (callbacks in order) and ends it, and this one then finds its tween gone and stops.
    ++busy_;
    Record& r = At(root);
    const uint32_t generation = r.generation;
    // The time is cut to the total, so a frame that overshoots still lands on the exact end: total
    // 1, time 1.03 applies 1 and then finishes. r can be read after GoTo because busy_ holds back
    // recycling.
    if (GoTo(root, std::min(time, r.Total()), root, generation) && r.elapsed >= r.Total()) Finish(root);
    --busy_;
    if (busy_ == 0) Recycle();
}

bool Tweens::GoTo(uint32_t index, float time, uint32_t root, uint32_t rootGeneration) {
    Record& r = At(index);
    if (!r.target.IsNull() && !HandleTable::IsAlive(r.target)) {
        // The root is freed, not just this record, so a dead target inside a sequence ends the
        // whole sequence.
        Free(root);  // the target died: the tween ends without its callbacks
        return false;
    }
    r.elapsed = time;
    const float local = time - r.delay;
    // Still in the delay. Nothing is captured yet, so the start value is the one the target has
    // when the delay runs out.
    if (local < 0) return true;
    if (r.kind == Kind::Sequence) {
        // From here items must not change: AdvanceSequence holds references into the list while
        // callbacks run.
        r.locked = true;
        return AdvanceSequence(index, local, root, rootGeneration);
    }
    if (!r.started) {
        // Set before Capture, whose getter or setter may complete this tween from inside; the
        // nested drive must not capture again.
        r.started = true;
        if (!Capture(index)) {
            Free(root);
            return false;
        }
        // The getter or setter may have ended the root, in which case nothing more may be applied.
        if (!IsLiveRoot(root, rootGeneration)) return false;
    }
    if (!Apply(index, Progress(index, local))) {
        Free(root);
        return false;
    }
    return IsLiveRoot(root, rootGeneration);
}

float Tweens::Progress(uint32_t index, float local) const {
    const Record& r = At(index);
    // For a single run local 0.5 of duration 2 gives 0.25, and the cut at 1 covers overshoot. A
    // zero duration goes straight to its end.
    const float t = r.loops != 1 ? LoopTime(r, local) : r.duration > 0 ? std::min(local * r.rate, 1.0f) : 1.0f;
    return r.hasCurve ? X(index).curve.EvaluateNormalized(t) : Evaluate(r.ease, t);
}

bool Tweens::AdvanceSequence(uint32_t index, float localTime, uint32_t root, uint32_t rootGeneration) {
    Record& s = At(index);
    std::vector<Item>& items = X(index).items;  // fixed once the sequence plays
    const float to = std::min(localTime, s.duration);
    // Step from event to event (ends of nested tweens, callbacks) so that everything due in this
    // advance happens in time order, and a tween that follows another starts from where it ended.
    for (;;) {
        const float cur = s.cursor;
        // Finds the earliest unfinished end after the cursor and before the target time. With A at
        // 0 to 1, a callback at 1 and B at 1 to 2, going from 0.9 to 1.2 stops at 1: A ends, the
        // callback runs and B captures its start. The second pass puts B at 0.2.
        float next = to;
        for (const Item& it : items)
            if (!it.done && it.end > cur && it.end < next) next = it.end;
        // Items due at the same moment run in the order they were added.
        for (Item& it : items) {
            if (it.done || it.start > next) continue;
            if (it.child == 0) {
                // Marked before the call: if the callback completes this sequence, the nested
                // drive must not run it again.
                it.done = true;
                Guarded(index, "Sequence callback", it.callback);
            } else {
                Record& c = At(it.child);
                const bool reached = next >= it.end;
                // A child that is reached gets its own total rather than next - start, whose
                // rounding could leave it just short of its end.
                if (!GoTo(it.child, reached ? c.Total() : next - it.start, root, rootGeneration)) return false;
                if (reached) {
                    // Also marked before OnComplete, for the same nested completion.
                    it.done = true;
                    c.finished = true;
                    if (auto& done = X(it.child).onComplete) Guarded(it.child, "OnComplete", done);
                }
            }
            // The callback or setter may have killed or completed the whole sequence; its items
            // must then be left alone.
            if (!IsLiveRoot(root, rootGeneration)) return false;
        }
        s.cursor = next;
        if (next >= to) return true;
    }
}

bool Tweens::PutFrom(uint32_t index) {
    Record& r = At(index);
    Transform* tr = r.transform;
    const float* v = X(index).from;
    switch (r.kind) {
        case Kind::Position:
        case Kind::Path: tr->SetPosition(ToVec3(v)); break;
        case Kind::LocalPosition: tr->SetLocalPosition(ToVec3(v)); break;
        case Kind::PositionY: tr->SetPosition({tr->Position().x, v[0], tr->Position().z}); break;
        case Kind::LocalY: tr->SetLocalPosition({tr->LocalPosition().x, v[0], tr->LocalPosition().z}); break;
        case Kind::LocalZ: tr->SetLocalPosition({tr->LocalPosition().x, tr->LocalPosition().y, v[0]}); break;
        case Kind::Rotation: tr->SetRotation(Quat::Euler(ToVec3(v))); break;
        case Kind::LocalRotation: tr->SetLocalRotation(Quat::Euler(ToVec3(v))); break;
        case Kind::LocalScale: tr->SetLocalScale(ToVec3(v)); break;
        // The setter is user code, so this is the one kind that can fail here; Capture passes the
        // failure on and GoTo ends the tween.
        case Kind::Value: return Guarded(index, "Tween setter", [&] { X(index).set(v); });
        case Kind::Sequence: break;
    }
    return true;
}

bool Tweens::Capture(uint32_t index) {
    Record& r = At(index);
    Transform* tr = r.transform;
    // A given start value is put on the target first, then read back like any other.
    if (r.hasFrom && !PutFrom(index)) return false;
    switch (r.kind) {
        case Kind::Position: Store(r.from, tr->Position()); break;
        case Kind::LocalPosition: Store(r.from, tr->LocalPosition()); break;
        case Kind::PositionY: r.from[0] = tr->Position().y; break;
        case Kind::LocalY: r.from[0] = tr->LocalPosition().y; break;
        case Kind::LocalZ: r.from[0] = tr->LocalPosition().z; break;
        // Rotations keep a start and a turn instead of two values to mix, so they take the
        // shortest way rather than mixing angles.
        case Kind::Rotation: PrepareTurn(r, tr->Rotation()); break;
        case Kind::LocalRotation: PrepareTurn(r, tr->LocalRotation()); break;
        case Kind::LocalScale: Store(r.from, tr->LocalScale()); break;
        case Kind::Path: PreparePath(X(index), tr->Position()); break;
        case Kind::Value: return Guarded(index, "Tween getter", [&] { X(index).get(r.from); });
        case Kind::Sequence: break;
    }
    return true;
}

bool Tweens::Apply(uint32_t index, float p) {
    Record& r = At(index);
    Transform* tr = r.transform;
    switch (r.kind) {
        case Kind::Position: tr->SetPosition(Mix3(r, p)); break;
        case Kind::LocalPosition: tr->SetLocalPosition(Mix3(r, p)); break;
        case Kind::PositionY: {
            // The position is read again at each step and one axis replaced, so other code can
            // move the remaining axes meanwhile.
            Vec3 v = tr->Position();
            v.y = Mix(r, 0, p);
            tr->SetPosition(v);
            break;
        }
        case Kind::LocalY: {
            Vec3 v = tr->LocalPosition();
            v.y = Mix(r, 0, p);
            tr->SetLocalPosition(v);
            break;
        }
        case Kind::LocalZ: {
            Vec3 v = tr->LocalPosition();
            v.z = Mix(r, 0, p);
            tr->SetLocalPosition(v);
            break;
        }
        case Kind::Rotation: tr->SetRotation(Turned(r, p)); break;
        case Kind::LocalRotation: tr->SetLocalRotation(Turned(r, p)); break;
        case Kind::LocalScale: tr->SetLocalScale(Mix3(r, p)); break;
        case Kind::Path: tr->SetPosition(X(index).path.PointAt(p)); break;
        case Kind::Value: {
            float v[4];
            // Mixed into a local array, so the setter gets a buffer of its own and r.from stays
            // intact for the next step.
            for (int i = 0; i < r.valueCount; ++i) v[i] = Mix(r, i, p);
            return Guarded(index, "Tween setter", [&] { X(index).set(v); });
        }
        case Kind::Sequence: break;
    }
    return true;
}

void Tweens::Finish(uint32_t index) {
    Record& r = At(index);
    const uint32_t generation = r.generation;
    // While Completing, the tween is passed over by CompleteRoot, KillWhere and KillAll, so an
    // OnComplete that completes its own target or id does not recurse.
    r.state = State::Completing;
    if (auto& done = X(index).onComplete) Guarded(index, "OnComplete", done);
    // Skipped when the callback already ended the tween through its handle, which raised the
    // generation.
    if (r.generation == generation) Free(index);
}

void Tweens::CompleteRoot(uint32_t root) {
    Record& r = At(root);
    if (r.state != State::Playing) return;
    // Jumps to the end through the normal drive, so remaining sequence callbacks and OnComplete
    // run in order. For an endless loop the jump is to infinity, which LoopTime treats as its end.
    Drive(root, r.Total());
}

// ---------------------------------------------------------------- kills and queries

template <class Match>
int Tweens::KillWhere(Match&& match, bool complete) {
    // Matches are gathered before anything is ended, because ending them can run user code that
    // starts or kills tweens.
    std::vector<Entry> roots;
    for (uint32_t i = 1; i < size_; ++i) {
        if (At(i).state != State::Playing || !match(i)) continue;
        const uint32_t root = RootOf(i);
        // A match inside a sequence stands for its whole sequence. Two matching children of one
        // sequence give one root and count as 1.
        if (std::none_of(roots.begin(), roots.end(), [&](const Entry& e) { return e.index == root; }))
            roots.push_back({root, At(root).generation});
    }
    int stopped = 0;
    for (const Entry& e : roots) {
        if (!Live(e.index, e.generation)) continue;  // an earlier one's callback may have ended it
        ++stopped;
        if (complete) {
            CompleteRoot(e.index);
        } else {
            Free(e.index);
        }
    }
    return stopped;
}

int Tweens::Kill(HandleId target, bool complete) {
    // Without this a null target would match tweens that have no target, such as sequences or
    // plain value tweens.
    if (target.IsNull()) return 0;
    return KillWhere([&](uint32_t i) { return At(i).target == target; }, complete);
}

int Tweens::Kill(std::string_view id, bool complete) {
    // Unnamed tweens have an empty id, so an empty argument would otherwise stop them all.
    if (id.empty()) return 0;
    return KillWhere([&](uint32_t i) { return X(i).id == id; }, complete);
}

int Tweens::KillAll() {
    int stopped = 0;
    for (uint32_t i = 1; i < size_; ++i) {
        const Record& r = At(i);
        // Children are skipped because Free takes them along with their root, and they would
        // distort the count. No OnComplete runs.
        if (r.state != State::Playing || r.parent != 0) continue;
        ++stopped;
        Free(i);
    }
    return stopped;
}

bool Tweens::IsTweening(HandleId target) const {
    if (target.IsNull()) return false;
    for (uint32_t i = 1; i < size_; ++i) {
        const Record& r = At(i);
        // The root is checked as well, since a child still reads Playing while its sequence is
        // Completing.
        if (r.state == State::Playing && r.target == target && At(RootOf(i)).state == State::Playing) return true;
    }
    return false;
}

int Tweens::ActiveCount() const {
    int n = 0;
    for (uint32_t i = 1; i < size_; ++i) {
        const Record& r = At(i);
        // A tween whose target has died is freed only at its next advance, so until then it is
        // left out here.
        if (r.state == State::Playing && r.parent == 0 && (r.target.IsNull() || HandleTable::IsAlive(r.target))) ++n;
    }
    return n;
}

// ---------------------------------------------------------------- building sequences

void Tweens::RequireOpen(uint32_t sequence) const {
    if (At(sequence).locked)
        throw Error(ErrorKind::Argument,
                    "This sequence has begun playing (or sits inside another): add every tween to it in the frame "
                    "it was created, before the next tween update");
}

void Tweens::AddToSequence(uint32_t sequence, uint32_t child, float at) {
    RequireOpen(sequence);
    RequirePosition(at);
    // Walks from the sequence itself up through its parents; a cycle would make RootOf loop
    // forever and Free recurse into itself.
    for (uint32_t i = sequence; i != 0; i = At(i).parent)
        if (i == child) throw Error(ErrorKind::Argument, "A sequence can not contain itself");
    Record& c = At(child);
    if (c.parent != 0)
        throw Error(ErrorKind::Argument, "This tween is already inside a sequence: a tween can sit in only one");
    // elapsed catches a tween that is still in its delay, where started is not yet set.
    if (c.started || c.elapsed > 0)
        throw Error(ErrorKind::Argument,
                    "This tween has begun playing: create it and add it to the sequence in the same frame");
    c.parent = sequence;
    // Locks a nested sequence, because its total is copied into the item below and would go stale
    // if more were added to it.
    c.locked = true;
    // The child's own entry in active_ is now obsolete, and this has Update drop it.
    activeDirty_ = true;
    Record& s = At(sequence);
    Item item;
    item.start = at;
    // A child with total 2 placed at 1 ends at 3. An endless child gives an infinite end, so it is
    // not reached until the sequence is completed.
    item.end = at + c.Total();
    item.child = child;
    X(sequence).items.push_back(std::move(item));
    X(sequence).lastStart = at;
    // The maximum is kept, so inserting a short tween early does not shorten the sequence.
    s.duration = std::max(s.duration, at + c.Total());
}

void Tweens::AddCallback(uint32_t sequence, float at, std::function<void()> fn) {
    RequireOpen(sequence);
    RequirePosition(at);
    Record& s = At(sequence);
    Item item;
    item.start = at;
    // An equal start and end makes the callback a stop of its own in AdvanceSequence, so it runs
    // in time order between the tweens.
    item.end = at;
    item.callback = std::move(fn);
    X(sequence).items.push_back(std::move(item));
    // A callback placed after the last tween extends the sequence; otherwise playback would end
    // before reaching it.
    s.duration = std::max(s.duration, at);
}

}  // namespace Engine
