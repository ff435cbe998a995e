// PlayerAim: the player's throws. It is the one reader of the pointer during play: a press on an
// obstacle button presses it (no charge needed), a press on the ground with a charge left creates
// the aim marker a little ahead of the finger, the marker follows
// the finger while it is held, and a release over the ground drops a flask and spends a charge (a
// release anywhere else cancels). It keeps the flask charges of the level and the list of flasks
// in the air, which the round's loss check reads, and announces every change of the charge count.
//
// Input states: Idle (no marker) → Aiming (a marker follows the finger) → Fading (the marker pops
// out for 0.35 s after the release; no new aim starts until it is gone) → Idle.
#pragma once

#include <vector>

#include "engine/assets/Template.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/math/Vec.h"
#include "engine/render/Camera.h"
#include "game/gameplay/AimObject.h"
#include "game/utilities/Singleton.h"

namespace Orvekin::Gameplay {

class Flask;
class ObstaclesButton;

/// The player's aim and the charge book.
class PlayerAim : public Utilities::Singleton<PlayerAim> {
public:
    /// Raised when an aim marker has been created.
    Engine::Signal<> OnStartAim;
    /// Raised with the new count every time the charge count changes.
    Engine::Signal<int> OnChargesChange;

    /// Flasks the player may still throw.
    int Charges() const { return charges; }
    /// No charge left and no flask in the air.
    bool NoChargesAndProjectiles() const;
    /// Flasks thrown and not yet burst.
    int ProjectilesInAir() const;

    /// A flask was created: it is in the air until it bursts.
    void AddProjectile(Flask& flask);
    /// A flask burst; when none is left in the air, asks the round for the loss check.
    void RemoveProjectile(Flask& flask);
    /// One charge more (a miss, an extra-shot bonus).
    void GetAdditionalCharge();

    /// True from the creation of a marker until the release that ends the aim.
    bool IsAiming() const { return isAiming; }
    /// The marker last created while it exists (aiming or popping out), else nullptr.
    AimObject* Marker() const { return aimObject.Get(); }
    /// The horizontal push from the ground point under the finger to the marker: the horizontal
    /// part of the camera's forward + up, times the settings' aim offset. A script that wants to
    /// drop on a point presses at that point minus this.
    Engine::Vec3 AimPush() const;

    /// Registers the one instance, then checks the marker and flask templates (a data error
    /// names a flask template without its burst effect; a marker whose spawn spot is off the
    /// vertical through its origin logs a warning naming the template).
    void OnCreate() override;
    /// Takes the main camera and the level's charges, and hides the marker when the round is won.
    void OnStart() override;
    /// The input step.
    void OnUpdate(float dt) override;

    static void Describe(Engine::TypeBuilder<PlayerAim>& t) {
        Singleton::Describe(t);
        t.Field("aimPrefab", &PlayerAim::aimPrefab);
    }

private:
    /// Stores the count and announces it.
    void SetCharges(int value);
    /// A press: presses the obstacle button under it; else starts an aim when the press is on the
    /// ground, a charge is left and no marker is.
    void Press();
    /// The finger is held: the marker follows it over the ground.
    void Hold();
    /// The finger went up while aiming: drops a flask when over the ground, else cancels.
    void Release();
    /// The round was won: a present marker pops out.
    void HideAimOnWin();
    /// The ground point the pointer is over, pushed ahead by the aim offset; false (and every
    /// coordinate negative infinity) when the pointer's ray meets no ground.
    bool IsTapOverGround(Engine::Vec3& groundPosition);
    /// The obstacle button the pointer's ray meets first on the interactive layers; false (and
    /// null) when the ray meets none, or meets a collider on those layers that is no button.
    bool IsTapOnObstacleButton(ObstaclesButton*& button);
    /// The main camera, looked up again if the one taken at the start has gone.
    Engine::Camera* MainCamera();

    Engine::TemplateRef<AimObject> aimPrefab;  ///< designer: the marker to create
    Engine::Ref<AimObject> aimObject;
    Engine::Ref<Engine::Camera> mainCamera;
    bool isAiming = false;
    int charges = 0;
    std::vector<Engine::Ref<Flask>> activeProjectiles;
};

}  // namespace Orvekin::Gameplay
