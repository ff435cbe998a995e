// AudioSource: a component that plays one-shot clips through the Audio service. Each Play sounds
// over what is already playing; Stop cuts everything this source started.
#pragma once

#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Component.h"

namespace Engine {

class AudioClip;

/// Plays clips from its object.
class AudioSource : public Component {
public:
    /// The source's own volume (0 to 1); a play's volume is this times its volume scale.
    float volume = 1;

    /// Plays `clip` once over whatever this source plays, at `volume` × `volumeScale`.
    /// A source that is disabled or on an inactive object plays nothing and warns.
    void Play(const AudioClip& clip, float volumeScale = 1);
    /// Cuts off every sound this source is playing.
    void Stop();
    /// True while any sound this source started is still sounding.
    bool IsPlaying() const;

    /// A disabled or destroyed source falls silent, as one that leaves the scene would.
    void OnDisable() override { Stop(); }

private:
    std::vector<VoiceId> voices_;
};

}  // namespace Engine
