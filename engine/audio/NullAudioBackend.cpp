// NullAudioBackend: a list of sounding voices aged by the frame clock, and the record.
#include "engine/audio/NullAudioBackend.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"

namespace Engine {

uint64_t NullAudioBackend::LoadClip(const AudioClip&, const std::vector<uint8_t>&) { return ++nextClip_; }

VoiceId NullAudioBackend::Play(const AudioClip& clip, float volume) {
    VoiceId id = ++nextVoice_;
    records_.push_back({Record::Kind::Play, clip.Path(), volume, id});
    if (clip.Duration() > 0) voices_.push_back({id, clip.Path(), clip.Duration()});
    return id;
}

void NullAudioBackend::Stop(VoiceId voice) {
    auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == voice; });
    if (it == voices_.end()) return;
    records_.push_back({Record::Kind::Stop, it->clip, 0.f, voice});
    voices_.erase(it);
}

bool NullAudioBackend::IsPlaying(VoiceId voice) const {
    return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == voice; });
}

void NullAudioBackend::Advance(float realSeconds) {
    if (paused_) return;
    for (Voice& v : voices_) v.remaining -= realSeconds;
    std::erase_if(voices_, [](const Voice& v) { return v.remaining <= 0; });
}

}  // namespace Engine
