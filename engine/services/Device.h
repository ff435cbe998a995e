// Device: the platform the game believes it runs on, and a unique identifier made once from OS
// entropy and kept in <save-dir>/device_id (apart from the preferences, so a reset keeps it).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/App.h"

namespace Engine {

/// The platform name of the build's operating system: "iphone", "android" or "desktop".
std::string_view BuildPlatformName();

/// A fresh random UUID version 4 ("xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx", lower case) from OS entropy.
std::string MakeRandomUuid();

/// True for the lower-case 8-4-4-4-12 hexadecimal form MakeRandomUuid writes (version 4, variant 1).
bool IsUuidV4(std::string_view text);

/// The device as the game sees it (App::GetService<Device>()).
class Device : public Service {
public:
    explicit Device(App& app) : app_(app), platform_(BuildPlatformName()) {}

    /// Sets where the identifier file lives (created when missing) and the platform name, one of
    /// "iphone", "android", "desktop"; another name throws an argument error listing them.
    void Configure(const std::filesystem::path& saveDir, std::string_view platform = BuildPlatformName());

    /// "iphone", "android" or "desktop".
    const std::string& Platform() const { return platform_; }
    bool IsIPhone() const { return platform_ == "iphone"; }
    bool IsAndroid() const { return platform_ == "android"; }
    bool IsDesktop() const { return platform_ == "desktop"; }

    /// The device's identifier: read from <save-dir>/device_id, or made and written there on first
    /// use (a folder that refuses the file logs one error; the identifier then lasts this run).
    const std::string& UniqueId();
    /// <save-dir>/device_id.
    const std::filesystem::path& IdFilePath() const { return idFile_; }

private:
    App& app_;
    std::string platform_;
    std::filesystem::path idFile_;
    std::string id_;
};

}  // namespace Engine
