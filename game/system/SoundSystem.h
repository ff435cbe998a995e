// SoundSystem: plays short sound effects by type through one audio source, and is the one
// switch that mutes them (set by the settings panel from the stored value and the player's taps).
// Game moments (a throw, a burst, a turn, the round's end, a tap on the interface) play through
// PlayFeedback, which does nothing when the scene has no sound system.
#pragma once

#include <map>

#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "game/enums/SoundType.h"
#include "game/settings/SoundSettings.h"
#include "game/utilities/Singleton.h"

namespace Engine {
class Selectable;
}

namespace Orvekin::System {

/// Sound playback and the mute switch.
class SoundSystem : public Utilities::Singleton<SoundSystem> {
public:
    /// Whether sounds play; turning it off cuts what is playing.
    bool SoundEnabled() const { return soundEnabled; }
    void SetSoundEnabled(bool enabled);
    /// Plays one variant of `sound`, over anything already playing; nothing while muted. The
    /// variant is drawn from the system's own random source, never the game's: whether and how
    /// often sounds play must not change what the seeded game does (replays, scripted runs).
    void PlaySound(Enums::SoundType sound);

    /// Plays `sound` for a game moment through the scene's sound system, when there is one (tests
    /// and tools run scenes without): a sound is feedback, so a fault of the sound table is logged
    /// with the sound system named and the moment goes on. A type that already played in this frame,
    /// or less than `repeatGap` real seconds ago, is not played again, so a burst that turns a crowd
    /// is heard as one turn, not thirty stacked.
    static void PlayFeedback(Enums::SoundType sound);

    /// Registers, then hears every click on the interface (a Click).
    void OnCreate() override;

    static void Describe(Engine::TypeBuilder<SoundSystem>& t) {
        Singleton::Describe(t);
        t.Field("soundSettings", &SoundSystem::soundSettings).Field("source", &SoundSystem::source).Field("repeatGap", &SoundSystem::repeatGap);
    }

private:
    struct LastPlay {
        uint64_t frame;
        double realTime;
    };
    void PlayClick(Engine::Selectable&) { PlayFeedback(Enums::SoundType::Click); }

    Settings::SoundSettings* soundSettings = nullptr;
    Engine::Ref<Engine::AudioSource> source;
    /// Real seconds within which a second feedback play of one type is dropped.
    float repeatGap = 0.05f;
    bool soundEnabled = false;
    Engine::RandomSource variants{0x736f756e64};  // the same variants in every run
    std::map<Enums::SoundType, LastPlay> lastFeedback;
};

}  // namespace Orvekin::System
