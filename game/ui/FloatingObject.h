// FloatingObject: an icon on the canvas that stands over a fixed world point — an infection, a
// gunner's skull, a zombie's death, a multiplier — popping in when placed and gone two seconds
// after it was created. It does not follow the unit that caused it.
#pragma once

#include <string>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Ref.h"
#include "engine/math/Vec.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

namespace Orvekin::UI {

class UIProvider;

/// A world-anchored icon; its template's root is a rectangle anchored at the centre of a root
/// that covers the canvas (the HUD's pop-up root).
class FloatingObject : public Engine::Component {
public:
    /// How long an icon lives from its creation, whatever happens.
    static constexpr double kLifetime = 2.0;
    /// Length of the pop-in.
    static constexpr float kAppearDuration = 0.35f;

    /// Stands over `position` + `offset` from now on and pops in.
    void Initialize(Engine::Vec3 position);
    /// The world point the icon stands over.
    Engine::Vec3 TargetPosition() const { return targetPosition; }

    /// Takes its rectangle, the main camera and the provider; asks for its object's end.
    void OnCreate() override;
    /// Placed after every update, so a camera moved this frame is the one it follows.
    void OnPostUpdate(float dt) override;

    static void Describe(Engine::TypeBuilder<FloatingObject>& t) {
        t.Field("offset", &FloatingObject::offset).Field("eventName", &FloatingObject::eventName);
    }

private:
    void Place();

    Engine::Vec3 offset;        ///< designer: added to the point given to Initialize
    std::string eventName;      ///< designer: the icon's `name` in the events file (the object's name when empty)
    Engine::Vec3 targetPosition;
    bool initialized = false;
    Engine::Ref<Engine::RectTransform> selfRect;
    Engine::Ref<Engine::Camera> cam;
    Engine::Ref<UIProvider> uiProvider;
};

}  // namespace Orvekin::UI
