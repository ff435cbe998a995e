// AnimatorController: an animation state machine read from JSON (parameters, states that play
// procedural motions, transitions with conditions, exit times and cross-fades). Immutable after
// loading and shared by every Animator that uses it; the per-unit state lives in Animator.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace Engine {

struct Motion;

/// Kind of an animator parameter.
enum class AnimParamType { Float, Bool, Trigger };

/// The data-file name of a parameter type: "float", "bool" or "trigger".
const char* AnimParamTypeName(AnimParamType type);

/// How a condition compares its parameter.
enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

/// A declared parameter.
struct AnimParameter {
    std::string name;
    int id = 0;  ///< Animator::ParamId(name)
    AnimParamType type = AnimParamType::Float;
    float defaultValue = 0;  ///< bools and triggers: 0 or 1
};

/// A state that plays one motion.
struct AnimState {
    std::string name;
    const Motion* motion = nullptr;
    float speed = 1;
    int speedParameter = -1;        ///< index of a float parameter multiplying speed, or −1
    int cycleOffsetParameter = -1;  ///< index of a float parameter giving the start phase, or −1
    bool loop = true;
    /// Nothing leaves a final state, not even transitions from "any" (a dead unit stays dead).
    bool final = false;
};

/// One condition of a transition; every condition must hold.
struct AnimCondition {
    int parameter = -1;  ///< index into Parameters()
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

/// Source index of transitions that leave from whatever state is playing.
inline constexpr int kAnyState = -1;

/// A transition between states.
struct AnimTransition {
    int from = kAnyState;  ///< state index or kAnyState
    int to = 0;
    std::vector<AnimCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;  ///< normalized time of the source state
    float duration = 0;  ///< cross-fade seconds
    bool canTransitionToSelf = false;
};

/// A loaded state machine.
class AnimatorController {
public:
    /// Reads a controller; a malformed one throws Engine::Error (Data) naming `fileName` and the entry.
    static std::shared_ptr<const AnimatorController> FromJson(const nlohmann::json& data, const std::string& fileName);
    /// Reads and parses a file; `fileName` (the resource-relative name) is used in messages.
    static std::shared_ptr<const AnimatorController> FromFile(const std::string& path, const std::string& fileName);

    /// The name messages use for this controller ("animators/Zombie.json").
    const std::string& FileName() const { return fileName_; }
    const std::vector<AnimParameter>& Parameters() const { return parameters_; }
    const std::vector<AnimState>& States() const { return states_; }
    const std::vector<AnimTransition>& Transitions() const { return transitions_; }
    int DefaultState() const { return defaultState_; }

    /// Index of the parameter with this id, or −1.
    int FindParameter(int id) const;
    /// Index of the state with this name, or −1.
    int FindState(std::string_view name) const;
    /// Indices of any-state transitions, in file order.
    const std::vector<int>& AnyStateTransitions() const { return anyState_; }
    /// Indices of the transitions leaving `state`, in file order.
    const std::vector<int>& TransitionsFrom(int state) const { return fromState_[static_cast<size_t>(state)]; }

private:
    friend class ControllerReader;
    std::string fileName_;
    std::vector<AnimParameter> parameters_;
    std::vector<AnimState> states_;
    std::vector<AnimTransition> transitions_;
    std::vector<int> anyState_;
    std::vector<std::vector<int>> fromState_;
    int defaultState_ = 0;
};

}  // namespace Engine
