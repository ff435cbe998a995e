// SdkFacade: start guard, build-setting checks with their warnings, start records.
#include "engine/services/SdkFacade.h"

#include "engine/core/Format.h"

namespace Engine {

// Gives a derived SDK facade the steps of a start: ask MayStart, pass each required setting
// through SettingUsable, then call RecordStart. Only RecordStart sets started_, so a start skipped
// over a bad setting can be tried again later. Skipped and completed starts both reach listeners
// through OnRecord, while a refused second start is only logged.
SdkFacade::SdkFacade(App& app, std::string sdkName, std::string displayName)
    : app_(app), sdk_(std::move(sdkName)), displayName_(std::move(displayName)) {}

bool SdkFacade::MayStart() {
    if (!started_) return true;
    app_.Logs().Write(LogLevel::Warning, Format("{0} SDK started already; the second start is ignored", displayName_));
    return false;
}

bool SdkFacade::SettingUsable(SecretCheck check, std::string_view setting, std::string_view value,
                              std::string_view form, std::string_view cmakeVariable, std::string_view jsonField) {
    if (check == SecretCheck::Ok) return true;
    // The value appears only through MaskSecret, but its full length is given, so a token cut to
    // 11 characters can be told from one with a wrong character.
    const std::string problem =
        check == SecretCheck::Missing
            ? Format("the build setting {0} is missing", setting)
            : Format("the build setting {0} (\"{1}\", {2} characters) is not {3}", setting, MaskSecret(value),
                     value.size(), form);
    app_.Logs().Write(LogLevel::Warning,
                      Format("{0} SDK not started: {1}; set the CMake cache variable {2} or \"{3}\" in build-config.json "
                             "(beside the program or in the working folder)",
                             displayName_, problem, cmakeVariable, jsonField));
    SdkRecord record{sdk_, "skipped"};
    record.config["setting"] = setting;
    record.config["reason"] = check == SecretCheck::Missing ? "missing" : "malformed";
    OnRecord.Raise(record);
    return false;
}

void SdkFacade::RecordStart(std::string_view summary, nlohmann::ordered_json config) {
    // Set before OnRecord is raised, so a listener already sees the SDK as started.
    started_ = true;
    app_.Logs().Write(LogLevel::Info, Format("{0} SDK started{1}", displayName_, summary));
    OnRecord.Raise(SdkRecord{sdk_, "start", std::move(config)});
}

}  // namespace Engine
