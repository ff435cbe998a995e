// AttributionSdk start: token check, masked start record.
#include "engine/services/AttributionSdk.h"

#include "engine/core/Format.h"

namespace Engine {

// Turns an attribution configuration into a start record. Start passes two gates, MayStart and
// then the token check, before it builds any JSON, and the two name functions supply the text for
// the enum fields.
const char* AttributionEnvironmentName(AttributionEnvironment environment) {
    return environment == AttributionEnvironment::Production ? "production" : "sandbox";
}

const char* AttributionLogLevelName(AttributionLogLevel level) {
    constexpr const char* kNames[] = {"verbose", "debug", "info", "warn", "error", "assert", "suppress"};
    // The enum value is the index, so the names must stay in the enum's order: Warn is 3 and gives
    // "warn".
    return kNames[static_cast<int>(level)];
}

void AttributionSdk::Start(const AttributionConfig& config) {
    if (!MayStart()) return;
    if (!SettingUsable(CheckAttributionAppToken(config.appToken), "AttributionAppToken", config.appToken,
                       "12 lower-case letters and digits", "ORVEKIN_ATTRIBUTION_APP_TOKEN", "attributionAppToken"))
        return;
    nlohmann::ordered_json record;
    // Both the record and the message below take the token through MaskSecret, keeping the raw
    // value out of them.
    record["app_token"] = MaskSecret(config.appToken);
    record["environment"] = AttributionEnvironmentName(config.environment);
    record["allow_suppress_log_level"] = config.allowSuppressLogLevel;
    record["log_level"] = AttributionLogLevelName(config.logLevel);
    record["send_in_background"] = config.sendInBackground;
    RecordStart(Format(" (app token {0}, {1})", MaskSecret(config.appToken),
                       AttributionEnvironmentName(config.environment)),
                std::move(record));
}

}  // namespace Engine
