// Attempt counting and saving on the progress store's save signal.
#include "game/system/LevelAttemptCounter.h"

#include <limits>

#include "game/gameplay/LevelLoader.h"
#include "game/system/PlayerProgress.h"

namespace Orvekin::System {

using Enums::SaveKey;

// Keeps a map from displayed level number to number of starts, loaded from the progress store when
// the scene starts and written back on its save signal. OnStart loads first, then subscribes, then
// counts the current start, so a later save already includes it. Every access goes through this
// key, which needs a LevelLoader in the scene.
int64_t LevelAttemptCounter::CurrentKey() {
    Gameplay::LevelLoader* loader = Gameplay::LevelLoader::Instance();
    if (!loader) throw Engine::Error(Engine::ErrorKind::MissingObject, "The attempt counter needs a LevelLoader in the scene");
    return loader->DisplayedLevelNumber();
}

void LevelAttemptCounter::OnStart() {
    levelsAttempts = PlayerProgress::LoadValue(SaveKey::LevelsAttempts, Engine::IntMap{});
    PlayerProgress::OnSave.Subscribe(this, &LevelAttemptCounter::SaveAttempts);
    PlayerProgress::OnProgressDeleted.Subscribe(this, &LevelAttemptCounter::DropAttempts);
    int64_t key = CurrentKey();
    // A level not met before starts at 0 and becomes 1 below; a stored 2 becomes 3.
    if (!levelsAttempts.count(key)) levelsAttempts[key] = 0;
    IncrementAttempt();
}

// Removes both subscriptions so that neither signal calls into a destroyed object.
void LevelAttemptCounter::OnDestroy() {
    PlayerProgress::OnSave.Unsubscribe(this, &LevelAttemptCounter::SaveAttempts);
    PlayerProgress::OnProgressDeleted.Unsubscribe(this, &LevelAttemptCounter::DropAttempts);
}

void LevelAttemptCounter::IncrementAttempt() {
    int32_t& count = levelsAttempts[CurrentKey()];
    if (count < std::numeric_limits<int32_t>::max()) ++count;  // a count that can not grow stays, never wraps
}

void LevelAttemptCounter::SaveAttempts() { PlayerProgress::SaveValue(SaveKey::LevelsAttempts, levelsAttempts); }

void LevelAttemptCounter::DropAttempts() {
    levelsAttempts.clear();
    // Clearing alone would not be enough: the next save signal would still write the map, now
    // empty, into the deleted progress.
    PlayerProgress::OnSave.Unsubscribe(this, &LevelAttemptCounter::SaveAttempts);
}

// Uses find so that a read cannot create an entry. After DropAttempts the current level has no
// entry, and this throws.
int LevelAttemptCounter::GetAttemptForThisLevel() const {
    int64_t key = CurrentKey();
    auto it = levelsAttempts.find(key);
    if (it == levelsAttempts.end())
        throw Engine::Error(Engine::ErrorKind::MissingKey, "No attempt is counted for level " + std::to_string(key));
    return it->second;
}

}  // namespace Orvekin::System
