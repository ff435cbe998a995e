// Animator: plays an AnimatorController on one unit. Holds the parameter values, the playing state
// and any cross-fade, advances on the scaled frame time and produces this frame's HumanoidPose.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/HumanoidPose.h"
#include "engine/core/Component.h"

namespace Engine {

/// Plays a state machine. Parameters set in any update of a frame take effect in that frame:
/// the animator advances in OnPostUpdate.
class Animator : public Component {
public:
    /// The id of a parameter name: FNV-1a 32-bit over the name's bytes (offset basis 2166136261,
    /// prime 16777619), read as a signed int. Stable across runs and platforms; usable in constants.
    static constexpr int ParamId(std::string_view name) {
        uint32_t h = 2166136261u;
        for (char c : name) {
            h ^= static_cast<uint8_t>(c);
            h *= 16777619u;
        }
        return static_cast<int>(h);
    }

    /// The state machine; set by the asset layer from a data file, or in code. Changing it restarts.
    std::shared_ptr<const AnimatorController> controller;
    /// Playback rate of the whole animator (state times and cross-fades).
    float speed = 1;

    void SetFloat(int id, float value);
    void SetFloat(std::string_view name, float value);
    void SetBool(int id, bool value);
    void SetBool(std::string_view name, bool value);
    /// Sets a trigger; it stays set until a transition consumes it or ResetTrigger clears it.
    void SetTrigger(int id);
    void SetTrigger(std::string_view name);
    void ResetTrigger(int id);
    void ResetTrigger(std::string_view name);
    float GetFloat(int id);
    float GetFloat(std::string_view name);
    bool GetBool(int id);
    bool GetBool(std::string_view name);

    /// Name of the playing state (the destination while cross-fading); empty before the first frame.
    std::string_view CurrentStateName() const;
    /// Time in the playing state in passes of its motion; its integer part counts completed loops.
    float NormalizedTime() const { return time_.normalized; }
    /// True while cross-fading into the playing state.
    bool IsInTransition() const { return fading_; }
    /// Weight of the playing state in the pose: rises from 0 to 1 over a cross-fade, 1 otherwise.
    float TransitionWeight() const;
    /// The blended pose of this frame (the rest pose before the first frame).
    const HumanoidPose& Pose() const { return pose_; }

    /// Advances by `dt` seconds of scaled time: state times, transitions, then the pose.
    void Advance(float dt);
    void OnPostUpdate(float dt) override { Advance(dt); }

private:
    struct StateTime {
        int state = -1;
        float normalized = 0;
        float previous = 0;  // normalized time before this frame's advance, for exit times
    };

    bool Bind();
    int Slot(int id, std::string_view name, AnimParamType wanted, const char* action, bool acceptTrigger = false);
    void WarnOnce(int id, const std::string& text);
    void SetValue(int id, std::string_view name, AnimParamType type, float value, const char* action);
    float GetValue(int id, std::string_view name, AnimParamType type, const char* action);

    void Enter(int state);
    void AdvanceTime(StateTime& t, float dt) const;
    bool ExitTimeReached(const AnimTransition& tr) const;
    bool ConditionsHold(const AnimTransition& tr) const;
    void ConsumeTriggers(const AnimTransition& tr);
    void EvaluateTransitions();
    void Fire(const AnimTransition& tr);
    HumanoidPose Sample(const StateTime& t) const;
    HumanoidPose Blended() const;

    std::shared_ptr<const AnimatorController> bound_;
    std::vector<float> values_;
    std::vector<int> warned_;
    StateTime time_;
    // Cross-fade source: a state still playing, or a frozen pose when a fade was interrupted.
    StateTime from_;
    bool fromFrozen_ = false;
    HumanoidPose frozen_;
    bool fading_ = false;
    float fadeElapsed_ = 0, fadeDuration_ = 0;
    HumanoidPose pose_;
};

}  // namespace Engine
