// NullAudioBackend: plays nothing and records every play and stop, for headless runs, tests and
// machines without a sound device. Voices last their clip's duration on the frame clock.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace Engine {

/// A backend that keeps a record instead of making sound.
class NullAudioBackend : public AudioBackend {
public:
    /// One recorded call.
    struct Record {
        enum class Kind { Play, Stop } kind;
        std::string clip;  ///< resource path of the clip
        float volume;      ///< volume the voice started with
        VoiceId voice;
    };

    const char* Name() const override { return "null"; }
    uint64_t LoadClip(const AudioClip& clip, const std::vector<uint8_t>& bytes) override;
    void UnloadClip(uint64_t) override {}
    VoiceId Play(const AudioClip& clip, float volume) override;
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override;
    void SetPaused(bool paused) override { paused_ = paused; }
    void Advance(float realSeconds) override;

    /// Most calls the record holds; past it the oldest half is dropped, so a long headless run
    /// does not grow (the record keeps at least the last kMaxRecords / 2 calls).
    static constexpr size_t kMaxRecords = 8192;
    /// Every play and every stop that cut a sounding voice, in call order (the recent ones).
    const std::vector<Record>& Records() const { return records_; }
    /// Number of voices sounding now.
    size_t PlayingCount() const { return voices_.size(); }
    bool IsPaused() const { return paused_; }

private:
    void Keep(Record record);

    struct Voice {
        VoiceId id;
        std::string clip;
        float remaining;
    };
    std::vector<Record> records_;
    std::vector<Voice> voices_;
    VoiceId nextVoice_ = 0;
    uint64_t nextClip_ = 0;
    bool paused_ = false;
};

}  // namespace Engine
