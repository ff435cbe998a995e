// LevelAttemptCounter: counts, per 1-based level number, how many times a level has been
// started, and writes the counts to the progress store at every save signal.
#pragma once

#include "engine/services/PreferenceStore.h"
#include "game/utilities/Singleton.h"

namespace Orvekin::System {

/// One attempt per scene creation for the level number it plays.
class LevelAttemptCounter : public Utilities::Singleton<LevelAttemptCounter> {
public:
    /// The count stored for the current level number + 1; a missing-key error when absent.
    int GetAttemptForThisLevel() const;

    void OnStart() override;
    void OnDestroy() override;

private:
    static int64_t CurrentKey();
    void IncrementAttempt();
    void SaveAttempts();
    /// The stored progress was deleted: forget the counts and stop writing them, so the reload
    /// that follows writes no old attempts back (the next scene counts afresh).
    void DropAttempts();

    /// Attempts by 1-based level number (64-bit keys: one past the largest 32-bit level number).
    Engine::IntMap levelsAttempts;
};

}  // namespace Orvekin::System
