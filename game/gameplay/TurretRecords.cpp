// The turrets' fields of world snapshots.
#include "game/gameplay/TurretRecords.h"

#include <cmath>

#include "engine/core/Object.h"
#include "game/gameplay/Turret.h"
#include "game/gameplay/UnitRecords.h"

namespace Orvekin::Gameplay {

nlohmann::json TurretSnapshots(const Engine::Scene& scene) {
    nlohmann::json list = nlohmann::json::array();
    for (const Engine::Object* root : scene.Roots())
        for (const Turret* turret : root->GetComponentsInChildren<Turret>(true)) {
            const Zombie* target = turret->Target();
            // A turret that never fires again (a rate of 0) has no finite cooldown to show.
            const float cooldown = turret->Cooldown();
            list.push_back({{"name", turret->GetObject().Path()},
                            {"position", EventPosition(turret->GetTransform().Position())},
                            {"target", target ? nlohmann::json(ObjectId(target->GetObject())) : nlohmann::json()},
                            {"cooldown", std::isfinite(cooldown) ? nlohmann::json(std::round(cooldown * 1000.0) / 1000.0) : nlohmann::json()},
                            {"broken", turret->IsBroken()}});
        }
    return list;
}

}  // namespace Orvekin::Gameplay
