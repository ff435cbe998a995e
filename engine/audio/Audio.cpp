// Audio: backend choice with fallback, the clip cache, play and stop with their signals.
#include "engine/audio/Audio.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Error.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"

namespace Engine {

namespace {
// Keeps one sound backend and a cache of clips by resource path, and signals plays and stops. The
// constructor installs a null backend, which Open replaces at once or SwitchWhenReady replaces
// from the Input phase, both through Adopt. A clip's handle belongs to the backend that decoded
// it, so Open refuses to run once clips exist, while SwitchWhenReady decodes them all again.
std::vector<uint8_t> ReadClipFile(const std::string& path, const std::filesystem::path& file) {
    auto unreadable = [&] {
        return Error(ErrorKind::Argument, Format("Sound '{0}' can not be read from '{1}': check the path", path, file.string()));
    };
    // A folder opens as a stream on Linux, and reading it throws a bare stream failure.
    std::error_code ec;
    // With ec given, a missing path yields false instead of throwing, and the failed open below
    // reports it.
    if (std::filesystem::is_directory(file, ec)) throw unreadable();
    std::ifstream in(file, std::ios::binary);
    if (!in) throw unreadable();
    try {
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    } catch (const std::ios_base::failure&) {
        throw unreadable();
    }
}
}  // namespace

Audio::Audio(App& app) : app_(app), backend_(std::make_unique<NullAudioBackend>()) {
    // Sound runs on real time: a slowed or paused game clock does not stretch a clip.
    app.AddPhaseHook(Phase::Input, [this] {
        // Switching first lets a device adopted this frame receive this frame's Advance.
        SwitchWhenReady();
        backend_->Advance(app_.Clock().realDelta);
    });
}

Audio::~Audio() {
    // A device still opening is waited for and closed here, not on the thread that opens it.
    if (pending_.valid()) {
        try {
            // get() rethrows a failed opening, which must not leave a destructor. A device it does
            // return is destroyed at once.
            pending_.get();
        } catch (const std::exception&) {
            // no device: nothing to close
        }
    }
    // Callers may still hold these clips, but their samples are freed here, while backend_ is
    // still alive.
    for (auto& [path, clip] : clips_) backend_->UnloadClip(clip->BackendHandle());
}

bool Audio::Open(const BackendFactory& open) {
    if (!clips_.empty())
        throw Error(ErrorKind::Argument, Format("Audio::Open came after {0} clips were loaded: open the device first", clips_.size()));
    return Adopt(open);
}

void Audio::OpenWhenReady(std::future<std::unique_ptr<AudioBackend>> pending) {
    if (!pending.valid()) throw Error(ErrorKind::Argument, "Audio::OpenWhenReady needs a device that is opening");
    pending_ = std::move(pending);
}

bool Audio::Adopt(const BackendFactory& open) {
    std::string reason = "no backend was made";
    try {
        if (auto device = open()) {
            backend_ = std::move(device);
            // A pause requested before this backend existed is carried over to it.
            backend_->SetPaused(paused_);
            return true;
        }
    } catch (const std::exception& e) {
        reason = e.what();
    }
    Log::Warning(Format("No audio device ({0}): sounds are recorded, not heard", reason));
    return false;
}

void Audio::SwitchWhenReady() {
    if (!pending_.valid() || pending_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    // Adopt overwrites backend_, so the old one is held here: it is put back on failure, and on
    // success it must still free its own handles.
    std::unique_ptr<AudioBackend> recorder = std::move(backend_);
    // get() empties the future, so the switch is tried once, whether it succeeds or fails.
    if (!Adopt([this] { return pending_.get(); })) {
        backend_ = std::move(recorder);
        return;
    }
    // Sounds started on the recorder are over; the clips move to the device, read again from disk.
    for (auto& [path, clip] : clips_) {
        recorder->UnloadClip(clip->BackendHandle());
        // Zero replaces the freed handle first, so a failed reload cannot leave the clip with a
        // number from the old backend.
        clip->SetBackendHandle(0);
        try {
            clip->SetBackendHandle(backend_->LoadClip(*clip, ReadClipFile(path, clip->File())));
        } catch (const std::exception& e) {
            Log::Warning(Format("Sound '{0}' stays silent: {1}", path, e.what()));
        }
    }
}

void Audio::SetPaused(bool paused) {
    paused_ = paused;
    backend_->SetPaused(paused);
}

NullAudioBackend* Audio::Recorder() { return dynamic_cast<NullAudioBackend*>(backend_.get()); }

std::shared_ptr<const AudioClip> Audio::LoadClip(const std::string& path, const std::filesystem::path& file) {
    // A cached path wins, and `file` is then ignored.
    if (auto it = clips_.find(path); it != clips_.end()) return it->second;
    std::vector<uint8_t> bytes = ReadClipFile(path, file);
    auto clip = std::make_shared<AudioClip>(path, file, AudioFileInfo::Read(bytes, path));
    clip->SetBackendHandle(backend_->LoadClip(*clip, bytes));
    // The clip is cached only after parsing and decoding succeed, so a failed load can be tried
    // again.
    return clips_.emplace(path, std::move(clip)).first->second;
}

const AudioClip* Audio::FindClip(std::string_view path) const {
    auto it = clips_.find(path);
    return it == clips_.end() ? nullptr : it->second.get();
}

VoiceId Audio::Play(const AudioClip& clip, float sourceVolume, float volumeScale, std::string_view source) {
    // Compares addresses, not paths: a clip of the same path from another Audio carries a handle
    // foreign to this backend.
    if (FindClip(clip.Path()) != &clip)
        throw Error(ErrorKind::Argument, Format("Clip '{0}' was not loaded by this App's audio: load it through Audio::LoadClip", clip.Path()));
    // For example 0.8 × 1.5 gives 1.2, played at 1, while the event still reports the scale 1.5.
    float volume = std::clamp(sourceVolume * volumeScale, 0.f, 1.f);
    VoiceId voice = backend_->Play(clip, volume);
    OnPlay.Raise(AudioPlayEvent{clip, volume, volumeScale, source, voice});
    return voice;
}

void Audio::Stop(const std::vector<VoiceId>& voices, std::string_view source) {
    int cut = 0;
    for (VoiceId v : voices) {
        // Ended voices are not counted: of three ids with one finished, cut is 2.
        if (!backend_->IsPlaying(v)) continue;
        backend_->Stop(v);
        ++cut;
    }
    if (cut > 0) OnStop.Raise(AudioStopEvent{source, cut});
}

}  // namespace Engine
