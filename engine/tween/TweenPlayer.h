// TweenPlayer: plays a designer's tweens from data — steps that move, turn, scale, fade, tint or
// fill its object or a child, one after another ("sequence") or together ("parallel"), groups
// nested in groups — when it is enabled or when Play() is called; at the end it may deactivate
// or destroy its object. Disabling or destroying it stops its tweens where they are. The data
// format and the timing rules are in docs/tween.md.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "engine/tween/Curve.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenBinding.h"

namespace Engine {

template <class T>
class TypeBuilder;

/// Plays tween steps read from data.
class TweenPlayer : public Component {
public:
    /// What happens to the player's object once every step has finished.
    enum class EndAction : uint8_t { None, Deactivate, Destroy };

    /// One step, as read from data with its place on the timeline worked out.
    struct Step {
        std::string label;   ///< where the step sits in the data ("sequence[1].parallel[0]"), for messages
        std::string target;  ///< child path from the player's object; empty for the object itself
        TweenProperty property = TweenProperty::Position;
        bool hasFrom = false;
        std::array<float, 4> from{};  ///< start value (TweenPropertySize floats) when hasFrom
        std::array<float, 4> to{};
        float start = 0;  ///< seconds from Play to the step's slot; its own delay comes on top
        float delay = 0;
        float duration = 0;
        std::optional<Ease> ease;  ///< unset: the tween service's default
        Curve curve;               ///< used instead of the easing when not empty
        int loops = 1;             ///< -1 repeats until the player stops
        LoopType loopType = LoopType::Restart;
        std::optional<bool> realTime;  ///< unset: the player's clock

        /// Seconds from Play to the step's end (infinite for an endless loop).
        float End() const;
    };

    bool playOnEnable = true;  ///< plays each time the component becomes enabled on an active object
    bool realTime = false;     ///< the clock of steps that do not name their own: real time ignores the time scale
    EndAction atEnd = EndAction::None;

    /// Raised once the last step has finished, after the end action.
    Signal<> finished;

    /// Plays every step from the start, stopping a play still running first. The first step on
    /// each target and property that gives a start value shows it at once. Throws an argument
    /// error while the player is disabled or its object inactive, and a missing-object error
    /// naming the step when a target or the component a property needs is gone.
    void Play();
    /// Stops the steps where they are (`complete`: jumps them to their ends and finishes, with
    /// the end action). Nothing when not playing.
    void Stop(bool complete = false);
    /// True from Play until the last step ends or the player stops.
    bool IsPlaying() const { return playing_; }
    /// Seconds from Play to the end of the last step (infinite when a step loops endlessly).
    float Duration() const;
    /// The steps in the order they start.
    const std::vector<Step>& Steps() const { return steps_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// Data fields: playOnEnable, realTime, atEnd, and the steps as "sequence" or "parallel".
    static void Describe(TypeBuilder<TweenPlayer>& type);

private:
    Tween StartStep(const Step& step, Component& carrier, const TweenBinding& binding);
    void StepDone(uint32_t serial);
    void Finish();

    std::vector<Step> steps_;
    std::vector<Tween> running_;
    size_t remaining_ = 0;  ///< steps of the current play that have not ended
    uint32_t serial_ = 0;   ///< counts plays, so a step of an earlier play never counts for this one
    bool playing_ = false;
};

}  // namespace Engine
