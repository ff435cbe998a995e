// HumanAnimator: shows a human idle, walking or running from the squared speed of its agent
// (HumanBehaviour), with the Walk and Run bools of its state machine, every frame.
#pragma once

#include "game/gameplay/HumanBehaviour.h"
#include "game/gameplay/UnitAnimator.h"

namespace Orvekin::Gameplay {

/// The human's animation driver: idle, walk or run.
class HumanAnimator : public UnitAnimator {
public:
    static constexpr int Walk = Engine::Animator::ParamId("Walk");  ///< bool
    static constexpr int Run = Engine::Animator::ParamId("Run");    ///< bool

    /// The squared speed (m²/s²) at or above which the human runs.
    float SpeedToRun() const { return speedToRun; }
    /// The squared speed at or above which the human walks, when it does not run.
    float SpeedToWalk() const { return speedToWalk; }

    /// Takes the HumanBehaviour on its own object.
    void OnCreate() override;
    /// Run, then Walk, from this frame's squared speed; at most one of them is true.
    void OnUpdate(float dt) override;

    /// Both thresholds are squared speeds from 0 to 1,000,000 (a data error naming the field outside).
    static void Describe(Engine::TypeBuilder<HumanAnimator>& t) {
        t.Base<UnitAnimator>()
            .Field("speedToRun", &HumanAnimator::speedToRun, Engine::FieldRange{0, 1e6})
            .Field("speedToWalk", &HumanAnimator::speedToWalk, Engine::FieldRange{0, 1e6});
    }

protected:
    /// The cycle offset; a missing-object error naming the unit when it has no HumanBehaviour.
    void Initialize() override;

private:
    float speedToRun = 0;   ///< designer
    float speedToWalk = 0;  ///< designer
    Engine::Ref<HumanBehaviour> humanBehaviour;
};

}  // namespace Orvekin::Gameplay
