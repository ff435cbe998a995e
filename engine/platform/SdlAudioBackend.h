// SdlAudioBackend: the sound device through SDL2_mixer. Each voice is one mixer channel; the
// channel count grows (up to 256) when every channel sounds. Used from the main thread only;
// only the opening may run elsewhere.
#pragma once

#include <future>
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;

namespace Engine {

/// Plays clips on the default audio device.
class SdlAudioBackend : public AudioBackend {
public:
    /// Opens the default device (44.1 kHz stereo); throws Error(MissingObject) naming SDL's reason.
    static std::unique_ptr<AudioBackend> Open();
    /// Open() on another thread: finding the devices can take a tenth of a second or more, which
    /// then overlaps the window's start. Call Window::StartVideo() first; get() gives Open()'s
    /// backend or rethrows its error.
    static std::future<std::unique_ptr<AudioBackend>> OpenInBackground();
    ~SdlAudioBackend() override;

    const char* Name() const override { return "SDL2_mixer"; }
    uint64_t LoadClip(const AudioClip& clip, const std::vector<uint8_t>& bytes) override;
    void UnloadClip(uint64_t handle) override;
    VoiceId Play(const AudioClip& clip, float volume) override;
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override;
    void SetPaused(bool paused) override;

private:
    SdlAudioBackend() = default;
    int FreeChannel();
    int ChannelOf(VoiceId voice) const;

    std::vector<Mix_Chunk*> chunks_;       ///< by handle − 1; null once unloaded
    std::vector<VoiceId> channelVoice_;    ///< the voice last started on each channel
    VoiceId nextVoice_ = 0;
};

}  // namespace Engine
