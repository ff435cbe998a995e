// SoundSettings: the designer's sound table — for each sound type, clips and volumes. The sound
// system holds a reference to it (it is not reached by path).
#pragma once

#include <memory>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Random.h"
#include "game/settings/Sound.h"

namespace Orvekin::Settings {

/// The sound table.
class SoundSettings : public Engine::Asset {
public:
    const std::vector<Sound>& Sounds() const { return sounds; }
    /// Picks one variant of the first entry of `type` at random; an argument error when no
    /// entry has the type, the entry has no variant or one of its variants has no clip.
    void GetSoundClip(Enums::SoundType type, std::shared_ptr<const Engine::AudioClip>& clip, float& volume) const;
    /// The same, drawing the variant from `random` instead of the App's source.
    void GetSoundClip(Enums::SoundType type, std::shared_ptr<const Engine::AudioClip>& clip, float& volume, Engine::RandomSource& random) const;

    static void Describe(Engine::TypeBuilder<SoundSettings>& t) { t.Field("sounds", &SoundSettings::sounds); }

private:
    std::vector<Sound> sounds;
};

}  // namespace Orvekin::Settings
