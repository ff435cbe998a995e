// LevelsSettings: the ordered level catalogue and its cycling rule (Settings/LevelsSettings).
// Level numbers grow for ever; past the last entry, play repeats the tail that starts at
// `startCycleWithLevel`.
#pragma once

#include <vector>

#include "game/settings/LevelConfig.h"
#include "game/utilities/StaticScriptableObject.h"

namespace Orvekin::Settings {

/// The level catalogue.
class LevelsSettings : public Utilities::StaticScriptableObject<LevelsSettings> {
public:
    /// Number of entries.
    int LevelsCount() const { return static_cast<int>(levels.size()); }
    const std::vector<LevelConfig>& Levels() const { return levels; }
    int StartCycleWithLevel() const { return startCycleWithLevel; }
    /// The template of the entry for level number `level`.
    const Engine::TemplateRef<Engine::Object>& GetLevelPrefab(int level) const;
    /// The entry for the level number the level loader holds.
    const LevelConfig& GetCurrentLevelConfig() const;
    /// How many times the player has passed the catalogue's end at level number `level`.
    int GetCycleNumber(int level) const;

    /// Checks the catalogue once loaded: an empty one, or a start of the cycle outside
    /// 1..count, is logged as an error naming the field; lookups then use the nearest valid value.
    void OnLoaded() override;
    /// Recomputes every entry's label.
    void OnEdited() override;
    /// The catalogue index of a level number (used by the lookups and by tests).
    int GetLevelIndex(int levelNumber) const;

    static void Describe(Engine::TypeBuilder<LevelsSettings>& t) {
        t.Field("startCycleWithLevel", &LevelsSettings::startCycleWithLevel).Field("levels", &LevelsSettings::levels);
    }

private:
    /// The first 0-based index of the repeating tail, clamped into the catalogue.
    int CycleStartIndex() const;
    const LevelConfig& Entry(int index) const;

    int startCycleWithLevel = 1;
    std::vector<LevelConfig> levels;
};

}  // namespace Orvekin::Settings
