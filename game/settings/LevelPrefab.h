// LevelPrefab: a catalogue entry's level template, read from disk only when that level is loaded
// or checked. A catalogue of many levels would otherwise expand every template at start for the
// one level a scene plays.
#pragma once

#include <string>

#include "engine/assets/Template.h"

namespace Orvekin::Settings {

/// A level template by path, expanded at its first use. A path that is not text or names no file
/// is still an error when the catalogue is read; a template that exists but cannot be expanded is
/// the same data error, naming the catalogue's file and field, when the level is first used.
class LevelPrefab {
public:
    /// The template, expanded now if it was not yet (throws the data error of a broken template).
    const Engine::TemplateRef<Engine::Object>& Ref() const;
    /// Whether the catalogue names a template at all.
    explicit operator bool() const { return !path.empty(); }
    /// The template's path ("levels/Courtyard"), or empty.
    const std::string& Path() const { return path; }

    /// Reads the field: checks the value and that the file exists, and remembers where it was.
    void Read(const nlohmann::json& j, Engine::LoadContext& ctx);

private:
    std::string path;
    Engine::DataPlace place;  ///< the catalogue's file and field, for errors found at first use
    Engine::App* app = nullptr;
    mutable Engine::TemplateRef<Engine::Object> loaded;
};

}  // namespace Orvekin::Settings

template <>
struct Engine::FieldCodec<Orvekin::Settings::LevelPrefab> {
    static void Read(Orvekin::Settings::LevelPrefab& out, const nlohmann::json& j, LoadContext& ctx) { out.Read(j, ctx); }
};
