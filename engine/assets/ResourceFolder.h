// ResourceFolder: the one folder everything the game loads comes from. Paths are relative,
// forward-slashed, without ".." or a leading "/"; a bad path is an error that names it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/assets/JsonReader.h"
#include "engine/core/App.h"

namespace Engine {

/// The resource folder service.
class ResourceFolder : public Service {
public:
    explicit ResourceFolder(App&) {}

    /// Sets the folder; it must exist.
    void SetRoot(const std::filesystem::path& root);
    const std::filesystem::path& Root() const { return root_; }

    /// Checks a relative resource path; throws a data error naming it when it is not one.
    static void CheckPath(std::string_view relative);
    /// Full path of a checked relative path.
    std::filesystem::path Resolve(std::string_view relative) const;
    /// True when the file exists.
    bool Exists(std::string_view relative) const;
    /// The whole file as text; throws a data error naming the file when it can not be read or
    /// is longer than kMaxDataFileBytes.
    std::string ReadText(std::string_view relative) const;
    /// The file parsed as JSON (see ParseJson); a problem names the file, line and field.
    nlohmann::json ReadJson(std::string_view relative) const;

private:
    std::filesystem::path root_;
};

}  // namespace Engine
