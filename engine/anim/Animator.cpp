// The per-unit side of the state machine: parameter values with one warning per unknown name,
// state times, transition evaluation (any-state first, then the playing state's) and cross-fades.
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/Motions.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace Engine {
// ---- parameters ----

bool Animator::Bind() {
    // Both Slot and Advance come through here first, so a controller assigned at any time is
    // picked up on the next parameter call or frame. With no controller both pointers are null and
    // the result is false.
    if (controller == bound_) return bound_ != nullptr;
    bound_ = controller;
    // Resets the state index to -1, which makes the next Advance enter the new default state. Old
    // indices and values must go, since they refer to the previous controller's lists.
    time_ = {};
    fading_ = false;
    values_.clear();
    if (!bound_) return false;
    for (const AnimParameter& p : bound_->Parameters()) values_.push_back(p.defaultValue);
    return true;
}

// Keyed by id alone, so a parameter used every frame logs once, whatever the reason for the later
// failures.
void Animator::WarnOnce(int id, const std::string& text) {
    if (std::find(warned_.begin(), warned_.end(), id) != warned_.end()) return;
    warned_.push_back(id);
    Log::Warning(text);
}

// Turns a parameter id into an index that is valid for both the controller's parameter list and
// values_, which Bind fills in the same order. Returns -1 after a warning when the call cannot be
// honoured.
int Animator::Slot(int id, std::string_view name, AnimParamType wanted, const char* action, bool acceptTrigger) {
    auto owner = [this] { return object_ ? GetObject().Path() : std::string("(detached)"); };
    // Calls made by id carry no name, so the message falls back to the number.
    auto label = [&] { return name.empty() ? Format("with id {0}", id) : Format("'{0}'", name); };
    if (!Bind()) {
        WarnOnce(id, Format("Animator on '{0}' has no controller; {1} of parameter {2} is ignored until one is set",
                            owner(), action, label()));
        return -1;
    }
    int index = bound_->FindParameter(id);
    if (index < 0) {
        WarnOnce(id, Format("Animator on '{0}': parameter {1} does not exist in {2}; {3} is ignored (declare it "
                            "there or fix the name)",
                            owner(), label(), bound_->FileName(), action));
        return -1;
    }
    const AnimParameter& p = bound_->Parameters()[static_cast<size_t>(index)];
    if (p.type != wanted && !(acceptTrigger && p.type == AnimParamType::Trigger)) {
        WarnOnce(id, Format("Animator on '{0}': parameter '{1}' in {2} is a {3}, not a {4}; {5} is ignored", owner(),
                            p.name, bound_->FileName(), AnimParamTypeName(p.type), AnimParamTypeName(wanted), action));
        return -1;
    }
    return index;
}

void Animator::SetValue(int id, std::string_view name, AnimParamType type, float value, const char* action) {
    int index = Slot(id, name, type, action);
    if (index >= 0) values_[static_cast<size_t>(index)] = value;
}

float Animator::GetValue(int id, std::string_view name, AnimParamType type, const char* action) {
    // GetBool also reads a trigger: "is it still set?"
    int index = Slot(id, name, type, action, type == AnimParamType::Bool);
    // A failed lookup reads as 0, which GetBool turns into false.
    return index >= 0 ? values_[static_cast<size_t>(index)] : 0.0f;
}

// The id overloads pass an empty name, so their warnings can only show the number. The name
// overloads hash the text on each call and report it as written.
void Animator::SetFloat(int id, float v) { SetValue(id, {}, AnimParamType::Float, v, "SetFloat"); }
void Animator::SetFloat(std::string_view n, float v) { SetValue(ParamId(n), n, AnimParamType::Float, v, "SetFloat"); }
void Animator::SetBool(int id, bool v) { SetValue(id, {}, AnimParamType::Bool, v ? 1.0f : 0.0f, "SetBool"); }
void Animator::SetBool(std::string_view n, bool v) { SetValue(ParamId(n), n, AnimParamType::Bool, v ? 1.0f : 0.0f, "SetBool"); }
void Animator::SetTrigger(int id) { SetValue(id, {}, AnimParamType::Trigger, 1, "SetTrigger"); }
void Animator::SetTrigger(std::string_view n) { SetValue(ParamId(n), n, AnimParamType::Trigger, 1, "SetTrigger"); }
void Animator::ResetTrigger(int id) { SetValue(id, {}, AnimParamType::Trigger, 0, "ResetTrigger"); }
void Animator::ResetTrigger(std::string_view n) { SetValue(ParamId(n), n, AnimParamType::Trigger, 0, "ResetTrigger"); }
float Animator::GetFloat(int id) { return GetValue(id, {}, AnimParamType::Float, "GetFloat"); }
float Animator::GetFloat(std::string_view n) { return GetValue(ParamId(n), n, AnimParamType::Float, "GetFloat"); }
bool Animator::GetBool(int id) { return GetValue(id, {}, AnimParamType::Bool, "GetBool") != 0; }
bool Animator::GetBool(std::string_view n) { return GetValue(ParamId(n), n, AnimParamType::Bool, "GetBool") != 0; }

// ---- states ----

std::string_view Animator::CurrentStateName() const {
    // Uses bound_, not controller: after a swap the state index still belongs to the old list
    // until Bind runs.
    if (!bound_ || time_.state < 0) return {};
    return bound_->States()[static_cast<size_t>(time_.state)].name;
}

float Animator::TransitionWeight() const {
    // Returning early also avoids dividing by a zero duration; Fire starts a fade only when the
    // duration is above 0.
    if (!fading_) return 1;
    return std::clamp(fadeElapsed_ / fadeDuration_, 0.0f, 1.0f);
}

void Animator::Enter(int state) {
    const AnimState& s = bound_->States()[static_cast<size_t>(state)];
    // The offset is read once, on entry. With a value of 0.3 both times start at 0.3, so the first
    // exit-time test sees no loop wrap.
    float offset = s.cycleOffsetParameter >= 0 ? values_[static_cast<size_t>(s.cycleOffsetParameter)] : 0.0f;
    time_ = {state, offset, offset};
}

void Animator::AdvanceTime(StateTime& t, float dt) const {
    const AnimState& s = bound_->States()[static_cast<size_t>(t.state)];
    // Passes of the motion per second: speed 1 over a 2 second motion gives 0.5, so a step of 0.1
    // s adds 0.05.
    float rate = s.speed / s.motion->duration;
    if (s.speedParameter >= 0) rate *= values_[static_cast<size_t>(s.speedParameter)];
    t.previous = t.normalized;
    t.normalized += dt * rate;
}

void Animator::Advance(float dt) {
    if (!Bind()) return;
    if (time_.state < 0) {
        // The first frame enters the default state, so a cycle offset set in OnStart applies.
        Enter(bound_->DefaultState());
    } else {
        // The animator's speed scales state times and fades alike, so at speed 0 both stand still.
        float scaled = dt * speed;
        AdvanceTime(time_, scaled);
        if (fading_) {
            if (!fromFrozen_) AdvanceTime(from_, scaled);
            fadeElapsed_ += scaled;
            // The fade ends before transitions are evaluated, so the playing state's own
            // transitions can fire in this same frame.
            if (fadeElapsed_ >= fadeDuration_) fading_ = false;
        }
    }
    // Also runs on the frame that entered the default state, so a trigger set before it can move
    // on at once. The pose comes last so that it reflects any state entered here.
    EvaluateTransitions();
    pose_ = Blended();
}

// ---- transitions ----

bool Animator::ExitTimeReached(const AnimTransition& tr) const {
    if (!tr.hasExitTime) return true;
    const AnimState& s = bound_->States()[static_cast<size_t>(time_.state)];
    float nt = time_.normalized;
    if (nt < tr.exitTime) return false;
    if (!s.loop || tr.exitTime >= 1) return true;
    // A looping state offers an exit time below 1 once per loop: from that point to the loop's end,
    // or on the frame that wrapped past it.
    return nt - std::floor(nt) >= tr.exitTime || std::floor(nt) > std::floor(time_.previous);
}

// All conditions must hold. An empty list holds, which leaves the decision to the exit time alone.
bool Animator::ConditionsHold(const AnimTransition& tr) const {
    for (const AnimCondition& c : tr.conditions) {
        float v = values_[static_cast<size_t>(c.parameter)];
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::If: ok = v != 0; break;
            case ConditionMode::IfNot: ok = v == 0; break;
            case ConditionMode::Greater: ok = v > c.threshold; break;
            case ConditionMode::Less: ok = v < c.threshold; break;
            case ConditionMode::Equals: ok = v == c.threshold; break;
            case ConditionMode::NotEqual: ok = v != c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::ConsumeTriggers(const AnimTransition& tr) {
    for (const AnimCondition& c : tr.conditions)
        if (bound_->Parameters()[static_cast<size_t>(c.parameter)].type == AnimParamType::Trigger)
            values_[static_cast<size_t>(c.parameter)] = 0;
}

void Animator::EvaluateTransitions() {
    // A final state is never left, not even by a transition from any state.
    if (bound_->States()[static_cast<size_t>(time_.state)].final) return;
    const auto& all = bound_->Transitions();
    for (int index : bound_->AnyStateTransitions()) {
        const AnimTransition& tr = all[static_cast<size_t>(index)];
        if (!ConditionsHold(tr) || !ExitTimeReached(tr)) continue;
        if (tr.to == time_.state && !tr.canTransitionToSelf) {
            // Already playing what the trigger asks for: spend it, so it cannot fire later by surprise.
            ConsumeTriggers(tr);
            // Later any-state transitions still get their chance, but one that needs the trigger
            // just spent no longer holds.
            continue;
        }
        Fire(tr);
        return;
    }
    // The playing state's own transitions wait for its cross-fade to finish.
    if (fading_) return;
    // Indices are in file order and the first match wins, so at most one transition fires per
    // frame.
    for (int index : bound_->TransitionsFrom(time_.state)) {
        const AnimTransition& tr = all[static_cast<size_t>(index)];
        if (ConditionsHold(tr) && ExitTimeReached(tr)) {
            Fire(tr);
            return;
        }
    }
}

void Animator::Fire(const AnimTransition& tr) {
    ConsumeTriggers(tr);
    if (tr.duration > 0) {
        // An interrupted fade continues from the pose it had reached.
        if (fading_) frozen_ = Blended();  // before the flag below changes what Blended reads
        else from_ = time_;
        // Must read the flag before the next line sets it: true means the source is the frozen
        // pose, false the state still playing in from_.
        fromFrozen_ = fading_;
        fading_ = true;
        fadeElapsed_ = 0;
        fadeDuration_ = tr.duration;
    } else {
        // A zero duration cuts straight to the new state and also drops any fade in progress.
        fading_ = false;
    }
    // Comes last because the code above still needs the old time_, either to copy it or to sample
    // the blended pose.
    Enter(tr.to);
}

// ---- pose ----

HumanoidPose Animator::Sample(const StateTime& t) const {
    const AnimState& s = bound_->States()[static_cast<size_t>(t.state)];
    // A looping state wraps, so 2.25 samples at 0.25. Others are clamped and hold the end of the
    // motion once past 1.
    float phase = s.loop ? t.normalized - std::floor(t.normalized) : std::clamp(t.normalized, 0.0f, 1.0f);
    return s.motion->sample(phase);
}

HumanoidPose Animator::Blended() const {
    HumanoidPose now = Sample(time_);
    if (!fading_) return now;
    return Blend(fromFrozen_ ? frozen_ : Sample(from_), now, TransitionWeight());
}

}  // namespace Engine
