// GunnerAnimator: the animation driver of a human who mans a turret. It walks and runs as every
// human does and plays a shot (the Shoot trigger) each time that turret fires.
#pragma once

#include "game/gameplay/HumanAnimator.h"
#include "game/gameplay/Turret.h"

namespace Orvekin::Gameplay {

/// A human animator that also plays the turret's shots.
class GunnerAnimator : public HumanAnimator {
public:
    static constexpr int Shoot = Engine::Animator::ParamId("Shoot");  ///< trigger

    /// The turret whose shots the gunner plays.
    Turret* TurretComponent() const { return turretComponent.Get(); }

    static void Describe(Engine::TypeBuilder<GunnerAnimator>& t) {
        t.Base<HumanAnimator>().Field("turretComponent", &GunnerAnimator::turretComponent);
    }

protected:
    /// Listens to the turret's shots, then the human animator's start-up. An unset
    /// turretComponent is a data error naming the gunner and the field.
    void Initialize() override;

private:
    void PlayShoot() { SetTrigger(Shoot); }

    Engine::Ref<Turret> turretComponent;  ///< designer
};

}  // namespace Orvekin::Gameplay
