// The obstacles and floor buttons of the level in play, as world snapshots list them.
#include "game/gameplay/ObstacleRecords.h"

#include <cmath>
#include <numbers>

#include "engine/core/Object.h"
#include "game/gameplay/InteractiveObstacle.h"
#include "game/gameplay/Level.h"
#include "game/gameplay/ObstaclesButton.h"
#include "game/gameplay/UnitRecords.h"

namespace Orvekin::Gameplay {

namespace {

// Points to the millimetre, as units give theirs, and headings to a tenth of a degree.
double Tenths(float degrees) { return std::round(static_cast<double>(degrees) * 10.0) / 10.0; }

nlohmann::json ObstacleRecord(const InteractiveObstacle& obstacle) {
    nlohmann::json record = {{"name", obstacle.GetObject().Name()}, {"active", obstacle.IsActive()}};
    // The solid box as it stands now (the navigation box is fitted to it); a heading in degrees
    // from +z towards +x, as the world's Euler angles turn.
    if (const Engine::BoxCollider* box = obstacle.Collider()) {
        const Engine::Transform& t = box->GetTransform();
        const Engine::Vec3 forward = t.Forward();
        float yaw = std::atan2(forward.x, forward.z) * 180.0f / std::numbers::pi_v<float>;
        if (yaw < 0) yaw += 360.0f;
        record["center"] = EventPosition(t.TransformPoint(box->center));
        record["size"] = EventPosition(box->size.Scale(t.LossyScale()));
        record["yaw"] = Tenths(yaw);
    }
    return record;
}

nlohmann::json ButtonRecord(const ObstaclesButton& button) {
    // Where to tap: the middle of the button's collider (on its own object), else its origin.
    const Engine::Transform& t = button.GetTransform();
    const Engine::BoxCollider* box = button.GetComponent<Engine::BoxCollider>();
    nlohmann::json names = nlohmann::json::array();
    for (const Engine::Ref<InteractiveObstacle>& obstacle : button.Obstacles())
        if (const InteractiveObstacle* o = obstacle.Get()) names.push_back(o->GetObject().Name());
    return {{"name", button.GetObject().Name()}, {"position", EventPosition(box ? t.TransformPoint(box->center) : t.Position())}, {"obstacles", names}};
}

}  // namespace

void ObserveObstacles(nlohmann::json& world) {
    const Level* level = Level::Instance();
    if (!level) return;
    const Engine::Object& root = level->GetObject();
    nlohmann::json obstacles = nlohmann::json::array();
    for (const InteractiveObstacle* obstacle : root.GetComponentsInChildren<InteractiveObstacle>(true)) obstacles.push_back(ObstacleRecord(*obstacle));
    nlohmann::json buttons = nlohmann::json::array();
    for (const ObstaclesButton* button : root.GetComponentsInChildren<ObstaclesButton>(true)) buttons.push_back(ButtonRecord(*button));
    if (!obstacles.empty()) world["obstacles"] = std::move(obstacles);
    if (!buttons.empty()) world["floor_buttons"] = std::move(buttons);
}

}  // namespace Orvekin::Gameplay
