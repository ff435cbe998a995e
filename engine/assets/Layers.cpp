// Reads Settings/Layers.json: {"layers": ["Default", …], "raysSkip": ["Ignore Raycast"]}.
#include "engine/assets/Layers.h"

#include <nlohmann/json.hpp>

#include "engine/assets/JsonReader.h"
#include "engine/assets/LoadContext.h"
#include "engine/assets/ResourceFolder.h"

namespace Engine {

// Fills the table of 32 layer names and the default ray mask once, in the constructor, from
// built-in names or from the settings file, which replaces them. Later lookups scan that table,
// and data readers use IndexFromData, which turns an unknown name into a load error.
Layers::Layers(App& app) {
    names_[0] = "Default";
    names_[1] = "TransparentFX";
    names_[2] = "Ignore Raycast";
    names_[4] = "Water";
    names_[5] = "UI";
    ResourceFolder& folder = app.GetService<ResourceFolder>();
    const char* file = "Settings/Layers.json";
    // Root is tested first because Exists throws when no root is set. Returning here keeps the
    // built-in names and a mask that skips layer 2.
    if (folder.Root().empty() || !folder.Exists(file)) return;
    nlohmann::json j = folder.ReadJson(file);
    auto fail = [&](const std::string& why) { throw Error(ErrorKind::Data, std::string(file) + ": " + why); };
    if (!j.is_object() || !j.contains("layers") || !j["layers"].is_array() || j["layers"].size() > 32)
        fail("needs \"layers\": an array of at most 32 names");
    names_ = {};
    for (size_t i = 0; i < j["layers"].size(); ++i) {
        if (!j["layers"][i].is_string()) fail("field 'layers[" + std::to_string(i) + "]' must be a name");
        names_[i] = j["layers"][i].get<std::string>();
    }
    defaultRayMask_ = ~0u;
    if (j.contains("raysSkip")) {
        for (const auto& n : j["raysSkip"]) {
            int index = n.is_string() ? IndexOf(n.get<std::string>()) : -1;
            if (index < 0) fail("field 'raysSkip': unknown layer " + JsonExcerpt(n));
            // IndexOf searches the names filled in above, so they must come first. A skipped name
            // at index 2 clears bit 2, leaving 0xFFFFFFFB.
            defaultRayMask_ &= ~(1u << index);
        }
    }
}

int Layers::IndexFromData(LoadContext& ctx, const std::string& name) {
    int layer = ctx.GetApp().GetService<Layers>().IndexOf(name);
    if (layer < 0) ctx.Fail("unknown layer '" + TextExcerpt(name) + "': add it to Settings/Layers.json");
    return layer;
}

int Layers::IndexOf(std::string_view name) const {
    // Unnamed slots hold empty strings, so an empty name would otherwise match one of them.
    if (name.empty()) return -1;
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return static_cast<int>(i);
    return -1;
}

}  // namespace Engine
