// Audio: the App service that owns the sound backend and every loaded clip. It starts on the null
// backend (headless, tests); Open() switches to a device, or stays null with one warning.
// OpenWhenReady() takes a device still being opened elsewhere and switches at the first frame after.
#pragma once

#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/App.h"
#include "engine/core/Signal.h"

namespace Engine {

class NullAudioBackend;

/// Raised for every sound started.
struct AudioPlayEvent {
    const AudioClip& clip;
    float volume;       ///< volume the voice got (source volume × volume scale, 0 to 1)
    float volumeScale;  ///< the scale given to Play
    std::string_view source;  ///< path of the playing source's object
    VoiceId voice;
};

/// Raised when stopping a source cut at least one sounding voice.
struct AudioStopEvent {
    std::string_view source;  ///< path of the stopped source's object
    int cut;                  ///< voices that were still sounding and were cut off
};

/// Sound output of the App.
class Audio : public Service {
public:
    using BackendFactory = std::function<std::unique_ptr<AudioBackend>()>;

    explicit Audio(App& app);
    ~Audio() override;

    /// Opens a device backend made by `open`; when it throws (no device), logs one warning and keeps
    /// the null backend. Call it before loading clips. True when the device is in use.
    bool Open(const BackendFactory& open);
    /// Takes a device that is still opening (finding an audio device can take a tenth of a second):
    /// until it is ready sounds go to the null backend, recorded, not heard; at the first frame after
    /// that the service switches over (or stays null with one warning) and moves every loaded clip.
    void OpenWhenReady(std::future<std::unique_ptr<AudioBackend>> pending);
    /// The backend in use.
    AudioBackend& Backend() { return *backend_; }
    /// The null backend's record when it is in use, else nullptr.
    NullAudioBackend* Recorder();

    /// Loads a clip once per resource path from `file`; later calls return the same clip.
    /// A missing or malformed file throws Error naming the path. The clip plays only through this
    /// service: one kept after the service is gone is refused by any other.
    std::shared_ptr<const AudioClip> LoadClip(const std::string& path, const std::filesystem::path& file);
    /// The clip loaded under `path`, or nullptr.
    const AudioClip* FindClip(std::string_view path) const;

    /// Starts `clip` once at `volumeScale` × `sourceVolume` (clamped to 0..1); used by AudioSource.
    VoiceId Play(const AudioClip& clip, float sourceVolume, float volumeScale, std::string_view source);
    /// Cuts the given voices off and raises OnStop when one was sounding; used by AudioSource.
    void Stop(const std::vector<VoiceId>& voices, std::string_view source);
    /// True while the voice sounds.
    bool IsPlaying(VoiceId voice) const { return backend_->IsPlaying(voice); }
    /// Pauses every voice while the application is in the background.
    void SetPaused(bool paused);

    /// Every play, with clip, volume and source: the runner writes `sound` events from it.
    Signal<const AudioPlayEvent&> OnPlay;
    /// Every stop that cut a sound off.
    Signal<const AudioStopEvent&> OnStop;

private:
    bool Adopt(const BackendFactory& open);
    void SwitchWhenReady();

    App& app_;
    std::unique_ptr<AudioBackend> backend_;
    std::future<std::unique_ptr<AudioBackend>> pending_;
    bool paused_ = false;
    std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> clips_;
};

}  // namespace Engine
