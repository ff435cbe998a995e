// Muting, variant playback, and the feedback plays of game moments.
#include "game/system/SoundSystem.h"

#include "engine/core/App.h"
#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"

namespace Orvekin::System {

// Plays sounds by type and thins out repeated feedback. Game moments and interface clicks enter
// through PlayFeedback, which finds the instance, applies the mute and repeat checks, and calls
// PlaySound under the App's guard. PlaySound repeats the mute check because it can also be called
// directly, and there its errors reach the caller.
void SoundSystem::OnCreate() {
    if (!RegisterSingleton()) return;  // a duplicate: its object is gone
    Engine::App* app = Engine::App::Current();
    if (Engine::EventSystem* events = app ? app->FindService<Engine::EventSystem>() : nullptr)
        events->OnClick.Subscribe(this, &SoundSystem::PlayClick);
}

void SoundSystem::SetSoundEnabled(bool enabled) {
    soundEnabled = enabled;
    if (!enabled) source->Stop();
}

void SoundSystem::PlaySound(Enums::SoundType sound) {
    if (!soundEnabled) return;
    if (!soundSettings)
        throw Engine::Error(Engine::ErrorKind::MissingObject, "SoundSystem on '" + GetObject().Path() +
                                                                  "' has no soundSettings: set it to \"Settings/SoundSettings\"");
    std::shared_ptr<const Engine::AudioClip> clip;
    float volume = 0;
    soundSettings->GetSoundClip(sound, clip, volume, variants);
    source->Play(*clip, volume);
}

void SoundSystem::PlayFeedback(Enums::SoundType sound) {
    SoundSystem* system = Instance();
    if (!system || !system->soundEnabled) return;
    const LastPlay now{Engine::Time::Frame(), Engine::Time::RealSince()};
    auto last = system->lastFeedback.find(sound);
    // With a gap of 0.05, a play at 10.00 s drops one at 10.03 s and lets one at 10.06 s through.
    // The frame test still drops same-frame repeats when the gap is 0.
    if (last != system->lastFeedback.end() &&
        (last->second.frame == now.frame || now.realTime - last->second.realTime < system->repeatGap))
        return;
    // Recorded before playing, so a play that fails also holds off repeats; dropped plays return
    // earlier and do not extend the gap.
    system->lastFeedback[sound] = now;
    Engine::App::Current()->Guard(*system, "PlaySound", [&] { system->PlaySound(sound); });
}

}  // namespace Orvekin::System
