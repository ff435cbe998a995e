// Muting and variant playback.
#include "game/system/SoundSystem.h"

namespace Orvekin::System {

void SoundSystem::SetSoundEnabled(bool enabled) {
    soundEnabled = enabled;
    if (!enabled) source->Stop();
}

void SoundSystem::PlaySound(Enums::SoundType sound) {
    if (!soundEnabled) return;
    if (!soundSettings)
        throw Engine::Error(Engine::ErrorKind::MissingObject, "SoundSystem on '" + GetObject().Path() +
                                                                  "' has no soundSettings: set it to \"Settings/SoundSettings\"");
    std::shared_ptr<const Engine::AudioClip> clip;
    float volume = 0;
    soundSettings->GetSoundClip(sound, clip, volume);
    source->Play(*clip, volume);
}

}  // namespace Orvekin::System
