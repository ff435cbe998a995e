// Catalogue lookups with the cycling rule, validation and entry labels.
#include "game/settings/LevelsSettings.h"

#include <algorithm>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "game/gameplay/LevelLoader.h"

namespace Orvekin::Settings {

using Engine::Error;
using Engine::ErrorKind;

// Turns an ever-growing 0-based level number into a catalogue entry. Loading logs bad data and
// carries on, so the lookups cope with it themselves: GetLevelIndex folds the number using the
// clamped start from CycleStartIndex, and Entry raises an index error for an empty catalogue.
// Labels are rebuilt by one method, on load and on edit alike.
void LevelsSettings::OnLoaded() {
    if (levels.empty()) {
        Engine::Log::Error(Engine::Format("{0}: field 'levels' is empty: add at least one level to the catalogue", Path()));
    } else if (startCycleWithLevel < 1 || startCycleWithLevel > LevelsCount()) {
        Engine::Log::Error(Engine::Format("{0}: field 'startCycleWithLevel' is {1} but must lie in 1..{2}; using {3}", Path(),
                                          startCycleWithLevel, LevelsCount(), CycleStartIndex() + 1));
    }
    OnEdited();
}

void LevelsSettings::OnEdited() {
    for (size_t i = 0; i < levels.size(); ++i) {
        std::string label = Engine::Format("Level {0}", i + 1);
        if (!levels[i].Description().empty()) label += " - " + levels[i].Description();
        levels[i].SetName(std::move(label));
    }
}

// With 5 entries, a setting of 3 gives 2, 0 gives 0 and 9 gives 4. The inner max keeps the upper
// bound from falling below 0 when the catalogue is empty.
int LevelsSettings::CycleStartIndex() const {
    // Clamped in a wider type: the smallest int minus one does not exist.
    return static_cast<int>(std::clamp(static_cast<long long>(startCycleWithLevel) - 1, 0LL,
                                       static_cast<long long>(std::max(LevelsCount() - 1, 0))));
}

// With 5 entries and the cycle starting at level 3 (a = 2, length = 3), n = 5 gives 2, n = 7 gives
// 4 and n = 8 gives 2 again. Negative numbers count as 0.
int LevelsSettings::GetLevelIndex(int n) const {
    int count = LevelsCount();
    if (n < 0) n = 0;
    if (n < count) return n;
    int a = CycleStartIndex();
    // At least 1 while the catalogue has entries, because the start is clamped; with none it is 0
    // and the division below would fail.
    int length = count - a;
    return n - ((n - a) / length) * length;
}

// Rises by one at each return to the start of the tail: with 5 entries and a = 2, n = 4 gives 0, n
// = 5 to 7 give 1 and n = 8 gives 2.
int LevelsSettings::GetCycleNumber(int n) const {
    int count = LevelsCount();
    if (n < count || count == 0) return 0;
    int a = CycleStartIndex();
    return (n - a) / (count - a);
}

const LevelConfig& LevelsSettings::Entry(int index) const {
    if (levels.empty())
        throw Error(ErrorKind::Index, Engine::Format("{0}: the level catalogue is empty: add a level to 'levels'", Path()));
    return levels[static_cast<size_t>(index)];
}

const Engine::TemplateRef<Engine::Object>& LevelsSettings::GetLevelPrefab(int level) const {
    // The empty test avoids GetLevelIndex's division by zero; Entry then throws before it uses the
    // 0.
    return Entry(levels.empty() ? 0 : GetLevelIndex(level)).Prefab();
}

const LevelConfig& LevelsSettings::GetCurrentLevelConfig() const {
    Gameplay::LevelLoader* loader = Gameplay::LevelLoader::Instance();
    if (!loader) throw Error(ErrorKind::MissingObject, "The current level needs a LevelLoader in the scene");
    return Entry(levels.empty() ? 0 : GetLevelIndex(loader->LevelNumber()));
}

}  // namespace Orvekin::Settings
