// Round transitions with their signals, the save, analytics and the level advance.
#include "game/gameplay/GameState.h"

#include "engine/core/Format.h"
#include "engine/events/EventLog.h"
#include "game/gameplay/LevelLoader.h"
#include "game/gameplay/PlayerAim.h"
#include "game/gameplay/UnitsRoster.h"
#include "game/settings/GameSettings.h"
#include "game/system/AnalyticsSender.h"
#include "game/system/PlayerProgress.h"
#include "game/system/SoundSystem.h"

namespace Orvekin::Gameplay {

using Enums::RoundState;

void GameState::OnCreate() {
    if (!RegisterSingleton()) return;  // a duplicate: its object is gone
    // Turning and dying use these unguarded; without them a round could never be won.
    Settings::GameSettings::Instance()->RequireRoundTemplates();
}

void GameState::OnStart() { StartRound(); }

void GameState::StartRound() {
    Transition(RoundState::OnHold, RoundState::InProgress);
    System::AnalyticsSender::LevelStart();
}

void GameState::Win() {
    // Goes first as the guard: a second win throws here, before the sound, save, analytics and
    // level step can repeat. OnRoundComplete's subscribers therefore run before the save and the
    // new level number.
    Transition(RoundState::InProgress, RoundState::Completed);
    System::SoundSystem::PlayFeedback(Enums::SoundType::Win);
    System::PlayerProgress::SaveProgress();
    System::AnalyticsSender::LevelComplete();
    LevelLoader* loader = LevelLoader::Instance();
    if (!loader) throw Engine::Error(Engine::ErrorKind::MissingObject, "The won round needs a LevelLoader in the scene to store the next level");
    loader->IncrementLevel(false);
}

void GameState::CheckForLose() {
    // A burst that turns the last human wins the round before its flask leaves the air, so a check
    // arriving after the win must end quietly here instead of throwing in Lose.
    if (state != RoundState::InProgress) return;
    PlayerAim* aim = PlayerAim::Instance();
    if (!aim) throw Engine::Error(Engine::ErrorKind::MissingObject, "The loss check needs a PlayerAim in the scene to count charges and flasks");
    // A missed flask returns its charge before it leaves the air, so a miss with the last charge
    // does not pass this line.
    if (!aim->NoChargesAndProjectiles()) return;
    UnitsRoster* roster = UnitsRoster::Instance();
    if (!roster) throw Engine::Error(Engine::ErrorKind::MissingObject, "The loss check needs a UnitsRoster in the scene to count units");
    // A remaining zombie can still turn someone, and a round without humans is not a loss. With no
    // charges or flasks, three humans and one zombie play on; three humans alone lose.
    if (roster->HasZombies() || !roster->HasHumans()) return;
    Lose();
}

void GameState::Lose() {
    Transition(RoundState::InProgress, RoundState::Failed);
    System::SoundSystem::PlayFeedback(Enums::SoundType::Fail);
    System::AnalyticsSender::LevelFailed();
}

void GameState::Transition(RoundState from, RoundState next) {
    // Compared before anything changes: Win in a Failed round throws here, with the state kept and
    // no signal raised.
    if (state != from)
        throw Engine::Error(Engine::ErrorKind::Argument,
                            Engine::Format("Can not set state '{0}' from state {1}", Engine::EnumName(next), Engine::EnumName(state)));
    SetState(next);
}

void GameState::SetState(RoundState next) {
    Engine::Signal<>* signal = nullptr;
    switch (next) {
        case RoundState::OnHold: break;
        case RoundState::InProgress: signal = &OnRoundStart; break;
        case RoundState::Failed: signal = &OnRoundFail; break;
        case RoundState::Completed: signal = &OnRoundComplete; break;
        // Thrown before the assignment below, so an unknown value leaves the current state in
        // place.
        default:
            throw Engine::Error(Engine::ErrorKind::OutOfRange,
                                Engine::Format("Round state {0} does not exist", static_cast<int32_t>(next)));
    }
    // Stored and logged before the signal, so subscribers read the new state, and a transition
    // they start is checked against it and logged after this one.
    state = next;
    Engine::EmitEvent("round", {{"state", Engine::EnumName(next)}});
    if (signal) signal->Raise();
}

}  // namespace Orvekin::Gameplay
