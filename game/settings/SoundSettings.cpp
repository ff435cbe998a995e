// Variant choice among a sound type's clips.
#include "game/settings/SoundSettings.h"

#include "engine/core/Format.h"
#include "engine/core/Random.h"

namespace Orvekin::Settings {

// Resolves a sound type to one clip and its volume by scanning the table in order, checking the
// matching entry and drawing one of its variants. This overload only supplies the shared random
// source; the other does the work, so a caller can pass its own source to control the draw.
// Failures are thrown, and the two outputs are written only after every check has passed.
void SoundSettings::GetSoundClip(Enums::SoundType type, std::shared_ptr<const Engine::AudioClip>& clip, float& volume) const {
    GetSoundClip(type, clip, volume, Engine::Random::Source());
}

void SoundSettings::GetSoundClip(Enums::SoundType type, std::shared_ptr<const Engine::AudioClip>& clip, float& volume,
                                 Engine::RandomSource& random) const {
    for (size_t entry = 0; entry < sounds.size(); ++entry) {
        const Sound& sound = sounds[entry];
        // The first entry with the type decides: it either returns or throws, so a later entry
        // with the same type is not reached.
        if (sound.Type() != type) continue;
        if (sound.Clips().empty())
            throw Engine::Error(Engine::ErrorKind::Argument,
                                Engine::Format("{0}: the entry for {1} has no clips: add at least one", Path(), Engine::EnumName(type)));
        // Every variant is checked before the draw, so an unset one fails every play, not one in n.
        for (size_t i = 0; i < sound.Clips().size(); ++i)
            if (!sound.Clips()[i].Clip())
                throw Engine::Error(Engine::ErrorKind::Argument,
                                    Engine::Format("{0}: sounds[{1}] (type {2}) has no clip in clips[{3}]: set its \"clip\" to a "
                                                   "sound file such as \"sounds/Temp.wav\"",
                                                   Path(), entry, Engine::EnumName(type), i));
        // The draw is used directly as an index, so it relies on Range leaving out its upper
        // bound; a single clip gives Range(0, 1), hence index 0.
        const ClipParameters& chosen = sound.Clips()[static_cast<size_t>(random.Range(0, static_cast<int>(sound.Clips().size())))];
        clip = chosen.Clip();
        volume = chosen.Volume();
        return;
    }
    throw Engine::Error(Engine::ErrorKind::Argument, Engine::Format("В массиве звуков нет звука для типа {0}", Engine::EnumName(type)));
}

}  // namespace Orvekin::Settings
