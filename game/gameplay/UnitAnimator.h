// UnitAnimator: the base of the components that drive a unit's animation state machine through
// named parameters. It gives every unit a random phase, so a crowd does not move in step, and
// records each trigger it sets and each bool it changes as an `anim` event.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Ref.h"

namespace Orvekin::Gameplay {

/// Drives the unit's Animator; derived classes translate game events into its parameters.
class UnitAnimator : public Engine::Component {
public:
    /// The normalized start phase of the unit's cycles (float), drawn once per unit.
    static constexpr int CycleOffset = Engine::Animator::ParamId("CycleOffset");

    /// Passes the value on; an `anim` event when it differs from the bool's value before.
    void SetBool(int parameter, bool value);

    /// Initializes before the unit's first frame.
    void OnStart() override { Initialize(); }

    static void Describe(Engine::TypeBuilder<UnitAnimator>& t) { t.Field("animator", &UnitAnimator::animator); }

protected:
    /// Sets the cycle offset; derived animators that subscribe to something do it here too.
    virtual void Initialize();
    /// Sets the trigger, with an `anim` event.
    void SetTrigger(int trigger);
    /// Passes the value on (no event: floats change every frame for some units).
    void SetFloat(int parameter, float value);
    /// The designer's state machine; a missing-object error naming the unit when it is not set.
    Engine::Animator& Machine() const;

private:
    void SetCycleOffset();
    void EmitAnim(int parameter, bool value) const;

    Engine::Ref<Engine::Animator> animator;  ///< designer: the state machine on the unit's model
};

}  // namespace Orvekin::Gameplay
