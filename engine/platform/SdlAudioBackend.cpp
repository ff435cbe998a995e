// SdlAudioBackend: device start-up, chunk decoding from memory, channel bookkeeping.
#include "engine/platform/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/audio/AudioClip.h"
#include "engine/core/Error.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"

namespace Engine {

namespace {
constexpr int kFirstChannels = 32;
constexpr int kMaxChannels = 256;

void QuitAudio() { SDL_QuitSubSystem(SDL_INIT_AUDIO); }

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card ALSA prints a dozen lines of its own on standard error while SDL looks for
// a device; the failure reaches our log as one warning, so those lines are dropped. SDL loads ALSA
// at run time, so its message hook is found the same way (the library stays loaded for SDL).
void SilenceAlsaMessages() {
    static std::once_flag once;
    std::call_once(once, [] {
        void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (!alsa) return;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&IgnoreAlsaMessage);
    });
}
}  // namespace

std::unique_ptr<AudioBackend> SdlAudioBackend::Open() {
    SilenceAlsaMessages();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::string why = SDL_GetError();
        QuitAudio();
        throw Error(ErrorKind::MissingObject, Format("SDL audio could not start: {0}", why));
    }
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        std::string why = Mix_GetError();
        QuitAudio();
        throw Error(ErrorKind::MissingObject, Format("the audio device could not open: {0}", why));
    }
    std::unique_ptr<SdlAudioBackend> backend(new SdlAudioBackend());
    backend->channelVoice_.assign(static_cast<size_t>(Mix_AllocateChannels(kFirstChannels)), 0);
    return backend;
}

namespace {
using OpenPromise = std::promise<std::unique_ptr<AudioBackend>>;

int SettleOpen(void* data) {
    std::unique_ptr<OpenPromise> promise(static_cast<OpenPromise*>(data));
    try {
        promise->set_value(SdlAudioBackend::Open());
    } catch (...) {
        promise->set_exception(std::current_exception());
    }
    return 0;
}
}  // namespace

std::future<std::unique_ptr<AudioBackend>> SdlAudioBackend::OpenInBackground() {
    auto* promise = new OpenPromise();
    std::future<std::unique_ptr<AudioBackend>> opened = promise->get_future();
    // An SDL thread, not a std::thread: SDL frees what it keeps per thread (its error text) only for
    // threads it made. Without a thread the device opens here and now.
    if (SDL_Thread* thread = SDL_CreateThread(&SettleOpen, "orvekin-audio", promise))
        SDL_DetachThread(thread);
    else
        SettleOpen(promise);
    return opened;
}

SdlAudioBackend::~SdlAudioBackend() {
    Mix_HaltChannel(-1);
    for (Mix_Chunk* c : chunks_)
        if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    QuitAudio();
}

uint64_t SdlAudioBackend::LoadClip(const AudioClip& clip, const std::vector<uint8_t>& bytes) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk)
        throw Error(ErrorKind::Data, Format("Sound '{0}' could not be decoded: {1}", clip.Path(), Mix_GetError()));
    chunks_.push_back(chunk);
    return chunks_.size();
}

void SdlAudioBackend::UnloadClip(uint64_t handle) {
    if (handle == 0 || handle > chunks_.size() || !chunks_[handle - 1]) return;
    Mix_FreeChunk(chunks_[handle - 1]);  // halts the channels that play it
    chunks_[handle - 1] = nullptr;
}

int SdlAudioBackend::FreeChannel() {
    for (size_t ch = 0; ch < channelVoice_.size(); ++ch)
        if (!Mix_Playing(static_cast<int>(ch))) return static_cast<int>(ch);
    if (channelVoice_.size() >= kMaxChannels) return -1;
    int first = static_cast<int>(channelVoice_.size());
    channelVoice_.resize(static_cast<size_t>(Mix_AllocateChannels(first * 2)), 0);
    return first < static_cast<int>(channelVoice_.size()) ? first : -1;
}

VoiceId SdlAudioBackend::Play(const AudioClip& clip, float volume) {
    uint64_t handle = clip.BackendHandle();
    if (handle == 0 || handle > chunks_.size() || !chunks_[handle - 1])
        throw Error(ErrorKind::MissingObject, Format("Clip '{0}' is not loaded on the audio device", clip.Path()));
    int ch = FreeChannel();
    if (ch < 0) {
        Log::Warning(Format("All {0} audio channels sound: clip '{1}' skipped", kMaxChannels, clip.Path()));
        return 0;
    }
    // Volume first, so the voice never starts loud.
    Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME)));
    if (Mix_PlayChannel(ch, chunks_[handle - 1], 0) < 0) {
        Log::Warning(Format("Clip '{0}' could not play: {1}", clip.Path(), Mix_GetError()));
        return 0;
    }
    channelVoice_[static_cast<size_t>(ch)] = ++nextVoice_;
    return nextVoice_;
}

int SdlAudioBackend::ChannelOf(VoiceId voice) const {
    if (voice == 0) return -1;
    auto it = std::find(channelVoice_.begin(), channelVoice_.end(), voice);
    return it == channelVoice_.end() ? -1 : static_cast<int>(it - channelVoice_.begin());
}

void SdlAudioBackend::Stop(VoiceId voice) {
    int ch = ChannelOf(voice);
    if (ch >= 0 && Mix_Playing(ch)) Mix_HaltChannel(ch);
}

bool SdlAudioBackend::IsPlaying(VoiceId voice) const {
    int ch = ChannelOf(voice);
    return ch >= 0 && Mix_Playing(ch) != 0;
}

void SdlAudioBackend::SetPaused(bool paused) {
    if (paused) {
        Mix_Pause(-1);
    } else {
        Mix_Resume(-1);
    }
}

}  // namespace Engine
