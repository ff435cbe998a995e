// Flights along a three-point Catmull-Rom path in screen pixels (a screen-overlay canvas's world
// space), so the canvas scale factor turns the designer's bend in canvas units into pixels.
#include "game/ui/IconFly.h"

#include <cmath>

#include "engine/core/App.h"
#include "engine/core/Random.h"
#include "engine/events/EventLog.h"
#include "engine/tween/Tween.h"
#include "game/ui/UIProvider.h"

namespace Orvekin::UI {

using Engine::Vec3;

std::array<Vec3, 3> IconFly::FlightPath(Vec3 from, Vec3 to, float bend) {
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A quarter turn counter-clockwise of the travel direction: its left side.
    const Engine::Vec2 left = length > 0.00001f ? Engine::Vec2{-dy / length, dx / length} : Engine::Vec2{};
    const Vec3 middle{(to.x + from.x) * 0.5f + left.x * bend, (to.y + from.y) * 0.5f + left.y * bend, 0};
    return {Vec3{from.x, from.y, 0}, middle, Vec3{to.x, to.y, 0}};
}

void IconFly::FlyToTarget(Engine::RectTransform& target, std::function<void()> onComplete) {
    UIProvider* provider = UIProvider::Instance();
    if (!provider) throw Engine::Error(Engine::ErrorKind::MissingObject,
                                       "Flying icon '" + GetObject().Path() + "' needs a UIProvider in the scene");
    const int d = Engine::Random::Range(curvature.x, curvature.y);
    const float scale = provider->MainCanvas().ScaleFactor();
    const std::array<Vec3, 3> path = FlightPath(GetTransform().Position(), target.Position(), scale * static_cast<float>(d));

    if (auto* rect = dynamic_cast<Engine::RectTransform*>(&GetTransform())) {
        const Engine::Vec2 start = rect->AnchoredPosition();
        Engine::EmitEvent("icon", {{"name", eventName.empty() ? GetObject().Name() : eventName}, {"position", {start.x, start.y}}});
    }
    // The tween dies with the icon's transform; the completion action may still end the icon itself.
    Engine::Tween::Path(GetTransform(), path, flyTime).SetEase(flyEase).OnComplete(
        [self = Engine::Ref<Engine::Object>(&GetObject()), done = std::move(onComplete)] {
            if (done) done();
            if (self) Engine::Destroy(*self);
        });
}

}  // namespace Orvekin::UI
