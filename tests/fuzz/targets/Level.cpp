// Fuzz target: a level template (levels/*.json) chosen from the level catalogue while the Game
// scene plays another level, as the debug level switch and a win do. A level that can not be
// built is refused before anything changes: the scene, the live counts and the stored level
// number stay; an accepted one is loaded and played for a few frames.
#include "engine/assets/Assets.h"
#include "engine/services/PreferenceStore.h"
#include "game/gameplay/LevelLoader.h"
#include "tests/fuzz/FuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::Resources::Get().Put("levels/Fuzz.json", Fuzz::AsText(data, size));
    Fuzz::GameApp game;
    Engine::App& app = game.App();
    // The catalogue reads its templates when it is read, so a level that is not even JSON is
    // refused there, before any scene.
    const bool listed = Fuzz::LoadOrReject(app, "levels/Fuzz.json", [&] {
        app.GetService<Engine::AssetCache>().SetField(
            "Settings/LevelsSettings", "levels",
            R"([{"prefab": "levels/fixtures/Bare", "charges": 1}, {"prefab": "levels/Fuzz", "charges": 3}])");
    });
    if (!listed) return 0;
    app.LoadSceneNow("Game");
    auto* loader = Orvekin::Gameplay::LevelLoader::Instance();
    if (!loader) Fuzz::Finding("the Game scene has no level loader");
    const int scene = app.ActiveScene().BuildIndex();
    auto& store = app.GetService<Engine::PreferenceStore>();
    const int32_t level = store.Get("Progression_Level", int32_t{-1});
    if (Fuzz::LoadOrReject(app, "levels/Fuzz.json", [&] { loader->LoadLevelByIndex(1); })) {
        Fuzz::Play(app, 5);
    } else if (app.ActiveScene().BuildIndex() != scene || store.Get("Progression_Level", int32_t{-1}) != level) {
        Fuzz::Finding("a refused level changed the scene or the stored level number");
    }
    return 0;
}
