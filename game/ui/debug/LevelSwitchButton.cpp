// One level forward or back through the level loader.
#include "game/ui/debug/LevelSwitchButton.h"

#include "game/ui/RequireLevelLoader.h"
#include "game/ui/debug/DebugEvent.h"

namespace Orvekin::UI::Debug {

void LevelSwitchButton::ChangeLevel() {
    Gameplay::LevelLoader& loader = RequireLevelLoader(*this);
    const int64_t played = loader.LevelNumber();
    if (increment) {
        EmitDebug("next", played + 1);
        loader.IncrementLevel(true);
    } else {
        EmitDebug("previous", played > 0 ? played - 1 : 0);  // at 0 nothing is stored or reloaded
        loader.DecrementLevel();
    }
}

}  // namespace Orvekin::UI::Debug
