// SettingsPanel: the pop-up settings menu opened from the gear button. Two switches, sound and
// vibration, take effect at once, show their state with an on or off picture and are kept in the
// progress store; the privacy and restore-purchases buttons do nothing (the latter is shown only
// on Android). The menu grows open with an overshoot and shrinks closed with an anticipation
// while its opacity fades, all on scaled time. One per scene, rebuilt with it, so the switches
// are read back from the store at every scene load.
#pragma once

#include <array>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Ref.h"
#include "engine/math/Vec.h"
#include "engine/registry/SpriteField.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiImage.h"
#include "game/utilities/Singleton.h"

namespace Orvekin::UI {

/// The settings menu and its switches.
class SettingsPanel : public Utilities::Singleton<SettingsPanel> {
public:
    /// The fades take this share of tweenDuration; a close's fade first waits for the rest, so it
    /// ends together with the shrink.
    static constexpr float kFadeShare = 0.75f;

    /// True from the start of Show until the start of Hide.
    bool IsShown() const { return isShown; }
    /// The switches as applied.
    bool SoundOn() const { return soundEnabled; }
    bool VibrationOn() const { return vibrationEnabled; }

    /// Opens the menu: grows from nothing to its authored scale (out-back), fades in, touchable
    /// once grown; hides the gear button.
    void Show();
    /// Closes the menu: untouchable at once, shrinks to nothing (in-back) and fades out, its
    /// object deactivated at the end; shows the gear button again.
    void Hide();
    /// Flips the sound switch.
    void ClickOnSound() { SetSoundEnabled(!soundEnabled); }
    /// Flips the vibration switch.
    void ClickOnVibration() { SetVibrationEnabled(!vibrationEnabled); }
    /// The privacy-consent button: no effect.
    void ClickOnGDPR() {}
    /// The restore-purchases button: no effect.
    void ClickOnRestorePurchases() {}

    /// Records the menu's scale, applies the stored switches, hides the restore button off
    /// Android and closes the menu at once.
    void OnStart() override;

    static void Describe(Engine::TypeBuilder<SettingsPanel>& t) {
        Singleton::Describe(t);
        t.Field("menuGroup", &SettingsPanel::menuGroup)
            .Field("tweenDuration", &SettingsPanel::tweenDuration)
            .Field("settingsButton", &SettingsPanel::settingsButton)
            .Field("menuTransform", &SettingsPanel::menuTransform)
            .Field("restorePurchasesButton", &SettingsPanel::restorePurchasesButton)
            .Field("sound", &SettingsPanel::sound)
            .Field("soundStates", &SettingsPanel::soundStates)
            .Field("vibration", &SettingsPanel::vibration)
            .Field("vibrationStates", &SettingsPanel::vibrationStates);
    }

private:
    /// Applies the sound switch: the sound system, the picture (0 on, 1 off), the store.
    void SetSoundEnabled(bool on);
    /// Applies the vibration switch: the haptics switch, the picture (0 on, 1 off), the store.
    void SetVibrationEnabled(bool on);
    /// Stops the menu's scale tween and fade where they are, without their completions.
    void KillScale();
    void KillFade();
    void Emit() const;
    /// Throws when a reference the menu can not do without is unset.
    void RequireReferences() const;

    Engine::Ref<Engine::CanvasGroup> menuGroup;          ///< designer: opacity and touch of the whole menu
    float tweenDuration = 0.3f;                           ///< designer: seconds of the grow and the shrink
    Engine::Ref<Engine::Object> settingsButton;           ///< designer: the gear, hidden while open (optional)
    Engine::Ref<Engine::Transform> menuTransform;         ///< designer: what grows and shrinks
    Engine::Ref<Engine::Object> restorePurchasesButton;   ///< designer: shown only on Android (optional)
    Engine::Ref<Engine::UiImage> sound;                   ///< designer: the sound switch's picture
    std::array<Engine::ImageRegion, 2> soundStates;       ///< designer: on, off
    Engine::Ref<Engine::UiImage> vibration;               ///< designer: the vibration switch's picture
    std::array<Engine::ImageRegion, 2> vibrationStates;   ///< designer: on, off
    bool soundEnabled = true;
    bool vibrationEnabled = false;
    Engine::Vec3 menuScale{1, 1, 1};
    bool isShown = false;
};

}  // namespace Orvekin::UI
