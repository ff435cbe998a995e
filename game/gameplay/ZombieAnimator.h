// ZombieAnimator: plays a zombie's run at a rate matched to its speed, and its running, confused,
// dance and death animations when the zombie asks.
#pragma once

#include "game/gameplay/UnitAnimator.h"

namespace Orvekin::Gameplay {

/// The zombie's animation driver.
class ZombieAnimator : public UnitAnimator {
public:
    /// Multiplies the run's rate (float).
    static constexpr int SpeedMultiplier = Engine::Animator::ParamId("SpeedMultiplier");
    static constexpr int Dance = Engine::Animator::ParamId("Dance");        ///< trigger
    static constexpr int Confused = Engine::Animator::ParamId("Confused");  ///< trigger
    static constexpr int Running = Engine::Animator::ParamId("Running");    ///< trigger
    static constexpr int Die = Engine::Animator::ParamId("Die");            ///< trigger

    /// The run's rate becomes `speed` ÷ speedForRunAnim; a data error naming the unit when
    /// speedForRunAnim is not above 0.
    void SetSpeedMultiplier(float speed);
    void PlayRunning() { SetTrigger(Running); }
    void PlayConfused() { SetTrigger(Confused); }
    void PlayVictory() { SetTrigger(Dance); }
    void PlayDeath() { SetTrigger(Die); }

    /// The agent speed at which the run animation plays at its authored rate.
    float SpeedForRunAnim() const { return speedForRunAnim; }

    static void Describe(Engine::TypeBuilder<ZombieAnimator>& t);

private:
    float speedForRunAnim = 0;  ///< designer: metres per second, above 0
};

}  // namespace Orvekin::Gameplay
