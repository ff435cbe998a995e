// Progress keys, first-launch defaults and the save signal.
#include "game/system/PlayerProgress.h"

#include "engine/services/Device.h"

namespace Orvekin::System {

using Enums::SaveKey;

const std::map<SaveKey, std::string>& PlayerProgress::KeysDictionary() {
    static const std::map<SaveKey, std::string> keys = {
        {SaveKey::SoundEnabled, "Settings_SoundEnabled"},
        {SaveKey::HapticEnabled, "Settings_HapticEnabled"},
        {SaveKey::Level, "Progression_Level"},
        {SaveKey::TutorialComplete, "Progression_Tutorial"},
        {SaveKey::LevelsAttempts, "Analytics_LevelsAttempts"},
    };
    return keys;
}

const std::string& PlayerProgress::GetKeyID(SaveKey key) { return KeysDictionary().at(key); }

Engine::PreferenceStore& PlayerProgress::Store() {
    Engine::App* app = Engine::App::Current();
    if (!app) throw Engine::Error(Engine::ErrorKind::MissingObject, "The progress store needs a running App");
    return app->GetService<Engine::PreferenceStore>();
}

void PlayerProgress::CheckForProgressFile() { InitializeDefaults(); }

void PlayerProgress::InitializeDefaults() {
    // One save for all of them, and only the keys that hold nothing: a launch killed half-way
    // through an earlier first launch gets the rest now, and stored values are never replaced.
    Store().SetMissing({
        {GetKeyID(SaveKey::SoundEnabled), true},
        {GetKeyID(SaveKey::HapticEnabled), Engine::App::Current()->GetService<Engine::Device>().IsIPhone()},
        {GetKeyID(SaveKey::Level), int32_t{0}},
    });
}

void PlayerProgress::SaveProgress() { OnSave.Raise(); }

void PlayerProgress::DeleteProgress() {
    Store().DeleteAll();
    OnProgressDeleted.Raise();
    InitializeDefaults();
}

void PlayerProgress::OnPause(bool paused) {
    if (paused) SaveProgress();
}

}  // namespace Orvekin::System
