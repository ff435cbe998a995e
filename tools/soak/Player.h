// Player: what the soak asks of whoever plays — the pointer steps to make after reading one
// frame's `world` record. BotPlayer plays rounds with the level validator's bot (the densest
// group, floor buttons when a gate is in the way) and presses Continue or Restart where the
// record says the end screen's button is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/Vec.h"
#include "tools/levelbot/Bot.h"

namespace Soak {

/// One pointer step for a later frame: at a world point (projected through the main camera in
/// the frame it plays) or at a screen pixel (origin bottom-left).
struct Tap {
    enum class Type { Down, Up } type = Type::Down;
    uint64_t frame = 0;
    std::optional<Engine::Vec3> world;
    Engine::Vec2 screen;
};

/// A player of the soak: reads every frame's record, answers with steps for later frames.
class Player {
public:
    virtual ~Player() = default;
    /// A scene was loaded: what was learnt of the last one no longer holds.
    virtual void NewScene() {}
    /// `world` is the record at the end of frame `frame`, `gameTime` the scaled seconds so far.
    virtual std::vector<Tap> Decide(const nlohmann::json& world, uint64_t frame, double gameTime) = 0;
};

/// A down and an up on the `ui_buttons` entry called `name`, or nothing when the record has none.
std::vector<Tap> PressButton(const nlohmann::json& world, const std::string& name, uint64_t frame);

/// The level validator's densest-group bot for the rounds, a fresh one each scene; Continue
/// after a win, Restart after a loss.
class BotPlayer : public Player {
public:
    BotPlayer() { NewScene(); }
    void NewScene() override;
    std::vector<Tap> Decide(const nlohmann::json& world, uint64_t frame, double gameTime) override;

private:
    std::optional<LevelBot::Bot> bot_;
    uint64_t busyUntil_ = 0;
};

}  // namespace Soak
