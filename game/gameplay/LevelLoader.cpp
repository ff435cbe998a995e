// Level choice at creation, tutorial placement, level changes and scene reloads.
#include "game/gameplay/LevelLoader.h"

#include <algorithm>
#include <limits>

#include "engine/core/Format.h"
#include "engine/events/EventLog.h"
#include "engine/ui/Canvas.h"
#include "game/settings/GameSettings.h"
#include "game/system/PlayerProgress.h"
#include "game/ui/UIProvider.h"

namespace Orvekin::Gameplay {

using Enums::SaveKey;
using System::PlayerProgress;

void LevelLoader::OnCreate() {
    if (!RegisterSingleton()) return;  // a duplicate: its object is gone
    levelNumber = PlayerProgress::LoadValue(SaveKey::Level, int32_t{0});
    if (levelNumber < 0) {
        // A damaged or hand-edited save must not index the catalogue backwards.
        Engine::Log::Warning(Engine::Format("Stored level number {0} is negative; playing level number 0", levelNumber));
        levelNumber = 0;
    }
    LoadLevel();
}

void LevelLoader::LoadLevel() {
    if (!levelsSettings)
        throw Engine::Error(Engine::ErrorKind::MissingObject, "LevelLoader on '" + GetObject().Name() + "' needs its levelsSettings set");
    if (levelsSettings->LevelsCount() < 1) return;
    const auto& prefab = levelsSettings->GetLevelPrefab(levelNumber);
    prefab.Instantiate();
    Engine::EmitEvent("level_load", {{"number", levelNumber},
                                     {"index", levelsSettings->GetLevelIndex(levelNumber)},
                                     {"template", prefab ? prefab.asset->Path() : std::string()}});
}

void LevelLoader::OnStart() {
    if (levelNumber != 0) return;
    if (PlayerProgress::LoadValue(SaveKey::TutorialComplete, false)) return;
    const auto& tutorial = Settings::GameSettings::Instance()->TutorialPrefab();
    if (!tutorial) return;  // no tutorial template in this build of the settings
    UI::UIProvider* ui = UI::UIProvider::Instance();
    if (!ui) throw Engine::Error(Engine::ErrorKind::MissingObject, "The tutorial needs a UIProvider in the scene to find the main canvas");
    tutorial.Instantiate(&ui->MainCanvas().GetObject());
}

void LevelLoader::CheckLevel(int32_t number) const {
    // The next scene places its level while it is being created, after this one is gone: a level
    // that cannot be built would leave the player in an empty world. Building it once here, with no
    // hook run, makes the change fail while this scene is whole and the stored number untouched.
    if (!levelsSettings || levelsSettings->LevelsCount() < 1) return;
    const auto& prefab = levelsSettings->GetLevelPrefab(std::max(number, int32_t{0}));
    if (prefab) prefab.Check();
}

void LevelLoader::StoreLevel(int level) { PlayerProgress::SaveValue(SaveKey::Level, static_cast<int32_t>(level)); }

void LevelLoader::SwitchTo(int32_t level) {
    CheckLevel(level);
    StoreLevel(level);
    Reload();
}

void LevelLoader::IncrementLevel(bool reloadScene) {
    int32_t next = levelNumber + (levelNumber < std::numeric_limits<int32_t>::max() ? 1 : 0);
    if (next == levelNumber) {
        // The stored number is 32-bit: the last one is played again rather than wrapping to a negative.
        Engine::Log::Warning(Engine::Format("Level number {0} is the largest that can be stored; it stays", levelNumber));
    }
    if (reloadScene) {
        SwitchTo(next);
    } else {
        StoreLevel(next);
    }
}

void LevelLoader::DecrementLevel() {
    if (levelNumber < 1) return;
    SwitchTo(levelNumber - 1);
}

void LevelLoader::LoadLevelByIndex(int index) { SwitchTo(index); }

void LevelLoader::ReloadScene() {
    CheckLevel(PlayerProgress::LoadValue(SaveKey::Level, int32_t{0}));
    Reload();
}

void LevelLoader::Reload() {
    PlayerProgress::SaveProgress();
    Engine::App& app = *Engine::App::Current();
    app.LoadScene(app.ActiveScene().BuildIndex());
}

}  // namespace Orvekin::Gameplay
