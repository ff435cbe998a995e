// TimeManager: owns the engine's global time scale. A level with a time burst speeds the game up
// to its burst value once the last charge is spent and the level's delay has passed; the round's
// end brings normal speed back at once. Between the two the time button may switch the speed
// back and forth. A plain scene component, rebuilt with the scene; every scene starts at scale 1.
#pragma once

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Signal.h"

namespace Orvekin::Gameplay {

/// The game speed: normal, the level's automatic time burst, and the player's switch.
class TimeManager : public Engine::Component {
public:
    /// Identifier of the one tween that animates the global time scale.
    static constexpr const char* TweenID = "TimeScaleTween";
    /// Real seconds an animated change of the scale takes, whatever the scale is.
    static constexpr float kTweenDuration = 0.5f;

    /// Raised once, right after the burst's tween has started.
    Engine::Signal<> OnAutoTimescaleIncrease;

    /// True from the burst's start until the round ends: the speed may be switched.
    bool BurstStarted() const { return burstStarted; }
    /// True while the burst is on and the player has not switched back to normal speed.
    bool IncreasedTimescale() const { return burstStarted && increasedTimescale; }
    /// Between the burst's start and the round's end, animates the scale to the level's burst
    /// value (`increased`) or to 1 over 0.5 real seconds. Before the burst and after the round's
    /// end it does nothing, so the player can not speed up a level that has no burst (yet).
    void SetIncreasedTimescale(bool increased);

    /// Normal speed at once; on a level with a time burst, follows the round and the charges.
    void OnStart() override;
    /// The countdown to the burst, on scaled time.
    void OnUpdate(float dt) override;

    static void Describe(Engine::TypeBuilder<TimeManager>&) {}

private:
    /// Kills the running scale tween (its value stays), then sets `value` at once or tweens to it.
    void SetTimescale(float value, bool instant);
    /// The round's end: 1 at once, and a countdown still running is dropped.
    void SetDefaultTimescale();
    /// The player's charge count after every change.
    void CheckCharges(int chargesLeft);
    /// One frame of the countdown; starts the burst when it runs out.
    void DelayCountdown(float dt);

    bool waitingForButtonShow = false;  ///< the countdown to the burst runs
    float delay = 0;                    ///< scaled seconds left of the countdown
    bool burstStarted = false;
    bool increasedTimescale = false;
    float burstValue = 1;  ///< the level's, read at start-up
    float burstDelay = 0;  ///< the level's, read at start-up
};

}  // namespace Orvekin::Gameplay
