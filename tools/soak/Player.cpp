// The soak's own player.
#include "tools/soak/Player.h"

#include <cmath>

namespace Soak {

namespace {

Engine::Vec3 ReadVec3(const nlohmann::json& a) { return {a[0].get<float>(), a[1].get<float>(), a[2].get<float>()}; }

float GroundDistance(Engine::Vec3 a, Engine::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

Group DensestGroup(const std::vector<Engine::Vec3>& humans, float radius) {
    Group best;
    for (const Engine::Vec3& around : humans) {
        Engine::Vec3 sum{0, 0, 0};
        int count = 0;
        for (const Engine::Vec3& h : humans)
            if (GroundDistance(around, h) <= radius) sum = sum + h, ++count;
        if (count > best.count) best = {sum * (1.0f / static_cast<float>(count)), count};
    }
    return best;
}

std::vector<Tap> PressButton(const nlohmann::json& world, const std::string& name, uint64_t frame) {
    for (const nlohmann::json& button : world.value("ui_buttons", nlohmann::json::array())) {
        if (button.value("name", "") != name) continue;
        const Engine::Vec2 at{button["centre"][0].get<float>(), button["centre"][1].get<float>()};
        return {{Tap::Type::Down, frame + 1, std::nullopt, at}, {Tap::Type::Up, frame + 2, std::nullopt, at}};
    }
    return {};
}

std::vector<Tap> CrowdPlayer::Decide(const nlohmann::json& world, uint64_t frame, double gameTime) {
    if (frame < busyUntil_) return {};
    const std::string round = world.value("round", "");
    if (round == "Completed" || round == "Failed") {
        std::vector<Tap> press = PressButton(world, round == "Completed" ? "Continue" : "Restart", frame);
        if (!press.empty()) busyUntil_ = press.back().frame + 1;
        return press;
    }
    if (round != "InProgress" || world.value("aiming", false) || world.value("flasks", 0) > 0 || world.value("charges", 0) <= 0)
        return {};

    std::vector<Engine::Vec3> humans;
    bool chasing = false;
    for (const nlohmann::json& unit : world.value("units", nlohmann::json::array())) {
        const std::string kind = unit.value("unit", "");
        if (kind == "zombie") chasing = chasing || unit.value("state", "") == "chasing";
        if (kind == "human" && !unit.value("immune", false)) humans.push_back(ReadVec3(unit["position"]));
    }
    const double since = gameTime - lastAction_;
    if (since < quietSeconds || (chasing && since < patienceSeconds)) return {};
    const Group group = DensestGroup(humans, world.value("infection_radius", 1.0f));
    if (group.count == 0) return {};

    const Engine::Vec3 offset = world.contains("aim_offset") ? ReadVec3(world["aim_offset"]) : Engine::Vec3{0, 0, 0};
    const Engine::Vec3 press = group.centre - offset;
    lastAction_ = gameTime;
    busyUntil_ = frame + 3;
    return {{Tap::Type::Down, frame + 1, press, {}}, {Tap::Type::Up, frame + 2, press, {}}};
}

}  // namespace Soak
