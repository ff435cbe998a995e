// NullAudioBackend: a list of sounding voices aged by the frame clock, and the record.
#include "engine/audio/NullAudioBackend.h"

#include <algorithm>
#include <utility>

#include "engine/audio/AudioClip.h"

namespace Engine {

uint64_t NullAudioBackend::LoadClip(const AudioClip&, const std::vector<uint8_t>&) { return ++nextClip_; }

void NullAudioBackend::Keep(Record record) {
    // A headless hour plays thousands of sounds: the oldest half goes once the record is full.
    if (records_.size() >= kMaxRecords) records_.erase(records_.begin(), records_.begin() + kMaxRecords / 2);
    records_.push_back(std::move(record));
}

VoiceId NullAudioBackend::Play(const AudioClip& clip, float volume) {
    VoiceId id = ++nextVoice_;
    Keep({Record::Kind::Play, clip.Path(), volume, id});
    if (clip.Duration() > 0) voices_.push_back({id, clip.Path(), clip.Duration()});
    return id;
}

void NullAudioBackend::Stop(VoiceId voice) {
    auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == voice; });
    if (it == voices_.end()) return;
    Keep({Record::Kind::Stop, it->clip, 0.f, voice});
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
