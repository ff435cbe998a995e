// Reading and validating animator controllers. Every error names the file and the entry
// ("transitions[2] (any -> Die) conditions[0]") and says what to change.
#include "engine/anim/AnimatorController.h"

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/Motions.h"
#include "engine/assets/JsonReader.h"
#include "engine/core/Error.h"
#include "engine/core/Format.h"

namespace Engine {

using json = nlohmann::json;

// Gives the same spellings that ReadParameters accepts, so messages use the words found in the
// data file.
const char* AnimParamTypeName(AnimParamType type) {
    switch (type) {
        case AnimParamType::Float: return "float";
        case AnimParamType::Bool: return "bool";
        case AnimParamType::Trigger: return "trigger";
    }
    return "float";
}

// Compares hashed ids, not names, and returns -1 when there is no match. The index also addresses
// the animator's value list.
int AnimatorController::FindParameter(int id) const {
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].id == id) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

namespace {

// Builds the comma-separated list shown when a state names an unknown motion.
std::string KnownMotionNames() {
    std::string out;
    for (const Motion& m : Motions()) {
        if (!out.empty()) out += ", ";
        out += m.name;
    }
    return out;
}

struct ModeInfo {
    const char* name;
    ConditionMode mode;
    bool numeric;  // compares a float with a threshold
};
// A new mode also needs a case in Animator::ConditionsHold and a mention in the error texts of
// ReadCondition, which list the names by hand.
constexpr ModeInfo kModes[] = {
    {"if", ConditionMode::If, false},           {"ifNot", ConditionMode::IfNot, false},
    {"greater", ConditionMode::Greater, true},  {"less", ConditionMode::Less, true},
    {"equals", ConditionMode::Equals, true},    {"notEqual", ConditionMode::NotEqual, true},
};

}  // namespace

// Builds a controller from JSON, one section at a time; `entry_` names what is being read.
class ControllerReader {
public:
    // Keeps only a reference to the JSON, so the data must outlive the reader.
    ControllerReader(const json& data, const std::string& fileName) : data_(data) { c_->fileName_ = fileName; }

    // The order matters: states look up parameters, and the default state and transitions look up
    // states. The first problem throws, so a caller gets either a complete controller or none.
    std::shared_ptr<const AnimatorController> Read() {
        entry_ = "the file";
        if (!data_.is_object()) Fail("must be a JSON object with \"parameters\", \"states\" and \"transitions\"");
        AllowOnly(data_, {"parameters", "states", "defaultState", "transitions"});
        ReadParameters();
        ReadStates();
        ReadDefaultState();
        ReadTransitions();
        return c_;
    }

private:
    [[noreturn]] void Fail(const std::string& problem) const {
        // Reports whatever entry_ holds at that moment, so each step has to update it before it
        // checks anything.
        throw Error(ErrorKind::Data, Format("{0}: {1}: {2}", c_->fileName_, entry_, problem));
    }

    // Rejects unknown keys, so a misspelt optional field stops the load instead of quietly taking
    // its default.
    void AllowOnly(const json& obj, std::initializer_list<const char*> keys) const {
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            bool known = false;
            for (const char* k : keys) known = known || it.key() == k;
            if (!known) Fail(Format("unknown field \"{0}\"; remove it or fix its name", it.key()));
        }
    }

    const json& Array(const char* key, bool required) const {
        // Static because the function returns a reference, which must stay valid after the call
        // when an optional list is absent.
        static const json kEmpty = json::array();
        if (!data_.contains(key)) {
            if (required) Fail(Format("\"{0}\" is missing; add a list", key));
            return kEmpty;
        }
        const json& v = data_.at(key);
        if (!v.is_array()) Fail(Format("\"{0}\" must be a list", key));
        return v;
    }

    // For required fields: a missing key, another type and an empty text all fail.
    std::string String(const json& obj, const char* key) const {
        if (!obj.contains(key)) Fail(Format("\"{0}\" is missing", key));
        const json& v = obj.at(key);
        if (!v.is_string() || v.get_ref<const std::string&>().empty()) Fail(Format("\"{0}\" must be a non-empty text", key));
        return v.get<std::string>();
    }

    // An absent key gives the fallback. A key that is present must hold a finite number; null or
    // text is an error, not a reason to fall back.
    float Number(const json& obj, const char* key, float fallback) const {
        if (!obj.contains(key)) return fallback;
        const json& v = obj.at(key);
        if (!v.is_number() || !std::isfinite(v.get<double>())) Fail(Format("\"{0}\" must be a number", key));
        return v.get<float>();
    }

    float NonNegative(const json& obj, const char* key, float fallback) const {
        float v = Number(obj, key, fallback);
        if (v < 0) Fail(Format("\"{0}\" is {1}; it must be 0 or more", key, v));
        return v;
    }

    bool Bool(const json& obj, const char* key, bool fallback) const {
        if (!obj.contains(key)) return fallback;
        if (!obj.at(key).is_boolean()) Fail(Format("\"{0}\" must be true or false", key));
        return obj.at(key).get<bool>();
    }

    const json& Entry(const json& list, size_t i, const char* section) {
        // Set before the check so that a bad entry is named by section and index, such as
        // states[2]. Callers append the name once they have read it.
        entry_ = Format("{0}[{1}]", section, i);
        const json& e = list[i];
        if (!e.is_object()) Fail("must be an object");
        return e;
    }

    void ReadParameters() {
        const json& list = Array("parameters", false);
        for (size_t i = 0; i < list.size(); ++i) {
            const json& e = Entry(list, i, "parameters");
            AnimParameter p;
            p.name = String(e, "name");
            entry_ += Format(" '{0}'", p.name);
            AllowOnly(e, {"name", "type", "default"});
            p.id = Animator::ParamId(p.name);
            // Looked up before the new parameter is added, so it cannot match itself. Two
            // different names with the same hash must be refused too, since the animator could not
            // tell them apart.
            if (c_->FindParameter(p.id) >= 0) Fail("is declared twice (or its id collides with another's); rename one");
            std::string type = String(e, "type");
            if (type == "float") p.type = AnimParamType::Float;
            else if (type == "bool") p.type = AnimParamType::Bool;
            else if (type == "trigger") p.type = AnimParamType::Trigger;
            else Fail(Format("unknown parameter type '{0}'; use \"float\", \"bool\" or \"trigger\"", type));
            // Every type is stored as a float, with true as 1 and false as 0. A trigger's default
            // is read as a boolean, so false is accepted here and true is refused on the next
            // line.
            p.defaultValue = p.type == AnimParamType::Float ? Number(e, "default", 0) : (Bool(e, "default", false) ? 1.0f : 0.0f);
            if (p.type == AnimParamType::Trigger && p.defaultValue != 0) Fail("a trigger cannot start set; drop \"default\"");
            c_->parameters_.push_back(std::move(p));
        }
    }

    // Returns -1 when the field is absent, which the animator takes as no parameter. A name that
    // is present must belong to a declared float, because the value is used as a speed factor or a
    // cycle offset.
    int FloatParameter(const json& obj, const char* key) const {
        if (!obj.contains(key)) return -1;
        std::string name = String(obj, key);
        int index = c_->FindParameter(Animator::ParamId(name));
        if (index < 0) Fail(Format("\"{0}\" names unknown parameter '{1}'; declare it under \"parameters\"", key, name));
        if (c_->parameters_[static_cast<size_t>(index)].type != AnimParamType::Float)
            Fail(Format("\"{0}\" needs a float parameter, but '{1}' is a {2}", key, name,
                        AnimParamTypeName(c_->parameters_[static_cast<size_t>(index)].type)));
        return index;
    }

    void ReadStates() {
        const json& list = Array("states", true);
        // The animator enters the default state on its first frame, so at least one state has to
        // exist.
        if (list.empty()) Fail("\"states\" is empty; add at least one state");
        for (size_t i = 0; i < list.size(); ++i) {
            const json& e = Entry(list, i, "states");
            AnimState s;
            s.name = String(e, "name");
            entry_ += Format(" '{0}'", s.name);
            AllowOnly(e, {"name", "motion", "speed", "speedParameter", "cycleOffsetParameter", "loop", "final"});
            // StateRef tests for this word before it searches the states, so a state with that
            // name could not be used as the source of a transition.
            if (s.name == "any") Fail("\"any\" is reserved for transitions from every state; rename the state");
            if (c_->FindState(s.name) >= 0) Fail("is declared twice; rename one");
            std::string motion = String(e, "motion");
            s.motion = FindMotion(motion);
            if (!s.motion) Fail(Format("unknown motion '{0}'; known motions: {1}", motion, KnownMotionNames()));
            s.speed = Number(e, "speed", 1);
            s.speedParameter = FloatParameter(e, "speedParameter");
            s.cycleOffsetParameter = FloatParameter(e, "cycleOffsetParameter");
            s.loop = Bool(e, "loop", true);
            s.final = Bool(e, "final", false);
            c_->states_.push_back(std::move(s));
        }
        // Makes one transition list per state, empty at first. It has to follow the loop, when the
        // count is final, because ReadTransitions indexes this by state.
        c_->fromState_.resize(c_->states_.size());
    }

    void ReadDefaultState() {
        entry_ = "defaultState";
        if (!data_.contains("defaultState")) return;  // the first state
        std::string name = String(data_, "defaultState");
        c_->defaultState_ = c_->FindState(name);
        if (c_->defaultState_ < 0) Fail(Format("unknown state '{0}'; name one of \"states\"", name));
    }

    // Only the "from" field allows the any-state; a destination has to be one real state.
    int StateRef(const json& e, const char* key, bool allowAny) const {
        std::string name = String(e, key);
        if (allowAny && name == "any") return kAnyState;
        int index = c_->FindState(name);
        if (index < 0) Fail(Format("\"{0}\" names unknown state '{1}'; name one of \"states\"{2}", key, name, allowAny ? " or \"any\"" : ""));
        return index;
    }

    AnimCondition ReadCondition(const json& e) const {
        if (!e.is_object()) Fail("must be an object");
        AllowOnly(e, {"parameter", "mode", "threshold"});
        AnimCondition cond;
        std::string name = String(e, "parameter");
        cond.parameter = c_->FindParameter(Animator::ParamId(name));
        if (cond.parameter < 0) Fail(Format("unknown parameter '{0}'; declare it under \"parameters\"", name));
        AnimParamType type = c_->parameters_[static_cast<size_t>(cond.parameter)].type;
        std::string mode = String(e, "mode");
        const ModeInfo* info = nullptr;
        for (const ModeInfo& m : kModes)
            if (mode == m.name) info = &m;
        if (!info) Fail(Format("unknown mode '{0}'; use if, ifNot, greater, less, equals or notEqual", mode));
        cond.mode = info->mode;
        // Floats take the comparing modes, bools take if and ifNot, and triggers take only if. For
        // example, greater on a bool is refused because its numeric flag is true.
        bool fits = type == AnimParamType::Float ? info->numeric
                  : type == AnimParamType::Bool  ? !info->numeric
                                                 : info->mode == ConditionMode::If;
        if (!fits)
            Fail(Format("mode '{0}' does not apply to {1} parameter '{2}'; {3}", mode, AnimParamTypeName(type), name,
                        type == AnimParamType::Float  ? "use greater, less, equals or notEqual"
                        : type == AnimParamType::Bool ? "use if or ifNot"
                                                      : "a trigger only takes \"if\""));
        // A threshold must be given exactly when the mode compares numbers. Together with the next
        // check this means the fallback of 0 below is only used for if and ifNot.
        if (info->numeric && !e.contains("threshold")) Fail("\"threshold\" is missing; a float condition compares with it");
        if (!info->numeric && e.contains("threshold")) Fail(Format("\"threshold\" has no meaning for mode '{0}'; remove it", mode));
        cond.threshold = Number(e, "threshold", 0);
        return cond;
    }

    void ReadTransitions() {
        const json& list = Array("transitions", false);
        for (size_t i = 0; i < list.size(); ++i) {
            const json& e = Entry(list, i, "transitions");
            AnimTransition t;
            t.from = StateRef(e, "from", true);
            t.to = StateRef(e, "to", false);
            entry_ += Format(" ({0} -> {1})", e.at("from").get<std::string>(), e.at("to").get<std::string>());
            AllowOnly(e, {"from", "to", "conditions", "hasExitTime", "exitTime", "duration", "canTransitionToSelf"});
            // Kept so that each condition can extend it, as in transitions[2] (any -> Die)
            // conditions[0]. It is restored after the loop, so later errors name the transition
            // and not its last condition.
            std::string base = entry_;
            if (e.contains("conditions")) {
                const json& conds = e.at("conditions");
                if (!conds.is_array()) Fail("\"conditions\" must be a list");
                for (size_t k = 0; k < conds.size(); ++k) {
                    entry_ = Format("{0} conditions[{1}]", base, k);
                    t.conditions.push_back(ReadCondition(conds[k]));
                }
                entry_ = base;
            }
            // Giving an exit time switches it on without the flag. With the flag alone the time is
            // 1, one full pass of the motion; an explicit false turns it off even if a time is
            // given.
            t.hasExitTime = Bool(e, "hasExitTime", e.contains("exitTime"));
            t.exitTime = NonNegative(e, "exitTime", 1);
            // The default of 0 means a cut with no cross-fade.
            t.duration = NonNegative(e, "duration", 0);
            t.canTransitionToSelf = Bool(e, "canTransitionToSelf", false);
            // The animator reads this flag only for any-state transitions, so elsewhere it would
            // have no effect.
            if (e.contains("canTransitionToSelf") && t.from != kAnyState)
                Fail("\"canTransitionToSelf\" only applies to transitions from \"any\"; remove it");
            // The any-state test must come first, because that value is not an index into the
            // states.
            if (t.from != kAnyState && c_->states_[static_cast<size_t>(t.from)].final)
                Fail("leaves a final state, which nothing may leave; remove the transition or \"final\"");
            if (!t.hasExitTime && t.conditions.empty())
                Fail("has neither conditions nor an exit time, so it would fire every frame; add one");
            // Taken before the push, so it is the position this transition is about to get. The
            // lists store indices in file order, which becomes the order of priority when the
            // animator evaluates them.
            int index = static_cast<int>(c_->transitions_.size());
            (t.from == kAnyState ? c_->anyState_ : c_->fromState_[static_cast<size_t>(t.from)]).push_back(index);
            c_->transitions_.push_back(std::move(t));
        }
    }

    const json& data_;
    // Writable only while reading; Read hands it out as const, so animators can share one
    // controller without changing it.
    std::shared_ptr<AnimatorController> c_ = std::make_shared<AnimatorController>();
    std::string entry_;
};

std::shared_ptr<const AnimatorController> AnimatorController::FromJson(const json& data, const std::string& fileName) {
    return ControllerReader(data, fileName).Read();
}

// The path is what gets opened, while fileName is the name used in every message.
std::shared_ptr<const AnimatorController> AnimatorController::FromFile(const std::string& path, const std::string& fileName) {
    // False for a folder as well as for a missing file, so both end in the same error before any
    // reading starts.
    if (!std::filesystem::is_regular_file(path))
        throw Error(ErrorKind::Data, Format("{0}: cannot open '{1}'; check the resource folder", fileName, path));
    return FromJson(ParseJson(ReadDataFile(path, fileName), fileName), fileName);
}

}  // namespace Engine
