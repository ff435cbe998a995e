// Variant choice among a sound type's clips.
#include "game/settings/SoundSettings.h"

#include "engine/core/Format.h"
#include "engine/core/Random.h"

namespace Orvekin::Settings {

void SoundSettings::GetSoundClip(Enums::SoundType type, std::shared_ptr<const Engine::AudioClip>& clip, float& volume) const {
    for (const Sound& sound : sounds) {
        if (sound.Type() != type) continue;
        if (sound.Clips().empty())
            throw Engine::Error(Engine::ErrorKind::Argument,
                                Engine::Format("{0}: the entry for {1} has no clips: add at least one", Path(), Engine::EnumName(type)));
        const ClipParameters& chosen = sound.Clips()[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(sound.Clips().size())))];
        clip = chosen.Clip();
        volume = chosen.Volume();
        return;
    }
    throw Engine::Error(Engine::ErrorKind::Argument, Engine::Format("В массиве звуков нет звука для типа {0}", Engine::EnumName(type)));
}

}  // namespace Orvekin::Settings
