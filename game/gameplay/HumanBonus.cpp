// Bonus visuals on carriers and the bonuses they grant when they turn.
#include "game/gameplay/HumanBonus.h"

#include "engine/core/Format.h"
#include "engine/core/Object.h"
#include "engine/events/EventLog.h"
#include "game/gameplay/Human.h"
#include "game/gameplay/PlayerAim.h"
#include "game/gameplay/UnitRecords.h"
#include "game/gameplay/UnitsRoster.h"
#include "game/settings/BonusSettings.h"

namespace Orvekin::Gameplay {

void HumanBonus::OnStart() {
    if (!hasBonus) return;
    Settings::BonusSettings::Instance()->GetBonusObject(bonusType).Instantiate(&GetObject());
    human = GetComponent<Human>();
    if (!human)
        throw Engine::Error(Engine::ErrorKind::MissingObject,
                            "HumanBonus on '" + GetObject().Path() + "' needs a Human on the same object to carry it");
    human->OnDeath.Subscribe(this, &HumanBonus::GetBonus);
}

void HumanBonus::GetBonus() {
    switch (bonusType) {
        case Enums::BonusType::AdditionalShot: GrantAdditionalShot(); break;
        case Enums::BonusType::Multiplier: GrantMultiplier(); break;
        default:
            throw Engine::Error(Engine::ErrorKind::OutOfRange,
                                Engine::Format("Bonus type {0} does not exist", static_cast<int32_t>(bonusType)));
    }
}

void HumanBonus::GrantAdditionalShot() {
    PlayerAim* aim = PlayerAim::Instance();
    if (!aim) throw Engine::Error(Engine::ErrorKind::MissingObject, "The extra-shot bonus needs a PlayerAim in the scene");
    aim->GetAdditionalCharge();
    Engine::EmitEvent("bonus", {{"type", Engine::EnumName(bonusType)}, {"id", ObjectId(GetObject())}, {"zombies_added", 0}});
}

void HumanBonus::GrantMultiplier() {
    UnitsRoster* roster = UnitsRoster::Instance();
    if (!roster) throw Engine::Error(Engine::ErrorKind::MissingObject, "The multiplier bonus needs a UnitsRoster in the scene");
    size_t before = roster->Zombies().size();
    roster->MultiplyZombies(multiplier);
    Engine::EmitEvent("bonus", {{"type", Engine::EnumName(bonusType)}, {"id", ObjectId(GetObject())},
                                {"zombies_added", roster->Zombies().size() - before}});
}

}  // namespace Orvekin::Gameplay
