// SceneFiles: the scene source over resources/scenes — the build list (scenes/build.json) and
// scene files with objects, template instances, a start order and sections owned by modules.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/App.h"

namespace Engine {

/// Applies one top-level section of a scene file ("render", "navigation", "canvas", …).
using SceneSectionHandler = std::function<void(App& app, const nlohmann::json& section, const std::string& file)>;

/// Registers the handler of a scene-file section (process-wide). Sections apply after the
/// scene's objects were built and their references resolved, before creation hooks run.
void RegisterSceneSection(const std::string& name, SceneSectionHandler handler);

/// The scene source the App loads scenes from.
class SceneFiles : public SceneSource {
public:
    /// Reads scenes/build.json from the resource folder: {"scenes": ["Game", …]}.
    explicit SceneFiles(App& app);
    int Count() const override { return static_cast<int>(names_.size()); }
    int BuildIndexOf(std::string_view name) const override;
    std::string NameAt(int buildIndex) const override;
    void Populate(App& app, Scene& scene) override;

private:
    std::vector<std::string> names_;
};

}  // namespace Engine
