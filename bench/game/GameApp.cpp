// The game benchmarks' App.
#include "bench/game/GameApp.h"

#include "app/ModuleSetup.h"
#include "engine/assets/Assets.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/assets/SceneFiles.h"
#include "engine/assets/Template.h"
#include "engine/events/EventLog.h"
#include "engine/services/AnalyticsSink.h"
#include "engine/services/Device.h"
#include "engine/services/PreferenceStore.h"
#include "game/gameplay/Human.h"
#include "game/gameplay/UnitsRoster.h"
#include "game/ui/FloatingObject.h"
#include "game/ui/UIProvider.h"

namespace GameBench {

namespace fs = std::filesystem;

// Preferences, device and analytics all share `saveDir`. No scene is loaded here; the caller does
// that.
std::unique_ptr<Engine::App> MakeGameApp(const fs::path& saveDir, bool keepEvents) {
    auto app = std::make_unique<Engine::App>();
    app->GetService<Engine::ResourceFolder>().SetRoot(fs::path(ORVEKIN_SOURCE_DIR) / "resources");
    // LevelLoaded searches these in-memory events, so callers that use it need `keepEvents` on.
    app->GetService<Engine::EventLog>().KeepInMemory(keepEvents);
    app->GetService<Engine::PreferenceStore>().Configure(saveDir, {.skipSync = true});
    app->GetService<Engine::Device>().Configure(saveDir, "android");
    app->GetService<Engine::AnalyticsSink>().Configure(saveDir);
    Orvekin::Runner::InstallModules(*app);
    app->SetSceneSource(std::make_unique<Engine::SceneFiles>(*app));
    return app;
}

// Builds a one-entry catalogue: "Crowd200" with 3 charges gives [{"prefab":
// "levels/fixtures/Crowd200", "charges": 3}]. `level` is pasted in unescaped, so it must hold no
// quotes or backslashes.
void PlayFixture(Engine::App& app, const std::string& level, int charges) {
    app.GetService<Engine::AssetCache>().SetField(
        "Settings/LevelsSettings", "levels",
        R"([{"prefab": "levels/fixtures/)" + level + R"(", "charges": )" + std::to_string(charges) + "}]");
}

// Scans from the oldest event, so one level_load from an earlier scene load is enough for true,
// even after a reload.
bool LevelLoaded(Engine::App& app) {
    for (const auto& e : app.GetService<Engine::EventLog>().Events())
        if (e["kind"] == "level_load") return true;
    return false;
}

std::vector<Orvekin::UI::FloatingObject*> PlaceInfectionIcons(Engine::App& app, int64_t count) {
    std::vector<Orvekin::UI::FloatingObject*> icons;
    const auto& humans = Orvekin::Gameplay::UnitsRoster::Instance()->Humans();
    // Also keeps the modulo below from dividing by zero.
    if (humans.empty()) return icons;
    Engine::Object& root = Orvekin::UI::UIProvider::Instance()->PopUpTextsRoot().GetObject();
    const auto icon = app.GetService<Engine::TemplateLibrary>().Get("templates/hud/InfectionIcon");
    for (int64_t i = 0; i < count; ++i) {
        // The scene owns each icon through `root`; the returned pointers only borrow them. The
        // template needs a FloatingObject on its top object, as the result is used at once.
        auto* floating = Engine::Instantiate(*icon, &root).GetComponent<Orvekin::UI::FloatingObject>();
        // Wraps around the roster: 5 icons over 3 humans go to humans 0, 1, 2, 0, 1.
        floating->Initialize(humans[static_cast<size_t>(i) % humans.size()]->GetTransform().Position());
        icons.push_back(floating);
    }
    return icons;
}

}  // namespace GameBench
