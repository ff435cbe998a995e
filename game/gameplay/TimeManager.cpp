// The time burst: countdown from the last charge, the real-time tween to the burst value, the
// player's switch between the two speeds and normal speed at the round's end.
#include "game/gameplay/TimeManager.h"

#include "engine/core/Format.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/events/EventLog.h"
#include "engine/tween/Tween.h"
#include "game/gameplay/GameState.h"
#include "game/gameplay/Level.h"
#include "game/gameplay/PlayerAim.h"

namespace Orvekin::Gameplay {

void TimeManager::OnStart() {
    // Every level starts at normal speed, also after a scene that was reloaded during a burst.
    SetTimescale(1, true);
    Level* level = Level::Instance();
    if (!level || !level->TimeBurst()) return;
    if (!(level->TimeBurstValue() > 0))
        throw Engine::Error(Engine::ErrorKind::Data,
                            Engine::Format("Level '{0}' has a time burst of speed {1}, which would stop the game: set timeBurstValue above 0 "
                                           "(2 is twice as fast) or timeBurst to false",
                                           level->GetObject().Name(), level->TimeBurstValue()));
    burstValue = level->TimeBurstValue();
    burstDelay = level->TimeBurstDelay();
    GameState* state = GameState::Instance();
    if (!state) throw Engine::Error(Engine::ErrorKind::MissingObject, "TimeManager needs a GameState in the scene to end the time burst with the round");
    PlayerAim* aim = PlayerAim::Instance();
    if (!aim) throw Engine::Error(Engine::ErrorKind::MissingObject, "TimeManager needs a PlayerAim in the scene to start the time burst after the last charge");
    state->OnRoundComplete.Subscribe(this, &TimeManager::SetDefaultTimescale);
    state->OnRoundFail.Subscribe(this, &TimeManager::SetDefaultTimescale);
    aim->OnChargesChange.Subscribe(this, &TimeManager::CheckCharges);
}

void TimeManager::OnUpdate(float dt) {
    if (waitingForButtonShow) DelayCountdown(dt);
}

void TimeManager::SetTimescale(float value, bool instant) {
    Engine::Tweens::Running().Kill(TweenID);
    Engine::EmitEvent("timescale", {{"to", value}, {"instant", instant}});
    if (instant) {
        Engine::Time::SetScale(value);
        return;
    }
    // Real time, so the change takes 0.5 s however fast the game runs. Keyed by this component
    // too: a scene torn down mid-tween takes its tween with it.
    Engine::Tween::To<float>(Engine::Time::Scale, Engine::Time::SetScale, value, kTweenDuration).RealTime().SetId(TweenID).SetTarget(*this);
}

void TimeManager::SetDefaultTimescale() {
    // A countdown still running at the round's end would otherwise speed up a finished round.
    waitingForButtonShow = false;
    burstStarted = false;
    SetTimescale(1, true);
}

void TimeManager::CheckCharges(int chargesLeft) {
    if (chargesLeft == 0) {
        waitingForButtonShow = true;  // a countdown already running starts again from the full delay
        delay = burstDelay;
    } else if (waitingForButtonShow) {
        waitingForButtonShow = false;  // a charge came back: no speed-up for now
    }
}

void TimeManager::DelayCountdown(float dt) {
    if (!(delay > 0)) return;  // a delay of 0 or less never completes
    delay -= dt;
    if (delay > 0) return;
    waitingForButtonShow = false;
    if (PlayerAim* aim = PlayerAim::Instance()) aim->OnChargesChange.Unsubscribe(this, &TimeManager::CheckCharges);
    burstStarted = true;
    increasedTimescale = true;
    SetTimescale(burstValue, false);
    Engine::EmitEvent("time_burst", {{"to", burstValue}});
    OnAutoTimescaleIncrease.Raise();
}

void TimeManager::SetIncreasedTimescale(bool increased) {
    if (!burstStarted) return;
    increasedTimescale = increased;
    SetTimescale(increased ? burstValue : 1.0f, false);
}

}  // namespace Orvekin::Gameplay
