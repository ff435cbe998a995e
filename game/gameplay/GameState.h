// GameState: the state of the one round a scene plays. It starts the round before its first
// frame, wins it when the roster loses its last human and loses it when the last flask or zombie
// is gone with humans left; on the way it raises the save signal, reports analytics and stores
// the next level number. Completed and Failed are final until the scene reloads.
#pragma once

#include "engine/core/Signal.h"
#include "game/enums/RoundState.h"
#include "game/utilities/Singleton.h"

namespace Orvekin::Gameplay {

/// The round state machine.
class GameState : public Utilities::Singleton<GameState> {
public:
    /// Raised when the round enters InProgress.
    Engine::Signal<> OnRoundStart;
    /// Raised when the round enters Completed.
    Engine::Signal<> OnRoundComplete;
    /// Raised when the round enters Failed.
    Engine::Signal<> OnRoundFail;

    /// The current state; OnHold until the first frame.
    Enums::RoundState State() const { return state; }

    /// OnHold → InProgress, then level-start analytics. An argument error from any other state.
    void StartRound();
    /// InProgress → Completed, then the save signal, level-complete analytics and the next level
    /// number stored (no reload). An argument error from any other state.
    void Win();
    /// InProgress → Failed when no charge, no flask in the air and no zombie are left while a
    /// human is; otherwise nothing.
    void CheckForLose();

    /// Checks that the settings hold what a round can not do without.
    void OnCreate() override;
    void OnStart() override;

private:
    void Lose();
    /// Stores `next` after checking that the round is in `from`; raises the state's signal.
    void Transition(Enums::RoundState from, Enums::RoundState next);
    void SetState(Enums::RoundState next);

    Enums::RoundState state = Enums::RoundState::OnHold;
};

}  // namespace Orvekin::Gameplay
