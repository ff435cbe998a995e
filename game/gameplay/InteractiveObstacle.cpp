// An obstacle's start-up (fit, checks, authored pose, an inactive start displaced at once) and its
// switching between the authored and the displaced pose.
#include "game/gameplay/InteractiveObstacle.h"

#include <string>

#include "engine/core/App.h"
#include "engine/core/Error.h"
#include "engine/core/Object.h"
#include "engine/events/EventLog.h"
#include "engine/nav/NavWorld.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweens.h"

namespace Orvekin::Gameplay {

namespace {

/// A part the obstacle switches; unset, it is a designer error that names the field.
template <class T>
T& Required(const Engine::Ref<T>& part, const Engine::Component& owner, const char* field) {
    if (T* p = part.Get()) return *p;
    throw Engine::Error(Engine::ErrorKind::MissingObject,
                        "InteractiveObstacle on '" + owner.GetObject().Path() + "' needs its " + field + " to switch: set it in the level");
}

}  // namespace

void InteractiveObstacle::AdjustSettings() {
    Engine::BoxCollider* box = collider.Get();
    Engine::NavObstacle* nav = navMeshObstacle.Get();
    if (!box || !nav) return;
    nav->size = box->size;
    nav->center = box->center;
}

void InteractiveObstacle::OnStart() {
    AdjustSettings();
    const std::string& name = GetObject().Name();
    if (!root) throw Engine::Error(Engine::ErrorKind::Argument, "Assign root for obstacle " + name);
    if (root.Get() == &GetTransform()) throw Engine::Error(Engine::ErrorKind::Argument, "Root of obstacle " + name + " cannot be the main");
    Engine::Transform& moved = *root;
    defaultLocalPosition = moved.LocalPosition();
    defaultLocalRotation = moved.LocalEulerAngles();
    if (isActive) return;
    SetBlocking(false);
    // Displaced before the first frame is drawn, so the player never sees it move there.
    if (interactionType == InteractionType::Move)
        moved.SetLocalPosition(moved.LocalPosition() + offset);
    else
        moved.SetLocalEulerAngles(moved.LocalEulerAngles() + offset);
    // Units plan their first paths in this same start pass: let them see the way open already.
    Engine::App::Current()->GetService<Engine::NavWorld>().UpdateObstacles();
}

void InteractiveObstacle::SwitchState() {
    Required(collider, *this, "collider");
    Required(navMeshObstacle, *this, "navMeshObstacle");
    Required(root, *this, "root");
    isActive = !isActive;
    SetBlocking(isActive);
    Engine::EmitEvent("obstacle", {{"name", GetObject().Name()}, {"active", isActive}});
    MoveObstacle(isActive);
}

void InteractiveObstacle::SetBlocking(bool blocking) {
    Required(collider, *this, "collider").SetEnabled(blocking);
    Required(navMeshObstacle, *this, "navMeshObstacle").SetEnabled(blocking);
}

Engine::Vec3 InteractiveObstacle::PoseValue(bool useDefaultPosition) const {
    const Engine::Vec3 authored = interactionType == InteractionType::Move ? defaultLocalPosition : defaultLocalRotation;
    return useDefaultPosition ? authored : authored + offset;
}

void InteractiveObstacle::MoveObstacle(bool useDefaultPosition) {
    Engine::Transform& moved = *root;
    // An interrupted move stops where it is; the new one starts there and still takes the full duration.
    Engine::Tweens::Running().Kill(moved);
    const Engine::Vec3 target = PoseValue(useDefaultPosition);
    if (interactionType == InteractionType::Move)
        Engine::Tween::MoveLocal(moved, target, moveDuration);
    else
        Engine::Tween::RotateLocal(moved, target, moveDuration);
}

}  // namespace Orvekin::Gameplay
