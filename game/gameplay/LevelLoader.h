// LevelLoader: decides which level the scene holds and puts it in — reads the stored level
// number when created, instantiates the matching catalogue template, places the tutorial on the
// first level until it is completed, and offers the only ways to change level.
#pragma once

#include "game/settings/LevelsSettings.h"
#include "game/utilities/Singleton.h"

namespace Orvekin::Gameplay {

/// Places the level and changes levels.
class LevelLoader : public Utilities::Singleton<LevelLoader> {
public:
    /// The 0-based level number of this scene, read once at creation.
    int LevelNumber() const { return levelNumber; }
    /// LevelNumber + 1: the number players see, analytics carry and attempts are counted under.
    /// Wider than the stored number, so the largest 32-bit level number still has its own.
    int64_t DisplayedLevelNumber() const { return int64_t{levelNumber} + 1; }

    /// Stores LevelNumber + 1 (the largest storable number stays, with a warning); reloads the
    /// scene when asked.
    void IncrementLevel(bool reloadScene);
    /// Stores LevelNumber − 1 and reloads; nothing at level number 0.
    void DecrementLevel();
    /// Stores `index` as the level number and reloads.
    void LoadLevelByIndex(int index);
    /// Raises the save signal, then loads the active scene again.
    void ReloadScene();
    // Every reload first builds the level the next scene will place (no hook runs): a level file
    // that cannot be built throws its data error here, this scene stays and, for the changes
    // above, the stored number stays as it was.

    void OnCreate() override;
    void OnStart() override;

    static void Describe(Engine::TypeBuilder<LevelLoader>& t) {
        Singleton::Describe(t);
        t.Field("levelsSettings", &LevelLoader::levelsSettings);
    }

private:
    void LoadLevel();
    void StoreLevel(int level);
    /// Throws the data error of the level that level number `number` plays, if it cannot be built.
    void CheckLevel(int32_t number) const;
    /// Checks, stores and reloads into level number `level`.
    void SwitchTo(int32_t level);
    /// The save signal, then the scene again.
    void Reload();

    Settings::LevelsSettings* levelsSettings = nullptr;
    int levelNumber = 0;
};

}  // namespace Orvekin::Gameplay
