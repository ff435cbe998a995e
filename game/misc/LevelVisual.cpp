// Fog from the level catalogue.
#include "game/misc/LevelVisual.h"

#include "engine/core/App.h"
#include "engine/render/RenderSettings.h"
#include "game/settings/LevelsSettings.h"

namespace Orvekin::Misc {

// Values are copied once at start, so a later change of level entry doesn't reach the fog until a
// LevelVisual starts again.
void LevelVisual::OnStart() {
    const Settings::LevelConfig& config = Settings::LevelsSettings::Instance()->GetCurrentLevelConfig();
    auto& render = Engine::App::Current()->GetService<Engine::RenderSettings>();
    render.fogColor = config.FogColor();
    render.fogStart = config.FogStart();
    render.fogEnd = config.FogEnd();
}

}  // namespace Orvekin::Misc
