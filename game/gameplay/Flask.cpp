// The flask's fall, tumbling and burst. The burst keeps its order: the charge of a miss comes back
// before the flask leaves the flasks in the air (whose last one asks for the loss check), and the
// caught humans have turned, and their zombies registered, by then too.
#include "game/gameplay/Flask.h"

#include <vector>

#include "engine/assets/LoadContext.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/events/EventLog.h"
#include "engine/physics/Physics.h"
#include "engine/services/Haptics.h"
#include "game/gameplay/Human.h"
#include "game/gameplay/PlayerAim.h"
#include "game/gameplay/UnitRecords.h"
#include "game/settings/GameSettings.h"
#include "game/system/SoundSystem.h"
#include "game/ui/PopUpTexts.h"

namespace Orvekin::Gameplay {

namespace {

constexpr double kLeftoverSeconds = 3;  // the trail and the burst effect outlive the flask this long
constexpr float kBurstEffectHeight = 0.1f;
constexpr float kBurstEffectScale = 0.3f;  // × the infection radius: a circle of radius 1 / 0.3 covers it

/// The humans a burst at `center` turns, in the query's order: not immune to flasks.
std::vector<Human*> CaughtHumans(Engine::Vec3 center, float radius, Engine::LayerBits humans) {
    std::vector<Human*> caught;
    for (Engine::Collider* collider : Engine::Physics::SphereOverlap(center, radius, humans)) {
        Human* human = collider->GetComponent<Human>();
        if (human && !human->ImmuneToFlask()) caught.push_back(human);
    }
    return caught;
}

}  // namespace

void Flask::RequireTemplateFields(const std::string& templateFile) const {
    if (!fx)
        Engine::DataPlace{templateFile, GetObject().Path(), std::string(TypeName()), "fx"}.Fail(
            "not set; the burst needs its effect: set it to the flask's inactive burst child, e.g. \"Burst\"");
}

void Flask::OnCreate() {
    PlayerAim* aim = PlayerAim::Instance();
    if (!aim) throw Engine::Error(Engine::ErrorKind::MissingObject, "Flask '" + GetObject().Path() + "' needs a PlayerAim in the scene");
    aim->AddProjectile(*this);
    Engine::EmitEvent("flask", {{"event", "spawn"}, {"id", ObjectId(GetObject())}, {"position", EventPosition(GetTransform().Position())}});
}

void Flask::OnStart() { rotateDirection = Engine::Random::OnUnitSphere(); }

void Flask::OnUpdate(float dt) { GetTransform().Rotate(rotateDirection * (rotateSpeed * dt)); }

void Flask::FallToPosition(Engine::Vec3 position) {
    fall.Kill();
    fall = Engine::Tween::MoveY(GetTransform(), position.y, fallDuration).OnComplete([this] { Explode(); });
    if (!fallEase.Empty()) fall.SetEase(fallEase);
}

void Flask::Explode() {
    if (exploded) return;  // a flask bursts once
    exploded = true;
    fall.Kill();  // a burst called directly ends the fall too
    Engine::App& app = *Engine::App::Current();
    if (Engine::Object* t = trail.Get()) {
        t->SetParent(nullptr, true);
        app.Destroy(*t, kLeftoverSeconds);
    }
    const Settings::GameSettings& settings = *Settings::GameSettings::Instance();
    const float radius = settings.InfectionRadius();
    const Engine::Vec3 center = GetTransform().Position();
    const std::vector<Human*> caught = CaughtHumans(center, radius, settings.HumansLayer());
    const bool miss = caught.empty();
    Engine::EmitEvent("flask", {{"event", "burst"}, {"id", ObjectId(GetObject())}, {"position", EventPosition(center)},
                                {"caught", caught.size()}, {"miss", miss}});
    System::SoundSystem::PlayFeedback(Enums::SoundType::Burst);
    PlayerAim* aim = PlayerAim::Instance();
    UI::PopUpTexts* popUps = UI::PopUpTexts::Instance();
    if (miss) {
        if (popUps) popUps->ShowMiss(center);
        if (aim) aim->GetAdditionalCharge();
        app.GetService<Engine::Haptics>().Play(Engine::HapticPattern::Failure);
    } else {
        // Turning the last human wins the round inside this loop; the rest still turn, and a
        // perfect throw still shows after the win.
        for (Human* human : caught) human->TurnToZombie();
        if (popUps && static_cast<int>(caught.size()) >= settings.HumansCountForPerfectText()) popUps->ShowPerfect(center);
    }
    PlaceBurstEffect(radius);
    Engine::Log::Info("Play ProjectileImpact");
    if (aim) aim->RemoveProjectile(*this);
    app.Destroy(GetObject());
}

void Flask::PlaceBurstEffect(float radius) {
    Engine::Transform* effect = fx.Get();
    if (!effect) return;  // the scene's template check reports a flask without one
    Engine::Object& object = effect->GetObject();
    effect->SetLocalScale(Engine::Vec3{1, 1, 1} * (kBurstEffectScale * radius));
    object.SetActive(true);
    object.SetParent(nullptr, true);
    // On the ground whatever its height, and level with it: the flask tumbles, its ring must not.
    const Engine::Vec3 at = effect->Position();
    effect->SetPositionAndRotation({at.x, kBurstEffectHeight, at.z}, Engine::Quat::Identity());
    Engine::App::Current()->Destroy(object, kLeftoverSeconds);
}

}  // namespace Orvekin::Gameplay
