// Zombie creation: agent, tuning and roster registration.
#include "game/gameplay/Zombie.h"

#include "engine/core/Object.h"
#include "game/gameplay/UnitsRoster.h"
#include "game/settings/GameSettings.h"

namespace Orvekin::Gameplay {

void Zombie::OnCreate() {
    agent = GetComponent<Engine::NavAgent>();
    if (!agent)
        throw Engine::Error(Engine::ErrorKind::MissingObject,
                            "Zombie on '" + GetObject().Path() + "' needs an Engine.NavAgent on its own object to walk");
    zombieSettings = &Settings::GameSettings::Instance()->ZombieSettings();
    UnitsRoster* roster = UnitsRoster::Instance();
    if (!roster) throw Engine::Error(Engine::ErrorKind::MissingObject, "Zombie on '" + GetObject().Path() + "' needs a UnitsRoster in the scene");
    roster->AddZombie(*this);
}

bool Zombie::HasValidPath() const { return agent && agent->HasPath() && agent->PathStatus() == Engine::NavPathStatus::Complete; }

}  // namespace Orvekin::Gameplay
