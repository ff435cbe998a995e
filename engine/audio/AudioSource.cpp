// AudioSource: keeps the voices it started so Stop can cut exactly those.
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/core/App.h"
#include "engine/core/Format.h"
#include "engine/core/Object.h"

namespace Engine {

namespace {
// Plays clips through the running App's Audio service and remembers the ids of the voices started.
// Stop and IsPlaying consult only those ids, so other sources' sounds are unaffected.
Audio& TheAudio() {
    App* app = App::Current();
    if (!app) throw Error(ErrorKind::MissingObject, "AudioSource used with no App running");
    return app->GetService<Audio>();
}
}  // namespace

void AudioSource::Play(const AudioClip& clip, float volumeScale) {
    if (!IsActiveAndEnabled()) {
        Log::Warning(Format("Audio source on '{0}' is disabled: clip '{1}' not played", GetObject().Path(), clip.Path()));
        return;
    }
    Audio& audio = TheAudio();
    // Drops finished voices at each play, which keeps the list from growing with every sound.
    std::erase_if(voices_, [&](VoiceId v) { return !audio.IsPlaying(v); });
    VoiceId voice = audio.Play(clip, volume, volumeScale, GetObject().Path());
    if (voice != 0) voices_.push_back(voice);
}

void AudioSource::Stop() {
    // With nothing recorded, disabling a source needs no running App.
    if (voices_.empty()) return;
    std::vector<VoiceId> voices;
    // The list is emptied before OnStop is raised, so a handler calling back into this source sees
    // no old voices.
    voices.swap(voices_);
    TheAudio().Stop(voices, GetObject().Path());
}

bool AudioSource::IsPlaying() const {
    if (voices_.empty()) return false;
    Audio& audio = TheAudio();
    return std::any_of(voices_.begin(), voices_.end(), [&](VoiceId v) { return audio.IsPlaying(v); });
}

}  // namespace Engine
