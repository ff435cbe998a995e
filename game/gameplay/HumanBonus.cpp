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
#include "game/settings/GameSettings.h"
#include "game/ui/PopUpIcon.h"
#include "game/ui/UIProvider.h"
#include "game/utilities/CustomExtensions.h"

namespace Orvekin::Gameplay {

// A carrier without the bonus flag leaves before anything is created or looked up, so it needs no
// Human and GetBonus is never subscribed. Otherwise the visual goes under this object, and the
// Human's OnDeath becomes the trigger that later picks one of the two grants by bonusType.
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
        // Reached when bonusType, a described field, holds a number outside the two cases; the
        // cast puts that raw number in the message.
        default:
            throw Engine::Error(Engine::ErrorKind::OutOfRange,
                                Engine::Format("Bonus type {0} does not exist", static_cast<int32_t>(bonusType)));
    }
}

void HumanBonus::GrantAdditionalShot() {
    PlayerAim* aim = PlayerAim::Instance();
    if (!aim) throw Engine::Error(Engine::ErrorKind::MissingObject, "The extra-shot bonus needs a PlayerAim in the scene");
    aim->GetAdditionalCharge();  // the charge is there at once; the flying flask only follows
    Engine::EmitEvent("bonus", {{"type", Engine::EnumName(bonusType)}, {"id", ObjectId(GetObject())}, {"zombies_added", 0}});
    // The flask is only decoration: with no template set, the charge and the event above still
    // stand and no UIProvider is needed.
    const auto& fly = Settings::GameSettings::Instance()->FlaskFlyPrefab();
    if (!fly) return;
    UI::UIProvider* provider = UI::UIProvider::Instance();
    if (!provider) throw Engine::Error(Engine::ErrorKind::MissingObject, "The flying flask needs a UIProvider in the scene");
    Engine::RectTransform& target = provider->FlaskIcon();
    // Created under the target icon's own parent, so the two are siblings in the canvas hierarchy.
    UI::IconFly& icon = fly.Instantiate(target.GetObject().Parent());
    // The flight starts 3 units above the carrier: one at (2, 0, 5) gives the world point (2, 3,
    // 5), which is then converted for the main canvas.
    const Engine::Vec3 start = Utilities::CustomExtensions::WorldToCanvasPosition(
        provider->MainCanvas(), GetTransform().Position() + Engine::Vec3{0, 3, 0});
    Engine::RectOf(icon.GetObject()).SetAnchoredPosition({start.x, start.y});
    icon.FlyToTarget(target);
}

void HumanBonus::GrantMultiplier() {
    UnitsRoster* roster = UnitsRoster::Instance();
    if (!roster) throw Engine::Error(Engine::ErrorKind::MissingObject, "The multiplier bonus needs a UnitsRoster in the scene");
    // Counted before the multiplication so the event can report the growth alone: a roster going
    // from 3 to 6 zombies reports 3.
    size_t before = roster->Zombies().size();
    roster->MultiplyZombies(multiplier);
    Engine::EmitEvent("bonus", {{"type", Engine::EnumName(bonusType)}, {"id", ObjectId(GetObject())},
                                {"zombies_added", roster->Zombies().size() - before}});
    // The icon is optional too; without it the zombies are still multiplied and the event sent.
    const auto& icon = Settings::GameSettings::Instance()->MultiplierIcon();
    if (icon) UI::PopUpIcon(icon, GetTransform().Position());
}

}  // namespace Orvekin::Gameplay
