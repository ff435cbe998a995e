// SoundSystem: plays short sound effects by type through one audio source, and is the one
// switch that mutes them (set by the settings panel from the stored value and the player's taps).
#pragma once

#include "engine/audio/AudioSource.h"
#include "game/enums/SoundType.h"
#include "game/settings/SoundSettings.h"
#include "game/utilities/Singleton.h"

namespace Orvekin::System {

/// Sound playback and the mute switch.
class SoundSystem : public Utilities::Singleton<SoundSystem> {
public:
    /// Whether sounds play; turning it off cuts what is playing.
    bool SoundEnabled() const { return soundEnabled; }
    void SetSoundEnabled(bool enabled);
    /// Plays one variant of `sound`, over anything already playing; nothing while muted.
    void PlaySound(Enums::SoundType sound);

    static void Describe(Engine::TypeBuilder<SoundSystem>& t) {
        Singleton::Describe(t);
        t.Field("soundSettings", &SoundSystem::soundSettings).Field("source", &SoundSystem::source);
    }

private:
    Settings::SoundSettings* soundSettings = nullptr;
    Engine::Ref<Engine::AudioSource> source;
    bool soundEnabled = false;
};

}  // namespace Orvekin::System
