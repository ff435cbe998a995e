// The soak's player: the validator's bot in the rounds, the end screens' buttons between them.
#include "tools/soak/Player.h"

#include "tools/levelbot/World.h"

namespace Soak {

// Takes the first entry whose name matches. The up comes one frame after the down at the same
// pixel: read at frame 100, the press is a down at 101 and an up at 102.
std::vector<Tap> PressButton(const nlohmann::json& world, const std::string& name, uint64_t frame) {
    for (const nlohmann::json& button : world.value("ui_buttons", nlohmann::json::array())) {
        if (button.value("name", "") != name) continue;
        const Engine::Vec2 at{button["centre"][0].get<float>(), button["centre"][1].get<float>()};
        return {{Tap::Type::Down, frame + 1, std::nullopt, at}, {Tap::Type::Up, frame + 2, std::nullopt, at}};
    }
    return {};
}

// The constructor calls this too, so bot_ holds a bot before Decide dereferences it.
void BotPlayer::NewScene() {
    bot_.emplace(LevelBot::Style::Densest);
    busyUntil_ = 0;
}

std::vector<Tap> BotPlayer::Decide(const nlohmann::json& world, uint64_t frame, double gameTime) {
    const std::string round = world.value("round", "");
    if (round == "Completed" || round == "Failed") {
        // The record still shows the end screen while a press plays out. Pressed at 100, the up is
        // at 102 and busyUntil_ is 103, so frames 101 and 102 add no second press.
        if (frame < busyUntil_) return {};
        std::vector<Tap> press = PressButton(world, round == "Completed" ? "Continue" : "Restart", frame);
        if (!press.empty()) busyUntil_ = press.back().frame + 1;
        return press;
    }
    std::vector<Tap> taps;
    if (std::optional<LevelBot::Decision> decision = bot_->Decide(LevelBot::ParseWorld(world), frame, gameTime))
        for (const LevelBot::Step& step : decision->steps)
            taps.push_back({step.type == "up" ? Tap::Type::Up : Tap::Type::Down, step.frame, step.world, {}});
    return taps;
}

}  // namespace Soak
