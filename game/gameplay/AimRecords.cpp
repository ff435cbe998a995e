// The aim's world-snapshot fields.
#include "game/gameplay/AimRecords.h"

#include <cmath>

#include "engine/render/Camera.h"
#include "game/gameplay/PlayerAim.h"
#include "game/gameplay/UnitRecords.h"

namespace Orvekin::Gameplay {

namespace {

// Directions to a ten-thousandth: enough to project a point a script computes from them.
nlohmann::json Direction(Engine::Vec3 v) {
    // Rounding in double keeps the JSON short: 0.70710678 becomes 7071.0678, then 7071, then
    // 0.7071. Rounded back to a float, it would widen again in the JSON with stray digits.
    auto round = [](float f) { return std::round(static_cast<double>(f) * 10000.0) / 10000.0; };
    return {round(v.x), round(v.y), round(v.z)};
}

}  // namespace

void ObserveAim(nlohmann::json& world) {
    if (const PlayerAim* aim = PlayerAim::Instance()) {
        world["aiming"] = aim->IsAiming();
        const AimObject* marker = aim->Marker();
        // A null here means that a PlayerAim exists but has no marker out; without a PlayerAim the
        // key is absent.
        world["marker"] = marker ? EventPosition(marker->GetTransform().Position()) : nlohmann::json();
        world["aim_offset"] = EventPosition(aim->AimPush());
    }
    // Looked up apart from the aim, so a scene without a PlayerAim still reports its camera.
    if (const Engine::Camera* camera = Engine::Camera::FindMain()) {
        const Engine::Transform& t = camera->GetTransform();
        world["camera"] = {{"position", EventPosition(t.Position())}, {"forward", Direction(t.Forward())}, {"up", Direction(t.Up())}};
    }
}

}  // namespace Orvekin::Gameplay
