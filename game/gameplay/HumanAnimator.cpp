// Walk and Run from the agent's squared speed. Both bools are written every frame; the base
// records only the changes.
#include "game/gameplay/HumanAnimator.h"

#include "engine/core/Object.h"

namespace Orvekin::Gameplay {

void HumanAnimator::OnCreate() { humanBehaviour = GetComponent<HumanBehaviour>(); }

void HumanAnimator::Initialize() {
    UnitAnimator::Initialize();
    if (!humanBehaviour)
        throw Engine::Error(Engine::ErrorKind::MissingObject,
                            "HumanAnimator on '" + GetObject().Path() + "' needs an Orvekin.Gameplay.HumanBehaviour on its own object: it reads the agent's speed there");
}

void HumanAnimator::OnUpdate(float) {
    const HumanBehaviour* behaviour = humanBehaviour.Get();
    if (!behaviour) return;  // reported once, before the first frame
    const float s = behaviour->AgentVelocitySqrMagnitude();
    if (s >= speedToRun) {
        SetBool(Run, true);
        SetBool(Walk, false);
    } else {
        SetBool(Run, false);
        SetBool(Walk, s >= speedToWalk);
    }
}

}  // namespace Orvekin::Gameplay
