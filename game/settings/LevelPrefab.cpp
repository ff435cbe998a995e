// The catalogue's level templates: cheap checks when the catalogue is read, expansion at first use.
#include "game/settings/LevelPrefab.h"

#include "engine/assets/ResourceFolder.h"

namespace Orvekin::Settings {

void LevelPrefab::Read(const nlohmann::json& j, Engine::LoadContext& ctx) {
    path.clear();
    loaded = {};
    place = ctx.place;
    app = &ctx.GetApp();
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) return;
    bool sound = j.is_string();
    if (sound) {
        try {
            Engine::ResourceFolder::CheckPath(j.get<std::string>() + ".json");
            sound = ctx.GetApp().GetService<Engine::ResourceFolder>().Exists(j.get<std::string>() + ".json");
        } catch (const Engine::Error&) {
            sound = false;
        }
    }
    // A value the library would refuse goes to it now, so the error reads as for any template field.
    if (!sound) Engine::detail::LoadTemplateField(j, ctx, typeid(Engine::Object));
    path = j.get<std::string>();
}

const Engine::TemplateRef<Engine::Object>& LevelPrefab::Ref() const {
    if (!loaded && !path.empty()) {
        try {
            loaded.asset = app->GetService<Engine::TemplateLibrary>().Get(path);
        } catch (const Engine::Error& e) {
            place.Fail(e.what());
        }
    }
    return loaded;
}

}  // namespace Orvekin::Settings
