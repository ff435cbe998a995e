// Haptics switch, patterns and their rumble strengths.
#include "engine/services/Haptics.h"

namespace Engine {

const char* HapticPatternName(HapticPattern pattern) {
    switch (pattern) {
        case HapticPattern::Failure: return "failure";
        case HapticPattern::MediumImpact: return "medium_impact";
    }
    return "failure";
}

Rumble RumbleFor(HapticPattern pattern) {
    // A failure is felt as one long strong buzz, an impact as a short medium tap.
    switch (pattern) {
        case HapticPattern::Failure: return {1.0f, 300};
        case HapticPattern::MediumImpact: return {0.5f, 40};
    }
    return {};
}

void Haptics::SetEnabled(bool enabled) {
    enabled_ = enabled;
    OnSwitch.Raise(enabled);
}

void Haptics::Play(HapticPattern pattern) {
    if (!enabled_) return;
    if (rumble_) rumble_(pattern, RumbleFor(pattern));
    OnPlay.Raise(pattern);
}

}  // namespace Engine
