// Floating icons: placed through the main canvas's conversion every frame after Initialize, so the
// icon stays over its world point as the camera moves.
#include "game/ui/FloatingObject.h"

#include "engine/core/App.h"
#include "engine/events/EventLog.h"
#include "game/ui/UIProvider.h"
#include "game/utilities/CustomExtensions.h"

namespace Orvekin::UI {

using Utilities::CustomExtensions;

// Pins an icon on the canvas over a world point. OnCreate gathers the references and schedules the
// object's end, Initialize fixes the target and places the icon at once, and OnPostUpdate places
// it again each frame. Until Initialize has run, the update does nothing.
void FloatingObject::OnCreate() {
    selfRect = Engine::Ref<Engine::RectTransform>(&Engine::RectOf(GetObject()));
    cam = Engine::Ref<Engine::Camera>(Engine::Camera::FindMain());
    uiProvider = Engine::Ref<UIProvider>(UIProvider::Instance());
    Engine::Destroy(GetObject(), kLifetime);
}

void FloatingObject::Initialize(Engine::Vec3 position) {
    targetPosition = position + offset;
    initialized = true;
    // Placed here so the icon need not wait for the next post-update to stand over its target.
    Place();
    CustomExtensions::ScaleAppear(GetTransform(), kAppearDuration);
    // Reports the point as given, without the offset that targetPosition includes.
    Engine::EmitEvent("icon", {{"name", eventName.empty() ? GetObject().Name() : eventName},
                               {"position", {position.x, position.y, position.z}}});
}

void FloatingObject::OnPostUpdate(float) {
    if (initialized) Place();
}

void FloatingObject::Place() {
    // A missing provider is raised here, at the first placement, not in OnCreate.
    if (!uiProvider) throw Engine::Error(Engine::ErrorKind::MissingObject,
                                         "Floating icon '" + GetObject().Path() + "' needs a UIProvider in the scene");
    const Engine::Vec3 p = CustomExtensions::WorldToCanvasPosition(uiProvider->MainCanvas(), targetPosition, cam);
    selfRect->SetAnchoredPosition({p.x, p.y});
}

}  // namespace Orvekin::UI
