// Scene files: {"startOrder": [...], "objects": [...], "<section>": {...}}.
#include "engine/assets/SceneFiles.h"

#include <map>

#include "engine/assets/JsonReader.h"
#include "engine/assets/LoadContext.h"
#include "engine/assets/ObjectBuilder.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/assets/Template.h"

namespace Engine {

namespace {
// Sorted: handlers run in name order, never in an order the hash gives.
std::map<std::string, SceneSectionHandler>& Sections() {
    // A function-local static is built on the first call, so a section can be registered from
    // another file's static initializer whatever order those run in.
    static std::map<std::string, SceneSectionHandler> sections;
    return sections;
}
}  // namespace

// Registering a name again replaces its handler. Registration also makes the name a valid
// top-level key, so it has to happen before Populate reads a scene that uses the section.
void RegisterSceneSection(const std::string& name, SceneSectionHandler handler) { Sections()[name] = std::move(handler); }

SceneFiles::SceneFiles(App& app) {
    const char* file = "scenes/build.json";
    nlohmann::json j = app.GetService<ResourceFolder>().ReadJson(file);
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
        throw Error(ErrorKind::Data, std::string(file) + ": needs \"scenes\": an array of scene names");
    for (const auto& n : j["scenes"]) {
        if (!n.is_string()) throw Error(ErrorKind::Data, std::string(file) + ": field 'scenes' holds a non-name " + JsonExcerpt(n));
        names_.push_back(n.get<std::string>());
    }
}

int SceneFiles::BuildIndexOf(std::string_view name) const {
    // A name listed twice in the build list gives its first index, and an unlisted name gives -1.
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return static_cast<int>(i);
    return -1;
}

std::string SceneFiles::NameAt(int index) const {
    // The sign is tested here because the cast to size_t below would turn -1 into a huge index.
    if (index < 0 || index >= Count())
        throw Error(ErrorKind::OutOfRange, "Scene build index " + std::to_string(index) + " is outside scenes/build.json (" +
                                               std::to_string(Count()) + " scenes)");
    return names_[static_cast<size_t>(index)];
}

void SceneFiles::Populate(App& app, Scene& scene) {
    std::string file = "scenes/" + scene.Name() + ".json";
    nlohmann::json j = app.GetService<ResourceFolder>().ReadJson(file);
    LoadContext ctx(app);
    ctx.place.file = file;
    if (!j.is_object()) ctx.Fail("a scene file holds one JSON object");
    // All keys are checked before the scene is touched, so a misspelt section stops the load
    // before any object is built.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (key != "name" && key != "startOrder" && key != "objects" && !Sections().count(key))
            ctx.Fail("unknown top-level key '" + TextExcerpt(key) + "' (scenes have name, startOrder, objects and module sections)");
    }
    if (j.contains("startOrder")) {
        std::vector<std::string> order;
        for (const auto& t : j["startOrder"]) {
            if (!t.is_string()) ctx.Fail("\"startOrder\" lists component type names");
            order.push_back(t.get<std::string>());
        }
        scene.SetStartOrder(std::move(order));
    }
    ctx.scope = std::make_shared<LoadScope>();
    ctx.scope->file = file;
    ctx.scope->scene = &scene;
    TemplateLibrary& templates = app.GetService<TemplateLibrary>();
    if (j.contains("objects")) {
        if (!j["objects"].is_array()) ctx.Fail("\"objects\" must be an array");
        for (const auto& node : j["objects"]) {
            // Each top-level node starts with an empty stack, and Expand starts a new object count
            // per call, so kMaxObjectsPerLoad applies here to one entry of "objects" at a time.
            std::vector<std::string> stack;
            BuildObject(templates.Expand(node, file, stack), nullptr, ctx);
        }
    }
    // References wait until every object of the file is built, so an object may refer to one
    // listed after it. Section handlers run later still and find those references resolved.
    ctx.RunDeferred();
    for (auto& [name, handler] : Sections())
        if (j.contains(name)) handler(app, j[name], file);
}

}  // namespace Engine
