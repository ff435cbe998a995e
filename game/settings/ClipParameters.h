// ClipParameters: one sound variant — a clip and its volume factor.
#pragma once

#include <memory>

#include "engine/assets/TypeRegistry.h"
#include "engine/audio/AudioClip.h"

namespace Orvekin::Settings {

/// A clip and the volume it plays at (0..1).
class ClipParameters {
public:
    ORVEKIN_RECORD;
    const std::shared_ptr<const Engine::AudioClip>& Clip() const { return clip; }
    float Volume() const { return volume; }

    static void Describe(Engine::TypeBuilder<ClipParameters>& t) {
        t.Field("clip", &ClipParameters::clip).Field("volume", &ClipParameters::volume);
    }

private:
    std::shared_ptr<const Engine::AudioClip> clip;
    float volume = 0.5f;
};

}  // namespace Orvekin::Settings
