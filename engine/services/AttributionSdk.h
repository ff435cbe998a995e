// AttributionSdk: the install-attribution SDK's facade. Starts once with a configuration built
// from the app token; a missing or malformed token skips it with a warning.
#pragma once

#include <string>

#include "engine/services/SdkFacade.h"

namespace Engine {

/// Where attributions are counted.
enum class AttributionEnvironment { Sandbox, Production };
/// How much the SDK logs.
enum class AttributionLogLevel { Verbose, Debug, Info, Warn, Error, Assert, Suppress };

/// "sandbox" or "production".
const char* AttributionEnvironmentName(AttributionEnvironment environment);
/// "verbose", "debug", "info", "warn", "error", "assert" or "suppress".
const char* AttributionLogLevelName(AttributionLogLevel level);

/// The attribution SDK's configuration.
struct AttributionConfig {
    AttributionConfig(std::string token, AttributionEnvironment env, bool allowSuppress = false)
        : appToken(std::move(token)), environment(env), allowSuppressLogLevel(allowSuppress) {}
    std::string appToken;
    AttributionEnvironment environment;
    bool allowSuppressLogLevel;  ///< lets logLevel be Suppress
    AttributionLogLevel logLevel = AttributionLogLevel::Info;
    bool sendInBackground = false;
};

/// App::GetService<AttributionSdk>().
class AttributionSdk : public SdkFacade {
public:
    explicit AttributionSdk(App& app) : SdkFacade(app, "attribution", "Attribution") {}
    /// Starts the SDK with `config` once per process; skipped with a warning when the app token
    /// is missing or not 12 lower-case letters and digits.
    void Start(const AttributionConfig& config);
};

}  // namespace Engine
