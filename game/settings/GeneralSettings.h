// GeneralSettings: the debug switch and the target frame rate (Settings/GeneralSettings).
#pragma once

#include "game/utilities/StaticScriptableObject.h"

namespace Orvekin::Settings {

/// General settings applied at start-up.
class GeneralSettings : public Utilities::StaticScriptableObject<GeneralSettings> {
public:
    /// Debug build behaviour: debug console, debug elements, analytics echo lines.
    bool DebugMode() const { return debugMode; }
    /// Frame rate asked of the engine at start-up.
    int TargetFrameRate() const { return targetFrameRate; }

    static void Describe(Engine::TypeBuilder<GeneralSettings>& t) {
        t.Field("debugMode", &GeneralSettings::debugMode).Field("targetFrameRate", &GeneralSettings::targetFrameRate);
    }

private:
    bool debugMode = false;
    int targetFrameRate = 60;
};

}  // namespace Orvekin::Settings
