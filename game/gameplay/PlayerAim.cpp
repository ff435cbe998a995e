// The charge book: charges from the level's catalogue entry, flasks in the air, loss checks.
#include "game/gameplay/PlayerAim.h"

#include <algorithm>
#include <limits>

#include "engine/events/EventLog.h"
#include "game/gameplay/Flask.h"
#include "game/gameplay/GameState.h"
#include "game/settings/LevelsSettings.h"

namespace Orvekin::Gameplay {

void PlayerAim::OnStart() { SetCharges(Settings::LevelsSettings::Instance()->GetCurrentLevelConfig().Charges()); }

bool PlayerAim::NoChargesAndProjectiles() const { return charges == 0 && ProjectilesInAir() == 0; }

int PlayerAim::ProjectilesInAir() const {
    // A flask whose object is gone is no longer in the air.
    return static_cast<int>(std::count_if(activeProjectiles.begin(), activeProjectiles.end(), [](const Engine::Ref<Flask>& f) { return f; }));
}

void PlayerAim::AddProjectile(Flask& flask) { activeProjectiles.emplace_back(&flask); }

void PlayerAim::RemoveProjectile(Flask& flask) {
    auto it = std::find(activeProjectiles.begin(), activeProjectiles.end(), Engine::Ref<Flask>(&flask));
    if (it != activeProjectiles.end()) activeProjectiles.erase(it);
    std::erase_if(activeProjectiles, [](const Engine::Ref<Flask>& f) { return !f; });
    if (!activeProjectiles.empty()) return;
    GameState* state = GameState::Instance();
    if (!state) throw Engine::Error(Engine::ErrorKind::MissingObject, "The last flask's burst needs a GameState in the scene for the loss check");
    state->CheckForLose();
}

void PlayerAim::GetAdditionalCharge() {
    if (charges == std::numeric_limits<int>::max()) return;  // the count can not grow further
    SetCharges(charges + 1);
}

void PlayerAim::SetCharges(int value) {
    charges = value;
    Engine::EmitEvent("charges", {{"count", value}});
    OnChargesChange.Raise(value);
}

}  // namespace Orvekin::Gameplay
