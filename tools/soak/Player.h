// Player: what the soak asks of whoever plays — the pointer steps to make after reading one
// frame's `world` record. CrowdPlayer is the soak's own: it throws at the densest group of humans
// when the board is quiet and presses Continue or Restart where the record says the button is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/Vec.h"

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
    /// `world` is the record at the end of frame `frame`, `gameTime` the seconds of frames run.
    virtual std::vector<Tap> Decide(const nlohmann::json& world, uint64_t frame, double gameTime) = 0;
};

/// The point whose infection circle holds the most of `humans` (the mean of the humans within
/// `radius` of the best-placed one) and how many it holds; count 0 for no humans.
struct Group {
    Engine::Vec3 centre;
    int count = 0;
};
Group DensestGroup(const std::vector<Engine::Vec3>& humans, float radius);

/// A down and an up on the `ui_buttons` entry called `name`, or nothing when the record has none.
std::vector<Tap> PressButton(const nlohmann::json& world, const std::string& name, uint64_t frame);

/// Throws at the densest group once nobody chases and no flask is in the air (or after
/// `patienceSeconds` of chasing), and presses Continue after a win, Restart after a loss.
class CrowdPlayer : public Player {
public:
    std::vector<Tap> Decide(const nlohmann::json& world, uint64_t frame, double gameTime) override;

    float quietSeconds = 0.5f;      ///< after the last throw's burst, before the next throw
    float patienceSeconds = 6.0f;   ///< while zombies still chase
    float screenPauseSeconds = 1.5f;  ///< the end screen's fade in, before a press

private:
    double lastAction_ = -1e9;
    uint64_t busyUntil_ = 0;
};

}  // namespace Soak
