// A reload through the level loader, which raises the save signal before the scene goes.
#include "game/ui/SceneReloadButton.h"

#include "game/ui/RequireLevelLoader.h"

namespace Orvekin::UI {

void SceneReloadButton::Click() { RequireLevelLoader(*this).ReloadScene(); }

}  // namespace Orvekin::UI
