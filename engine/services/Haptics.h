// Haptics: the global vibration switch and one-shot patterns. Every switch and every played
// pattern is reported through signals; a device rumble hook (set by the platform layer) is optional.
#pragma once

#include <functional>

#include "engine/core/App.h"
#include "engine/core/Signal.h"

namespace Engine {

/// The one-shot patterns the game plays.
enum class HapticPattern { Failure, MediumImpact };

/// "failure" or "medium_impact".
const char* HapticPatternName(HapticPattern pattern);

/// What a rumble motor is asked to do for a pattern.
struct Rumble {
    float strength = 0;     ///< 0 … 1
    int milliseconds = 0;
};

/// The rumble that stands for a pattern on a device with a motor.
Rumble RumbleFor(HapticPattern pattern);

/// Vibration feedback (App::GetService<Haptics>()). Enabled until switched off.
class Haptics : public Service {
public:
    explicit Haptics(App&) {}

    /// Switches vibration on or off; every call is reported, also one that changes nothing.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return enabled_; }
    /// Plays a pattern; nothing at all while switched off.
    void Play(HapticPattern pattern);

    /// Lets a device with a motor feel the patterns; an empty function removes it.
    void SetRumbleHook(std::function<void(HapticPattern, Rumble)> hook) { rumble_ = std::move(hook); }

    /// Raised by each SetEnabled with the new state.
    Signal<bool> OnSwitch;
    /// Raised by each pattern that played.
    Signal<HapticPattern> OnPlay;

private:
    bool enabled_ = true;
    std::function<void(HapticPattern, Rumble)> rumble_;
};

}  // namespace Engine
