// The settings menu's switches, start-up and open and close animations. The scale tween is keyed
// by the menu's transform and the fade by its canvas group, so each Show or Hide kills the
// other's and an interrupted animation's completion never runs.
#include "game/ui/SettingsPanel.h"

#include "engine/core/Object.h"
#include "engine/events/EventLog.h"
#include "engine/services/Device.h"
#include "engine/services/Haptics.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiTweens.h"
#include "game/system/PlayerProgress.h"
#include "game/system/SoundSystem.h"

namespace Orvekin::UI {

using Enums::SaveKey;
using System::PlayerProgress;

namespace {

// Both setters call this last, after the switch is applied and stored. Start-up uses the same
// setters, so every scene load emits both events too.
void EmitSwitch(const char* name, bool on) { Engine::EmitEvent("switch", {{"name", name}, {"on", on}}); }

}  // namespace

void SettingsPanel::RequireReferences() const {
    // Names the first unset reference in this order: with menuGroup and sound both unset, the
    // message says menuGroup. The two optional buttons are not checked here; their uses test them
    // instead.
    const char* missing = !menuGroup ? "menuGroup" : !menuTransform ? "menuTransform" : !sound ? "sound" : !vibration ? "vibration" : nullptr;
    if (missing)
        throw Engine::Error(Engine::ErrorKind::MissingObject, "SettingsPanel on '" + GetObject().Path() + "' needs its " + missing + " set");
}

void SettingsPanel::OnStart() {
    RequireReferences();
    // Must be read before any animation runs: Hide leaves the transform at zero scale, and this
    // copy is the size that Show grows back to.
    menuScale = menuTransform->LocalScale();
    // The second argument applies when nothing is stored yet, and the setter writes the result
    // back, so a first run stores sound on and vibration off.
    SetSoundEnabled(PlayerProgress::LoadValue(SaveKey::SoundEnabled, true));
    SetVibrationEnabled(PlayerProgress::LoadValue(SaveKey::HapticEnabled, false));
    if (restorePurchasesButton && !Engine::App::Current()->GetService<Engine::Device>().IsAndroid()) restorePurchasesButton->SetActive(false);
    menuGroup->SetInteractable(false);
    menuGroup->GetObject().SetActive(false);
    isShown = false;
}

void SettingsPanel::SetSoundEnabled(bool on) {
    soundEnabled = on;
    System::SoundSystem* system = System::SoundSystem::Instance();
    if (!system) throw Engine::Error(Engine::ErrorKind::MissingObject, "SettingsPanel on '" + GetObject().Path() + "' needs a SoundSystem in the scene");
    system->SetSoundEnabled(on);
    sound->SetSprite(soundStates[on ? 0 : 1]);
    PlayerProgress::SaveValue(SaveKey::SoundEnabled, on);
    EmitSwitch("sound", on);
}

void SettingsPanel::SetVibrationEnabled(bool on) {
    vibrationEnabled = on;
    Engine::App::Current()->GetService<Engine::Haptics>().SetEnabled(on);
    vibration->SetSprite(vibrationStates[on ? 0 : 1]);
    PlayerProgress::SaveValue(SaveKey::HapticEnabled, on);
    EmitSwitch("vibration", on);
}

void SettingsPanel::KillScale() { Engine::Tweens::Running().Kill(*menuTransform); }

void SettingsPanel::KillFade() { Engine::Tweens::Running().Kill(*menuGroup); }

void SettingsPanel::Show() {
    RequireReferences();
    isShown = true;
    // A shrink still running from Hide would otherwise reach its completion and deactivate the
    // menu just reopened.
    KillScale();
    menuGroup->GetObject().SetActive(true);
    // Growth restarts from zero even when a close was cut short, whereas the opacity is not reset
    // and fades on from its present value.
    menuTransform->SetLocalScale({0, 0, 0});
    // The completion holds its own reference, not `this`, and tests it, since the group may be
    // gone when the tween ends.
    Engine::Ref<Engine::CanvasGroup> group = menuGroup;
    Engine::Tween::ScaleLocal(*menuTransform, menuScale, tweenDuration).SetEase(Engine::Ease::OutBack).OnComplete([group] {
        if (group) group->SetInteractable(true);
    });
    // Has to come before the new fade, which shares the same key and would be killed with the old
    // one.
    KillFade();
    Engine::TweenFade(*menuGroup, 1, kFadeShare * tweenDuration);
    if (settingsButton) settingsButton->SetActive(false);
    Emit();
}

void SettingsPanel::Hide() {
    RequireReferences();
    isShown = false;
    // Also drops the completion of an unfinished Show, which would make the closing menu touchable
    // again.
    KillScale();
    Engine::Ref<Engine::Object> menu(&menuGroup->GetObject());
    Engine::Tween::ScaleLocal(*menuTransform, {0, 0, 0}, tweenDuration).SetEase(Engine::Ease::InBack).OnComplete([menu] {
        if (menu) menu->SetActive(false);
    });
    menuGroup->SetInteractable(false);
    KillFade();
    // At the default 0.3 s the fade waits 0.075 s and runs 0.225 s, ending at 0.3 s just as the
    // shrink does.
    Engine::TweenFade(*menuGroup, 0, kFadeShare * tweenDuration).SetDelay((1 - kFadeShare) * tweenDuration);
    if (settingsButton) settingsButton->SetActive(true);
    Emit();
}

void SettingsPanel::Emit() const { Engine::EmitEvent("settings", {{"shown", isShown}}); }

}  // namespace Orvekin::UI
