// SdkFacade: what the three outside-SDK facades share — a record of their start and
// configuration raised through a signal, and a start that happens once per process.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/App.h"
#include "engine/core/Signal.h"
#include "engine/services/SdkSettings.h"

namespace Engine {

/// What an SDK facade reports: which SDK, what happened, and the configuration it used
/// (secrets masked, nothing that changes from one save folder to the next).
struct SdkRecord {
    std::string sdk;           ///< "second_analytics", "attribution" or "ad_mediation"
    std::string step;          ///< "start", or "skipped" when a build setting is missing or malformed
    nlohmann::ordered_json config = nlohmann::ordered_json::object();
};

/// Base of the SDK facades (a Service each).
class SdkFacade : public Service {
public:
    /// True once the SDK started.
    bool IsStarted() const { return started_; }
    /// Raised by each start and each skipped start.
    Signal<const SdkRecord&> OnRecord;

protected:
    SdkFacade(App& app, std::string sdkName, std::string displayName);
    /// False (with a warning) when the SDK started already: SDKs start once per process.
    bool MayStart();
    /// Checks one secret build setting; on failure warns naming it and records a skipped start.
    bool SettingUsable(SecretCheck check, std::string_view setting, std::string_view value,
                       std::string_view form, std::string_view cmakeVariable, std::string_view jsonField);
    /// Marks the SDK started, logs `summary` and records the configuration.
    void RecordStart(std::string_view summary, nlohmann::ordered_json config);

    App& app_;

private:
    std::string sdk_, displayName_;
    bool started_ = false;
};

}  // namespace Engine
