// Quality levels: the file reader with field-by-field checks, and the level switch.
#include "engine/render/Quality.h"

#include <climits>

#include <nlohmann/json.hpp>

#include "engine/assets/JsonReader.h"
#include "engine/core/Error.h"
#include "engine/core/Format.h"

namespace Engine {

namespace {

// Turns a JSON file into a checked list of quality levels and keeps track of the one in force.
// LoadQualityLevels hands each entry to ParseLevel, and the first bad field throws through Fail,
// so a caller gets the complete list or none of it. The list reaches the service through
// SetLevels, and SetQualityLevel then moves within it. Both check before they assign, which keeps
// levels_ non-empty and current_ a valid index; Current() depends on that, since it indexes
// without a check.
[[noreturn]] void Fail(const std::string& path, const std::string& field, const std::string& what) {
    throw Error(ErrorKind::Data, Format("{0}: field '{1}' {2}", path, field, what));
}

// Starts from the defaults of QualityLevel, so a key left out keeps its default; only the name is
// required. Errors carry the entry's position, such as levels[1].particleScale.
QualityLevel ParseLevel(const nlohmann::json& j, const std::string& path, size_t index) {
    std::string at = Format("levels[{0}]", index);
    if (!j.is_object()) Fail(path, at, "must be an object with name, particleScale, particleBudget, outlineSmoothing, resolutionScale");
    QualityLevel level;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const auto& v = it.value();
        std::string field = at + "." + TextExcerpt(key);
        if (key == "name") {
            if (!v.is_string() || v.get<std::string>().empty()) Fail(path, field, "must be a non-empty text");
            level.name = v.get<std::string>();
        } else if (key == "particleScale") {
            if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > 1) Fail(path, field, "must be a number from 0 to 1");
            level.particleScale = v.get<float>();
        } else if (key == "particleBudget") {
            // The parser stores non-negative integers as unsigned and negative ones as signed, so
            // each form gets its own range test. It runs in 64 bits before the narrowing to int:
            // 3000000000 is refused instead of wrapping, and 100.0 is refused as a float.
            const bool fits = v.is_number_unsigned() ? v.get<unsigned long long>() <= INT_MAX
                                                     : v.is_number_integer() && v.get<long long>() >= 0 && v.get<long long>() <= INT_MAX;
            if (!fits)
                Fail(path, field, "must be a whole number from 0 to 2147483647");
            level.particleBudget = v.get<int>();
        } else if (key == "outlineSmoothing") {
            if (!v.is_boolean()) Fail(path, field, "must be true or false");
            level.outlineSmoothing = v.get<bool>();
        } else if (key == "resolutionScale") {
            if (!v.is_number() || v.get<double>() < 0.25 || v.get<double>() > 1) Fail(path, field, "must be a number from 0.25 to 1");
            level.resolutionScale = v.get<float>();
        } else {
            Fail(path, field, "is unknown: use name, particleScale, particleBudget, outlineSmoothing or resolutionScale");
        }
    }
    if (!j.contains("name")) Fail(path, at + ".name", "is missing: every level needs a name");
    return level;
}

}  // namespace

std::vector<QualityLevel> LoadQualityLevels(const std::string& path) {
    nlohmann::json doc = ParseJson(ReadDataFile(path, path), path);
    // The contains test must come before doc["levels"], because operator[] on a non-const object
    // would insert a null entry.
    if (!doc.is_object() || !doc.contains("levels") || !doc["levels"].is_array() || doc["levels"].empty())
        Fail(path, "levels", "must be a non-empty list of quality levels, lowest first");
    std::vector<QualityLevel> levels;
    for (size_t i = 0; i < doc["levels"].size(); ++i) levels.push_back(ParseLevel(doc["levels"][i], path, i));
    return levels;
}

void QualitySettings::SetLevels(std::vector<Engine::QualityLevel> levels) {
    if (levels.empty()) throw Error(ErrorKind::Argument, "QualitySettings::SetLevels needs at least one level");
    levels_ = std::move(levels);
    // Three levels give index 2, the last and so the highest.
    current_ = static_cast<int>(levels_.size()) - 1;
}

void QualitySettings::SetQualityLevel(int index) {
    if (index < 0 || index >= static_cast<int>(levels_.size()))
        throw Error(ErrorKind::OutOfRange,
                    Format("Quality level {0} does not exist: use 0 to {1}", index, static_cast<int>(levels_.size()) - 1));
    current_ = index;
}

}  // namespace Engine
