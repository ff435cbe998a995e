// SDKInitializations: starts the outside SDKs once per launch — the second analytics SDK, the
// attribution SDK and the ad-mediation SDK — from an object that survives scene reloads.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Orvekin::System {

/// Starts the outside SDKs in their fixed order before its first frame.
class SDKInitializations : public Engine::Component {
public:
    void OnCreate() override;
    void OnStart() override;

    /// The attribution app token: a build setting (12 lower-case letters and digits).
    static std::string AttributionAppToken();
    /// The ad-mediation SDK key: a build setting (86 letters, digits, "-" and "_").
    static std::string AdSdkKey();

private:
    void InitAttributionSdk();
    void InitAttributionSdk(const std::string& appToken);
    void InitAdSdk();
    static inline Engine::Ref<SDKInitializations> instance_;
};

}  // namespace Orvekin::System
