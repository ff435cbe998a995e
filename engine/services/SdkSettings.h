// The two SDK secrets of a published build (attribution app token, ad SDK key): compiled in from
// CMake cache variables or read from an untracked build-config.json, form-checked, shown masked.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/App.h"

namespace Engine {

/// The outcome of a form check of one secret.
enum class SecretCheck { Ok, Missing, Malformed };

/// Exactly 12 characters, lower-case letters and digits.
SecretCheck CheckAttributionAppToken(std::string_view token);
/// Exactly 86 characters, letters, digits, "-" and "_".
SecretCheck CheckAdSdkKey(std::string_view key);

/// The first 4 characters then "…"; a secret of 4 characters or fewer shows only "…", an empty one "".
std::string MaskSecret(std::string_view secret);

/// The SDK build settings (App::GetService<SdkSettings>()); starts with the compiled-in values.
class SdkSettings : public Service {
public:
    explicit SdkSettings(App&);

    /// Overrides the compiled-in values with those a build-config.json holds: a JSON object with
    /// optional text fields "attributionAppToken" and "adSdkKey". A missing file, bad JSON, an
    /// unknown field or a non-text value is a data error naming the file and the field.
    void Configure(const std::filesystem::path& buildConfigFile);

    /// The attribution SDK's app token (setting AttributionAppToken), possibly empty.
    const std::string& AttributionAppToken() const { return attributionAppToken_; }
    /// The ad-mediation SDK's key (setting AdSdkKey), possibly empty.
    const std::string& AdSdkKey() const { return adSdkKey_; }

private:
    std::string attributionAppToken_;
    std::string adSdkKey_;
};

}  // namespace Engine
