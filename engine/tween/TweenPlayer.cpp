// TweenPlayer: reading steps and groups from data (with the timeline worked out and every target
// checked once the file is built), and playing them as one tween per step. Each step starts at
// Play with its slot's start as a delay, so it begins exactly when the steps before it end — a
// step that follows another starts from the first one's end value, also across a long frame.
#include "engine/tween/TweenPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/tween/TweenFields.h"

namespace Engine {

namespace {

using Step = TweenPlayer::Step;

// ---------------------------------------------------------------- reading

float ReadSeconds(const nlohmann::json& j, LoadContext& ctx) {
    float s = 0;
    FieldCodec<float>::Read(s, j, ctx);
    if (!(s >= 0) || !std::isfinite(s)) ctx.Fail("expects 0 or more seconds, got " + j.dump());
    return s;
}

void ReadValue(TweenProperty property, const nlohmann::json& j, std::array<float, 4>& out, LoadContext& ctx) {
    switch (TweenPropertySize(property)) {
        case 1: {
            FieldCodec<float>::Read(out[0], j, ctx);
            if (!(out[0] >= 0 && out[0] <= 1))
                ctx.Fail(std::string("expects a value from 0 to 1 for ") + TweenPropertyName(property) + ", got " + j.dump());
            break;
        }
        case 2: {
            Vec2 v;
            FieldCodec<Vec2>::Read(v, j, ctx);
            out = {v.x, v.y, 0, 0};
            break;
        }
        case 4: {
            Rgba c;
            FieldCodec<Rgba>::Read(c, j, ctx);
            out = {c.r, c.g, c.b, c.a};
            break;
        }
        default: {
            Vec3 v;
            if (property == TweenProperty::Scale && j.is_number()) {
                const float k = detail::ReadFloat(j, ctx);
                v = {k, k, k};
            } else {
                FieldCodec<Vec3>::Read(v, j, ctx);
            }
            out = {v.x, v.y, v.z, 0};
        }
    }
}

/// Reads groups and steps into a flat list, working out when each step's slot starts.
class StepReader {
public:
    StepReader(LoadContext& ctx, std::vector<Step>& out) : ctx_(ctx), out_(out) {}

    /// Reads a group's list of entries starting at `start`; returns when the group ends.
    float Group(const nlohmann::json& list, bool sequence, float start) {
        if (!list.is_array() || list.empty())
            ctx_.Fail("expects a list of steps, each a step or a group {\"sequence\": […]} or {\"parallel\": […]}");
        float end = start;
        for (size_t i = 0; i < list.size(); ++i) {
            LoadContext::FieldGuard g(ctx_, i);
            if (sequence && std::isinf(end))
                ctx_.Fail("this step never plays: it follows an endless loop (loops -1) in a sequence; put the endless "
                          "step last or in a parallel group");
            const float entryEnd = Entry(list[i], sequence ? end : start);
            end = sequence ? entryEnd : std::max(end, entryEnd);
        }
        return end;
    }

private:
    float Entry(const nlohmann::json& j, float start) {
        if (!j.is_object())
            ctx_.Fail("a step is an object with \"property\" and \"to\", a group {\"sequence\": […]} or {\"parallel\": […]}");
        for (const char* group : {"sequence", "parallel"}) {
            auto it = j.find(group);
            if (it == j.end()) continue;
            if (j.size() != 1) ctx_.Fail(std::string("a group holds only its \"") + group + "\" list");
            LoadContext::FieldGuard g(ctx_, group);
            return Group(*it, group[0] == 's', start);
        }
        return ReadStep(j, start);
    }

    float ReadStep(const nlohmann::json& j, float start) {
        Step s;
        s.label = ctx_.place.field;
        s.start = start;
        auto property = j.find("property");
        if (property == j.end()) ctx_.Fail("a step needs \"property\": what it animates");
        {
            LoadContext::FieldGuard g(ctx_, "property");
            FieldCodec<TweenProperty>::Read(s.property, *property, ctx_);
        }
        if (!j.contains("to")) ctx_.Fail("a step needs \"to\": the value it ends at");
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            LoadContext::FieldGuard g(ctx_, key);
            const nlohmann::json& v = it.value();
            if (key == "property") continue;
            if (key == "target") FieldCodec<std::string>::Read(s.target, v, ctx_);
            else if (key == "from") ReadFrom(s, v);
            else if (key == "to") ReadValue(s.property, v, s.to, ctx_);
            else if (key == "duration") s.duration = ReadSeconds(v, ctx_);
            else if (key == "delay") s.delay = ReadSeconds(v, ctx_);
            else if (key == "ease") FieldCodec<Ease>::Read(s.ease.emplace(), v, ctx_);
            else if (key == "curve") FieldCodec<Curve>::Read(s.curve, v, ctx_);
            else if (key == "loops") ReadLoops(s, v);
            else if (key == "loopType") FieldCodec<LoopType>::Read(s.loopType, v, ctx_);
            else if (key == "realTime") FieldCodec<bool>::Read(s.realTime.emplace(), v, ctx_);
            else
                ctx_.Fail("unknown step field; a step has target, property, from, to, duration, delay, ease, curve, loops, "
                          "loopType and realTime");
        }
        if (s.ease && !s.curve.Empty()) ctx_.Fail("give the step an \"ease\" or a \"curve\", not both");
        if (s.loops < 0 && !(s.duration > 0)) ctx_.Fail("an endless loop (loops -1) needs a duration above 0");
        if (s.target == ".") s.target.clear();
        out_.push_back(std::move(s));
        return out_.back().End();
    }

    void ReadFrom(Step& s, const nlohmann::json& v) {
        ReadValue(s.property, v, s.from, ctx_);
        s.hasFrom = true;
    }

    void ReadLoops(Step& s, const nlohmann::json& v) {
        FieldCodec<int>::Read(s.loops, v, ctx_);
        if (s.loops == 0 || s.loops < -1)
            ctx_.Fail("expects 1 or more loops, or -1 to repeat until the player stops, got " + v.dump());
    }

    LoadContext& ctx_;
    std::vector<Step>& out_;
};

// ---------------------------------------------------------------- targets

/// A step's target found: the component that carries its property and how to reach it.
struct Resolved {
    Component* carrier = nullptr;
    const TweenBinding* binding = nullptr;
    std::string problem;     ///< what is missing; empty when both are there
    const char* field = "";  ///< the step field the problem is about
};

Resolved Resolve(const Step& s, Object& root) {
    Resolved r;
    Object* target = s.target.empty() ? &root : root.FindChild(s.target);
    if (!target) {
        r.problem = "no child '" + s.target + "' under '" + root.Path() + "'";
        r.field = "target";
        return r;
    }
    r.binding = FindTweenBinding(s.property, *target, r.carrier);
    if (!r.binding) {
        r.problem = "object '" + target->Path() + "' has nothing to animate for " + TweenPropertyName(s.property) +
                    ": it needs " + TweenPropertyNeeds(s.property);
        r.field = "property";
    }
    return r;
}

}  // namespace

float Step::End() const {
    if (loops < 0) return INFINITY;
    return start + delay + duration * static_cast<float>(loops);
}

float TweenPlayer::Duration() const {
    float end = 0;
    for (const Step& s : steps_) end = std::max(end, s.End());
    return end;
}

// ---------------------------------------------------------------- playing

void TweenPlayer::Play() {
    const std::string where = "TweenPlayer on '" + GetObject().Path() + "'";
    if (!IsActiveAndEnabled())
        throw Error(ErrorKind::Argument, where + " can not play while it is disabled or its object inactive: enable it first");
    Stop();
    if (steps_.empty()) {
        Log::Warning(where + " has no steps to play: give it a \"sequence\" or \"parallel\" list");
        return;
    }
    std::vector<Resolved> bound;
    bound.reserve(steps_.size());
    for (const Step& s : steps_) {
        bound.push_back(Resolve(s, GetObject()));
        if (!bound.back().problem.empty())
            throw Error(ErrorKind::MissingObject, where + ", step '" + s.label + "': " + bound.back().problem);
    }
    // The first step on each target and property shows its start value from the beginning, so a
    // pop-in that waits for its delay is already hidden.
    for (size_t i = 0; i < steps_.size(); ++i) {
        bool first = steps_[i].hasFrom;
        for (size_t j = 0; j < i && first; ++j)
            first = bound[j].carrier != bound[i].carrier || steps_[j].property != steps_[i].property;
        if (first) bound[i].binding->set(*bound[i].carrier, steps_[i].from.data());
    }
    ++serial_;
    playing_ = true;
    remaining_ = steps_.size();
    running_.reserve(steps_.size());
    for (size_t i = 0; i < steps_.size(); ++i) running_.push_back(StartStep(steps_[i], *bound[i].carrier, *bound[i].binding));
}

Tween TweenPlayer::StartStep(const Step& s, Component& carrier, const TweenBinding& binding) {
    Tween t = binding.start(carrier, s.to.data(), s.duration);
    if (!s.curve.Empty()) t.SetEase(s.curve);
    else if (s.ease) t.SetEase(*s.ease);
    if (s.hasFrom) {
        const float* f = s.from.data();
        switch (TweenPropertySize(s.property)) {
            case 1: t.SetFrom(f[0]); break;
            case 2: t.SetFrom(Vec2{f[0], f[1]}); break;
            case 4: t.SetFrom(Rgba{f[0], f[1], f[2], f[3]}); break;
            default: t.SetFrom(Vec3{f[0], f[1], f[2]});
        }
    }
    t.SetDelay(s.start + s.delay);
    if (s.loops != 1) t.SetLoops(s.loops, s.loopType);
    t.SetUpdate(s.realTime.value_or(realTime));
    t.OnComplete([self = Ref<TweenPlayer>(this), serial = serial_] {
        if (TweenPlayer* p = self.Get()) p->StepDone(serial);
    });
    return t;
}

void TweenPlayer::StepDone(uint32_t serial) {
    if (serial != serial_ || !playing_) return;
    if (--remaining_ == 0) Finish();
}

void TweenPlayer::Finish() {
    playing_ = false;
    running_.clear();
    // The end action and the handlers run as a hook of this component: an error is logged naming
    // it, and a handler may destroy this player at once (it is freed when the hook returns).
    const Ref<TweenPlayer> self(this);
    App::Current()->Guard(*this, "finished", [&] {
        switch (atEnd) {
            case EndAction::None: break;
            case EndAction::Deactivate: GetObject().SetActive(false); break;
            case EndAction::Destroy: Destroy(GetObject()); break;
        }
        if (self) finished.Raise();
    });
}

void TweenPlayer::Stop(bool complete) {
    if (!playing_) return;
    std::vector<Tween> tweens;
    tweens.swap(running_);
    if (!complete) {
        playing_ = false;
        for (const Tween& t : tweens) t.Kill();
        return;
    }
    // Each step's end callback counts it down; the last one finishes the play.
    const Ref<TweenPlayer> self(this);
    const uint32_t serial = serial_;
    for (const Tween& t : tweens) {
        t.Complete();
        if (!self || serial_ != serial) return;  // destroyed, or played again, from a callback
    }
    if (playing_) Finish();  // a step whose target died never called back
}

void TweenPlayer::OnEnable() {
    if (playOnEnable) Play();
}

void TweenPlayer::OnDisable() { Stop(); }

void TweenPlayer::OnDestroy() { Stop(); }

// ---------------------------------------------------------------- data

void TweenPlayer::Describe(TypeBuilder<TweenPlayer>& type) {
    RegisterEnum<TweenProperty>("Engine.TweenProperty",
                                {{"Position", TweenProperty::Position},
                                 {"LocalPosition", TweenProperty::LocalPosition},
                                 {"Scale", TweenProperty::Scale},
                                 {"Rotation", TweenProperty::Rotation},
                                 {"LocalRotation", TweenProperty::LocalRotation},
                                 {"AnchoredPosition", TweenProperty::AnchoredPosition},
                                 {"Alpha", TweenProperty::Alpha},
                                 {"Color", TweenProperty::Color},
                                 {"FillAmount", TweenProperty::FillAmount}});
    RegisterEnum<LoopType>("Engine.LoopType", {{"Restart", LoopType::Restart}, {"Yoyo", LoopType::Yoyo}});
    RegisterEnum<EndAction>("Engine.TweenEndAction",
                            {{"None", EndAction::None}, {"Deactivate", EndAction::Deactivate}, {"Destroy", EndAction::Destroy}});
    auto readSteps = [](bool sequence) {
        return [sequence](TweenPlayer& player, const nlohmann::json& j, LoadContext& ctx) {
            if (!player.steps_.empty()) ctx.Fail("give the steps as \"sequence\" or as \"parallel\", not both");
            StepReader(ctx, player.steps_).Group(j, sequence, 0);
            // Created in the order they start, a step that follows another updates after it.
            std::stable_sort(player.steps_.begin(), player.steps_.end(), [](const Step& a, const Step& b) { return a.start < b.start; });
            // Targets are checked once the whole file is built, naming the step that needs one.
            ctx.Defer([&player, place = ctx.place] {
                for (const Step& s : player.steps_) {
                    const Resolved r = Resolve(s, player.GetObject());
                    if (r.problem.empty()) continue;
                    DataPlace at = place;
                    at.field = s.label + "." + r.field;
                    at.Fail(r.problem);
                }
            });
        };
    };
    type.Field("playOnEnable", &TweenPlayer::playOnEnable)
        .Field("realTime", &TweenPlayer::realTime)
        .Field("atEnd", &TweenPlayer::atEnd)
        .Reader("sequence", readSteps(true))
        .Reader("parallel", readSteps(false));
}

}  // namespace Engine
