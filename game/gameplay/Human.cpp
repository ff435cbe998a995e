// Turning a human into a zombie, in the order the round relies on: the new zombie is registered
// before the human leaves the roster, and OnDeath comes last.
#include "game/gameplay/Human.h"

#include "engine/core/App.h"
#include "engine/services/Haptics.h"
#include "game/gameplay/Turret.h"
#include "game/gameplay/UnitRecords.h"
#include "game/gameplay/UnitsRoster.h"
#include "game/settings/GameSettings.h"
#include "game/system/SoundSystem.h"
#include "game/ui/PopUpIcon.h"

namespace Orvekin::Gameplay {

namespace {

UnitsRoster& Roster(const Engine::Object& human) {
    UnitsRoster* roster = UnitsRoster::Instance();
    if (!roster) throw Engine::Error(Engine::ErrorKind::MissingObject, "Human '" + human.Path() + "' needs a UnitsRoster in the scene");
    return *roster;
}

}  // namespace

void Human::OnCreate() {
    selfCollider = GetComponent<Engine::CapsuleCollider>();
    highlight = GetComponent<HumanHighlight>();
}

void Human::OnStart() { Roster(GetObject()).AddHuman(*this); }

void Human::TurnToZombie() {
    if (isDead) return;
    isDead = true;
    EmitUnitEvent("turn", *this);
    if (selfCollider) selfCollider->SetEnabled(false);
    Engine::Object& self = GetObject();
    Engine::Transform& transform = self.GetTransform();
    const Engine::Vec3 position = transform.Position();
    Engine::Object* parent = self.Parent();
    const Settings::GameSettings& settings = *Settings::GameSettings::Instance();

    const Engine::TemplateRef<Zombie>& zombie = zombiePrefab ? zombiePrefab : settings.ZombiePrefab();
    zombie.Instantiate(position, transform.Rotation(), parent);
    UI::PopUpIcon(settings.InfectionIcon(), position);
    if (infectVFXPrefab) infectVFXPrefab.Instantiate(position, Engine::Quat::Identity(), parent);
    if (GetComponent<Turret>() && settings.SkullIcon()) UI::PopUpIcon(settings.SkullIcon(), position);  // a gunner fell

    System::SoundSystem::PlayFeedback(Enums::SoundType::Turn);  // before the win it may bring
    Roster(self).RemoveHuman(*this);  // the last human's turn wins the round in here
    Engine::App::Current()->GetService<Engine::Haptics>().Play(Engine::HapticPattern::MediumImpact);
    Engine::Destroy(self);  // at the frame's end: OnDeath's subscribers can still read the position
    OnDeath.Raise();
}

}  // namespace Orvekin::Gameplay
