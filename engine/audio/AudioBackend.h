// AudioBackend: what the Audio service needs of a sound device: decode clips, start one-shot
// voices, stop them, pause everything. Implementations: SdlAudioBackend (engine/platform) and
// NullAudioBackend (records, plays nothing).
#pragma once

#include <cstdint>
#include <vector>

namespace Engine {

class AudioClip;

/// A playing sound; 0 means none. Ids are never reused within a backend.
using VoiceId = uint64_t;

/// A device that mixes one-shot voices.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    /// Short name for messages ("SDL2_mixer", "null").
    virtual const char* Name() const = 0;
    /// Decodes a clip from its file's bytes (header already checked) and returns its handle;
    /// a file the device can not decode throws Error(Data) naming the clip's path.
    virtual uint64_t LoadClip(const AudioClip& clip, const std::vector<uint8_t>& bytes) = 0;
    /// Frees a handle returned by LoadClip (every voice of it has been stopped).
    virtual void UnloadClip(uint64_t handle) = 0;
    /// Starts the clip once at `volume` (0 to 1) over whatever plays; 0 when no voice was free.
    virtual VoiceId Play(const AudioClip& clip, float volume) = 0;
    /// Cuts a voice off; nothing when it has ended.
    virtual void Stop(VoiceId voice) = 0;
    /// True while the voice sounds.
    virtual bool IsPlaying(VoiceId voice) const = 0;
    /// Pauses (true) or resumes (false) every voice.
    virtual void SetPaused(bool paused) = 0;
    /// Once per frame with the real elapsed seconds; a device with its own clock ignores it.
    virtual void Advance(float /*realSeconds*/) {}
};

}  // namespace Engine
