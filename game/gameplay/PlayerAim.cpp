// The input step and the charge book: presses, holds and releases of the primary pointer while the
// round is in progress; charges from the level's catalogue entry, flasks in the air, loss checks.
#include "game/gameplay/PlayerAim.h"

#include <algorithm>
#include <limits>

#include "engine/assets/LoadContext.h"
#include "engine/core/App.h"
#include "engine/core/Scene.h"
#include "engine/events/EventLog.h"
#include "engine/input/Pointer.h"
#include "engine/physics/Physics.h"
#include "game/gameplay/Flask.h"
#include "game/gameplay/GameState.h"
#include "game/gameplay/ObstaclesButton.h"
#include "game/gameplay/UnitRecords.h"
#include "game/settings/GameSettings.h"
#include "game/settings/LevelsSettings.h"
#include "game/utilities/UIElementChecker.h"

namespace Orvekin::Gameplay {

namespace {

using Enums::RoundState;

Engine::Vec3 PushFor(const Engine::Camera& camera, float aimOffset) {
    const Engine::Transform& t = camera.GetTransform();
    const Engine::Vec3 sum = t.Forward() + t.Up();  // not normalised: the offset is a length along it
    return {sum.x * aimOffset, 0, sum.z * aimOffset};
}

void EmitAim(const char* event, Engine::Vec3 position) {
    Engine::EmitEvent("aim", {{"event", event}, {"position", EventPosition(position)}});
}

}  // namespace

void PlayerAim::OnCreate() {
    if (!RegisterSingleton()) return;  // a duplicate: its object is gone
    if (!aimPrefab) {
        const Engine::Scene* scene = GetObject().GetScene();
        Engine::DataPlace{"scenes/" + (scene ? scene->Name() : std::string("?")) + ".json", GetObject().Path(), std::string(TypeName()), "aimPrefab"}
            .Fail("not set; the player can not aim without a marker: set it to a marker template such as \"templates/aim/AimMarker\"");
    }
    Engine::TemplateRef<Flask> flaskPrefab;
    aimPrefab.Inspect([&](AimObject& marker) {
        marker.CheckTemplate(aimPrefab.asset->Path() + ".json");
        flaskPrefab = marker.FlaskPrefab();
    });
    flaskPrefab.Inspect([&](Flask& flask) { flask.RequireTemplateFields(flaskPrefab.asset->Path() + ".json"); });
}

void PlayerAim::OnStart() {
    mainCamera = Engine::Camera::FindMain();
    SetCharges(Settings::LevelsSettings::Instance()->GetCurrentLevelConfig().Charges());
    if (GameState* state = GameState::Instance()) state->OnRoundComplete.Subscribe(this, &PlayerAim::HideAimOnWin);
}

void PlayerAim::OnUpdate(float) {
    GameState* state = GameState::Instance();
    if (!state || state->State() != RoundState::InProgress) return;
    const Engine::Pointer& pointer = Engine::App::Current()->GetService<Engine::Pointer>();
    // A touch that begins over the user interface is the interface's, even when dragged onto the
    // ground afterwards: it neither aims nor, being no aim, releases one.
    if (pointer.WentDown() && !Utilities::UIElementChecker::IsPointerOverUIObject()) {
        Press();
        // A tap whose press and release fall in one frame throws where it was, as a longer one does.
        if (isAiming && pointer.WentUp()) Release();
        return;
    }
    if (pointer.IsHeld()) {
        Hold();
    } else if (pointer.WentUp() && isAiming) {
        Release();
    }
}

void PlayerAim::Press() {
    // Obstacle buttons, in levels that have them, take a press before the ground does; a press
    // needs no charge and may come while the last marker still pops out.
    ObstaclesButton* button = nullptr;
    if (IsTapOnObstacleButton(button)) {
        button->Activate();
        return;
    }
    if (charges < 1 || aimObject) return;
    Engine::Vec3 ground;
    if (!IsTapOverGround(ground)) return;
    aimObject = Engine::Ref<AimObject>(&aimPrefab.Instantiate(ground, Engine::Quat::Identity()));
    isAiming = true;
    EmitAim("start", ground);
    OnStartAim.Raise();
}

void PlayerAim::Hold() {
    AimObject* marker = aimObject.Get();
    Engine::Vec3 ground;
    if (!isAiming || !marker || !IsTapOverGround(ground)) return;  // over the sky the marker stays
    marker->GetTransform().SetPosition(ground);
}

void PlayerAim::Release() {
    isAiming = false;
    AimObject* marker = aimObject.Get();
    if (!marker) return;
    Engine::Vec3 ground;
    if (IsTapOverGround(ground)) {
        EmitAim("drop", ground);
        marker->Drop(ground);  // the flask joins the flasks in the air before the charge is spent
        SetCharges(charges - 1);
    } else {
        EmitAim("cancel", marker->GetTransform().Position());
    }
    marker->Destroy();
}

void PlayerAim::HideAimOnWin() {
    AimObject* marker = aimObject.Get();
    if (!marker || marker->IsRemoving()) return;
    EmitAim("hide", marker->GetTransform().Position());
    marker->Destroy();
}

bool PlayerAim::IsTapOverGround(Engine::Vec3& groundPosition) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    groundPosition = {-inf, -inf, -inf};
    Engine::Camera* camera = MainCamera();
    if (!camera) return false;
    const Settings::GameSettings& settings = *Settings::GameSettings::Instance();
    const Engine::Vec2 screen = Engine::App::Current()->GetService<Engine::Pointer>().Position();
    const auto hit = Engine::Physics::Raycast(camera->ScreenPointToRay(screen), Engine::kInfinity, settings.GroundLayer());
    if (!hit) return false;
    groundPosition = hit->point + PushFor(*camera, settings.AimOffset());
    return true;
}

bool PlayerAim::IsTapOnObstacleButton(ObstaclesButton*& button) {
    button = nullptr;
    Engine::Camera* camera = MainCamera();
    if (!camera) return false;
    const Engine::Vec2 screen = Engine::App::Current()->GetService<Engine::Pointer>().Position();
    const auto hit = Engine::Physics::Raycast(camera->ScreenPointToRay(screen), Engine::kInfinity,
                                              Settings::GameSettings::Instance()->InteractiveLayer());
    if (hit) button = hit->collider->GetComponent<ObstaclesButton>();
    return button != nullptr;
}

Engine::Camera* PlayerAim::MainCamera() {
    if (!mainCamera) mainCamera = Engine::Camera::FindMain();
    return mainCamera.Get();
}

Engine::Vec3 PlayerAim::AimPush() const {
    const Engine::Camera* camera = mainCamera ? mainCamera.Get() : Engine::Camera::FindMain();
    return camera ? PushFor(*camera, Settings::GameSettings::Instance()->AimOffset()) : Engine::Vec3{};
}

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
