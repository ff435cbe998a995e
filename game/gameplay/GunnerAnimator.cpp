// The gunner's shot: one Shoot trigger per OnShoot of its turret. The subscription ends with the
// gunner (the signal skips a dead subscriber), which goes when the human turns.
#include "game/gameplay/GunnerAnimator.h"

#include "engine/core/Object.h"

namespace Orvekin::Gameplay {

void GunnerAnimator::Initialize() {
    Turret* turret = turretComponent.Get();
    if (!turret)
        throw Engine::Error(Engine::ErrorKind::Data,
                            "GunnerAnimator on '" + GetObject().Path() +
                                "': field 'turretComponent' is not set; pick the Orvekin.Gameplay.Turret the gunner mans (on its own object: \".\")");
    // Subscribed first, so a gunner whose human start-up fails still shows its shots.
    turret->OnShoot.Subscribe(this, &GunnerAnimator::PlayShoot);
    HumanAnimator::Initialize();
}

}  // namespace Orvekin::Gameplay
