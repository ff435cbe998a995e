// Bot: the level validator's player. It reads one `world` record a frame and decides, from what a
// player would see, when to throw and where, or which floor button to press. Its taps are pointer
// steps for a later frame than the record's, so a plain `--script` run of them plays the same game.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Vec.h"
#include "tools/levelbot/World.h"

namespace LevelBot {

/// The humans a burst at `centre` would catch.
struct Group {
    Engine::Vec3 centre;
    int count = 0;
};

/// The point whose infection circle holds the most of `humans` (each circle centred on the mean of
/// the humans it holds, so the throw sits in the middle of the group); count 0 for no humans.
/// Ties go to the group found first, in the order of `humans`.
Group DensestGroup(const std::vector<Engine::Vec3>& humans, float radius);
/// The human with the fewest others within `radius` (the first of those tied): a throw that
/// catches as little as it can. Count 0 for no humans.
Group LoneHuman(const std::vector<Engine::Vec3>& humans, float radius);
/// The button to press when a closed obstacle stands between a zombie and its nearest human, in
/// the order of the record's buttons; none when no closed obstacle is in the way.
const Button* GateButton(const World& world);
/// Where to press so that the marker (pushed ahead of the finger by `aim_offset`) lands on `target`.
Engine::Vec3 PressPointFor(Engine::Vec3 target, const World& world);

/// One pointer step of the bot's script.
struct Step {
    uint64_t frame = 0;
    std::string type;  ///< down, up
    Engine::Vec3 world;
};

/// A decision and the steps that carry it out.
struct Decision {
    enum class Kind { Throw, Button } kind = Kind::Throw;
    Engine::Vec3 target;  ///< the group's centre, or the button
    int expected = 0;     ///< humans the throw should catch
    std::string button;   ///< the pressed button's name
    std::vector<Step> steps;
};

/// Whom the bot throws at.
enum class Style {
    Densest,  ///< the densest group of humans a flask can catch (the par)
    Singles,  ///< one human at a time (shows whether the level can be lost)
};

/// A player that waits until the board is quiet, then acts.
class Bot {
public:
    struct Tuning {
        float quietSeconds = 1.0f;     ///< unchanged counts, nobody chasing, before a throw
        float patienceSeconds = 5.0f;  ///< unchanged counts before a throw while zombies still chase
        float buttonPause = 2.0f;      ///< game seconds between two presses of buttons
        float leadSeconds = 0.6f;      ///< first guess of a flask's fall, replaced by the one measured
    };

    explicit Bot(Style style) : Bot(style, Tuning{}) {}
    Bot(Style style, Tuning tuning) : style_(style), tuning_(tuning) {}

    /// Reads the record of frame `frame`, taken `gameTime` scaled seconds into the run; a decision
    /// carries steps for frame `frame` + 1 or later.
    std::optional<Decision> Decide(const World& world, uint64_t frame, double gameTime);
    /// The fall measured from the last throw (or the first guess).
    float LeadSeconds() const { return tuning_.leadSeconds; }
    /// Game seconds since the humans, zombies, bosses' health or obstacles last changed (a press
    /// counts as a change), as of the last record read.
    double QuietSeconds() const { return lastRead_ - lastChange_; }

private:
    void Track(const World& world, uint64_t frame, double gameTime);
    std::vector<Engine::Vec3> PredictedHumans(const World& world) const;
    std::optional<Decision> Throw(const World& world, uint64_t frame);

    Style style_;
    Tuning tuning_;
    struct Seen {
        Engine::Vec3 position;
        Engine::Vec3 velocity;
        double time = 0;
    };
    std::map<std::string, Seen> seen_;
    std::vector<int> signature_;  // humans, zombies, boss health, closed obstacles
    double lastChange_ = 0;
    double lastRead_ = 0;
    double lastPress_ = -1e9;
    uint64_t busyUntil_ = 0;       // the frame the last decision's steps are done with
    double releaseTime_ = -1;
    bool flaskSeen_ = false;
};

}  // namespace LevelBot
