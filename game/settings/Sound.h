// Sound: the variants that serve one sound type, an entry of SoundSettings.
#pragma once

#include <vector>

#include "game/enums/SoundType.h"
#include "game/settings/ClipParameters.h"

namespace Orvekin::Settings {

/// One sound type and its clip variants.
class Sound {
public:
    ORVEKIN_RECORD;
    Enums::SoundType Type() const { return type; }
    const std::vector<ClipParameters>& Clips() const { return clips; }

    static void Describe(Engine::TypeBuilder<Sound>& t) { t.Field("type", &Sound::type).Field("clips", &Sound::clips); }

private:
    Enums::SoundType type = Enums::SoundType::Temp;
    std::vector<ClipParameters> clips;
};

}  // namespace Orvekin::Settings
