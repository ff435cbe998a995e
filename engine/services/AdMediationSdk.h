// AdMediationSdk: the ad-mediation SDK's facade. Key, user id and verbose logging are set, then
// it is initialised (with no ad units here); a missing or malformed key skips it with a warning.
#pragma once

#include <string>
#include <vector>

#include "engine/services/SdkFacade.h"

namespace Engine {

/// App::GetService<AdMediationSdk>().
class AdMediationSdk : public SdkFacade {
public:
    explicit AdMediationSdk(App& app) : SdkFacade(app, "ad_mediation", "Ad mediation") {}

    void SetSdkKey(std::string key) { sdkKey_ = std::move(key); }
    void SetUserId(std::string id) { userId_ = std::move(id); }
    void SetVerboseLogging(bool on) { verbose_ = on; }
    const std::string& UserId() const { return userId_; }
    bool VerboseLogging() const { return verbose_; }

    /// Starts the SDK once per process with what was set; skipped with a warning when the key is
    /// missing or not 86 letters, digits, "-" and "_".
    void Initialize(std::vector<std::string> adUnitIds = {});

private:
    std::string sdkKey_, userId_;
    bool verbose_ = false;
};

}  // namespace Engine
