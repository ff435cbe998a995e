// Fuzz target, built once per settings asset (FUZZ_ASSET picks the row): the asset's file read
// through Assets::Load, then, when accepted, the Game scene loaded and played on it so the values
// meet the code that uses them. A rejection names the file and the field and builds nothing.
#include <string>

#include "engine/assets/Assets.h"
#include "game/settings/BonusSettings.h"
#include "game/settings/GameSettings.h"
#include "game/settings/GeneralSettings.h"
#include "game/settings/LevelsSettings.h"
#include "game/settings/SoundSettings.h"
#include "tests/fuzz/FuzzHarness.h"

namespace {
using namespace Orvekin::Settings;

struct AssetRow {
    const char* path;
    void (*load)(const char* path);
};

template <class T>
void LoadAs(const char* path) {
    Engine::Assets::Load<T>(path);
}

constexpr AssetRow kAssets[] = {
    {"Settings/GeneralSettings", LoadAs<GeneralSettings>}, {"Settings/GameSettings", LoadAs<GameSettings>},
    {"Settings/BonusSettings", LoadAs<BonusSettings>},     {"Settings/LevelsSettings", LoadAs<LevelsSettings>},
    {"Settings/SoundSettings", LoadAs<SoundSettings>},
};
constexpr const AssetRow& kAsset = kAssets[FUZZ_ASSET];
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = std::string(kAsset.path) + ".json";
    Fuzz::Resources::Get().Put(file, Fuzz::AsText(data, size));
    Fuzz::GameApp game;
    Engine::App& app = game.App();
    app.LoadSceneNow("FuzzEmpty");
    if (!Fuzz::LoadOrReject(app, file, [&] { kAsset.load(kAsset.path); })) return 0;
    // The scene may still refuse the values where they meet a template (a prefab that is not a
    // unit): that too must name this file, and keep the empty scene.
    if (Fuzz::LoadOrReject(app, file, [&] { app.LoadSceneNow("Game"); })) Fuzz::Play(app, 5);
    return 0;
}
