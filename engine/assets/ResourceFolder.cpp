// Confined resource paths and JSON reading with file-and-line error messages.
#include "engine/assets/ResourceFolder.h"

#include <nlohmann/json.hpp>

namespace Engine {

// Turns relative resource names into files under one root folder and reads them as text or JSON.
// SetRoot has to come first: ReadJson goes through ReadText, and both ReadText and Exists go
// through Resolve, which checks the path's form and throws while no root is set.
void ResourceFolder::SetRoot(const std::filesystem::path& root) {
    if (!std::filesystem::is_directory(root))
        throw Error(ErrorKind::Data, "Resource folder '" + root.string() + "' does not exist: pass --resources DIR");
    root_ = std::filesystem::weakly_canonical(root);
}

void ResourceFolder::CheckPath(std::string_view rel) {
    auto bad = [&](const char* why) {
        throw Error(ErrorKind::Data, "Resource path '" + TextExcerpt(rel, 120) + "' " + why);
    };
    if (rel.empty()) bad("is empty");
    if (rel.front() == '/') bad("is absolute: use a path relative to the resource folder");
    if (rel.find('\\') != std::string_view::npos) bad("uses backslashes: use forward slashes");
    if (rel.find(':') != std::string_view::npos) bad("contains ':'");
    size_t start = 0;
    // The bound includes rel.size() so that a trailing slash is caught: for "a/", start becomes 2,
    // the last segment is empty and the path is refused.
    while (start <= rel.size()) {
        size_t end = rel.find('/', start);
        std::string_view part = rel.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Whole segments are compared, so a name such as "a..b" passes.
        if (part == "..") bad("leaves the resource folder with '..'");
        if (part.empty() || part == ".") bad("has an empty or '.' segment");
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
}

std::filesystem::path ResourceFolder::Resolve(std::string_view rel) const {
    CheckPath(rel);
    if (root_.empty()) throw Error(ErrorKind::Data, "No resource folder is set: pass --resources DIR");
    return root_ / std::filesystem::path(std::string(rel));
}

// A malformed path or an unset root throws here rather than giving false; a directory gives false.
bool ResourceFolder::Exists(std::string_view rel) const { return std::filesystem::is_regular_file(Resolve(rel)); }

std::string ResourceFolder::ReadText(std::string_view rel) const {
    std::filesystem::path full = Resolve(rel);
    if (!std::filesystem::exists(full))
        throw Error(ErrorKind::Data, "Resource '" + std::string(rel) + "' not found in " + root_.string());
    return ReadDataFile(full, rel);
}

nlohmann::json ResourceFolder::ReadJson(std::string_view rel) const { return ParseJson(ReadText(rel), rel); }

}  // namespace Engine
