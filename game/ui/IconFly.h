// IconFly: an icon that flies over the canvas to a rectangle — the flask a bonus carrier gives,
// flying to the charge counter — along a curve bent sideways by a random amount, then removes
// itself.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/assets/TypeRegistry.h"
#include "engine/math/Vec.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenFields.h"
#include "engine/ui/RectTransform.h"

namespace Orvekin::UI {

/// A flying icon on the canvas.
class IconFly : public Engine::Component {
public:
    /// Flies from where it is to `target` in `flyTime` seconds, then calls `onComplete` (when given)
    /// and destroys its object.
    void FlyToTarget(Engine::RectTransform& target, std::function<void()> onComplete = {});

    /// The three points of a flight from `from` to `to` (world positions, only x and y count)
    /// bent by `bend` world units to the left of the direction of travel (right when negative).
    static std::array<Engine::Vec3, 3> FlightPath(Engine::Vec3 from, Engine::Vec3 to, float bend);

    static void Describe(Engine::TypeBuilder<IconFly>& t) {
        t.Field("flyTime", &IconFly::flyTime)
            .Field("flyEase", &IconFly::flyEase)
            .Field("curvature", &IconFly::curvature)
            .Field("eventName", &IconFly::eventName);
    }

private:
    float flyTime = 0.6f;                           ///< designer: seconds of the flight
    Engine::Ease flyEase = Engine::Ease::InOutQuad; ///< designer
    Engine::Vec2i curvature{0, 1};                  ///< designer: bend from x (inclusive) to y (exclusive), canvas units
    std::string eventName;                          ///< designer: the icon's `name` in the events file (the object's name when empty)
};

}  // namespace Orvekin::UI
