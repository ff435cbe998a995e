// HumanSettings: movement and alertness of humans, a record inside GameSettings.
#pragma once

#include "engine/assets/DataRanges.h"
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

    /// Values outside what an agent can take (speeds up to 1000 m/s, turns up to 100,000 °/s,
    /// accelerations up to 10,000 m/s², pauses up to an hour, the shortest pause first) are data
    /// errors naming the field.
    static void Describe(Engine::TypeBuilder<HumanSettings>& t) {
        t.Field("wanderingRange", &HumanSettings::wanderingRange, Engine::kCoordinateRange)
            .Field("wanderingSpeed", &HumanSettings::wanderingSpeed, Engine::FieldRange{0, 1000})
            .Reader("wanderingCooldown", ReadCooldown)
            .Field("zombieDetectRange", &HumanSettings::zombieDetectRange, Engine::kSizeRange)
            .Field("fleeSpeed", &HumanSettings::fleeSpeed, Engine::FieldRange{0, 1000})
            .Field("maxRotateSpeed", &HumanSettings::maxRotateSpeed, Engine::FieldRange{0, 100000})
            .Field("acceleration", &HumanSettings::acceleration, Engine::FieldRange{0, 10000});
    }

private:
    static void ReadCooldown(HumanSettings& settings, const nlohmann::json& j, Engine::LoadContext& ctx);

    float wanderingRange = 0;
    float wanderingSpeed = 0;
    Engine::Vec2 wanderingCooldown;
    float zombieDetectRange = 0;
    float fleeSpeed = 0;
    float maxRotateSpeed = 0;
    float acceleration = 0;
};

}  // namespace Orvekin::Settings
