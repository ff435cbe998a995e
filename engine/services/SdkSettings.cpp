// SDK build settings. The only file that sees the CMake cache values, so a changed secret
// rebuilds one object and the values never spread through the code.
#include "engine/services/SdkSettings.h"

#include <nlohmann/json.hpp>

#include "engine/core/Error.h"
#include "engine/core/Format.h"
#include "engine/services/DurableFile.h"

#ifndef ORVEKIN_ATTRIBUTION_APP_TOKEN
// Holds two SDK secrets that begin as compiled-in macro values and can be replaced from a JSON
// file through Configure. The form checks and the mask are free functions working on whatever text
// they are given. Configure does not run those checks, so a loaded value is known only to be a
// string until a caller checks its form.
#define ORVEKIN_ATTRIBUTION_APP_TOKEN ""
#endif
#ifndef ORVEKIN_AD_SDK_KEY
#define ORVEKIN_AD_SDK_KEY ""
#endif

namespace Engine {

namespace {
bool IsLowerOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool IsKeyChar(char c) { return IsLowerOrDigit(c) || (c >= 'A' && c <= 'Z') || c == '-' || c == '_'; }

template <class Pred>
SecretCheck CheckForm(std::string_view s, size_t length, Pred allowed) {
    // Tested before the length so that an unset value reports Missing rather than Malformed;
    // SettingUsable words its warning and its record by that difference.
    if (s.empty()) return SecretCheck::Missing;
    if (s.size() != length) return SecretCheck::Malformed;
    for (char c : s)
        if (!allowed(c)) return SecretCheck::Malformed;
    return SecretCheck::Ok;
}
}  // namespace

SecretCheck CheckAttributionAppToken(std::string_view token) { return CheckForm(token, 12, IsLowerOrDigit); }
SecretCheck CheckAdSdkKey(std::string_view key) { return CheckForm(key, 86, IsKeyChar); }

std::string MaskSecret(std::string_view secret) {
    if (secret.empty()) return {};
    // Cutting at four would show such a short secret whole: "abcd" gives only the ellipsis, while
    // "abcdef" gives "abcd" and the ellipsis.
    if (secret.size() <= 4) return "…";
    return std::string(secret.substr(0, 4)) + "…";
}

SdkSettings::SdkSettings(App&)
    : attributionAppToken_(ORVEKIN_ATTRIBUTION_APP_TOKEN), adSdkKey_(ORVEKIN_AD_SDK_KEY) {}

void SdkSettings::Configure(const std::filesystem::path& buildConfigFile) {
    const std::string file = buildConfigFile.string();
    auto text = ReadWholeFile(buildConfigFile);
    if (!text) throw Error(ErrorKind::Data, Format("Build config \"{0}\" does not exist: pass an existing file", file));
    // With exceptions off, bad syntax yields a discarded value, so broken text and valid JSON of
    // another kind, such as [], end in the same Error naming the file.
    auto root = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded() || !root.is_object())
        throw Error(ErrorKind::Data, Format("Build config \"{0}\" is not a JSON object", file));
    // A field the file leaves out keeps its present value, so {} changes nothing.
    for (const auto& [field, value] : root.items()) {
        std::string* target = field == "attributionAppToken" ? &attributionAppToken_
                              : field == "adSdkKey"          ? &adSdkKey_
                                                             : nullptr;
        if (!target)
            throw Error(ErrorKind::Data, Format("Build config \"{0}\": unknown field \"{1}\" (known: "
                                                "attributionAppToken, adSdkKey)", file, field));
        if (!value.is_string())
            throw Error(ErrorKind::Data, Format("Build config \"{0}\": field \"{1}\" must be a text", file, field));
        *target = value.get<std::string>();
    }
}

}  // namespace Engine
