// HumanSettings: movement and alertness of humans, a record inside GameSettings.
#pragma once

#include "engine/assets/TypeRegistry.h"
#include "engine/math/Vec.h"

namespace Orvekin::Settings {

/// Human tuning; read-only at run time. Fields a designer leaves alone are zero.
class HumanSettings {
public:
    ORVEKIN_RECORD;
    float WanderingRange() const { return wanderingRange; }
    float WanderingSpeed() const { return wanderingSpeed; }
    Engine::Vec2 WanderingCooldown() const { return wanderingCooldown; }
    float ZombieDetectRange() const { return zombieDetectRange; }
    float FleeSpeed() const { return fleeSpeed; }
    float MaxRotateSpeed() const { return maxRotateSpeed; }
    float Acceleration() const { return acceleration; }

    static void Describe(Engine::TypeBuilder<HumanSettings>& t) {
        t.Field("wanderingRange", &HumanSettings::wanderingRange)
            .Field("wanderingSpeed", &HumanSettings::wanderingSpeed)
            .Field("wanderingCooldown", &HumanSettings::wanderingCooldown)
            .Field("zombieDetectRange", &HumanSettings::zombieDetectRange)
            .Field("fleeSpeed", &HumanSettings::fleeSpeed)
            .Field("maxRotateSpeed", &HumanSettings::maxRotateSpeed)
            .Field("acceleration", &HumanSettings::acceleration);
    }

private:
    float wanderingRange = 0;
    float wanderingSpeed = 0;
    Engine::Vec2 wanderingCooldown;
    float zombieDetectRange = 0;
    float fleeSpeed = 0;
    float maxRotateSpeed = 0;
    float acceleration = 0;
};

}  // namespace Orvekin::Settings
