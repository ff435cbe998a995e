// A reload through the level loader, which raises the save signal before the scene goes.
#include "game/ui/RestartButton.h"

#include "game/ui/RequireLevelLoader.h"

namespace Orvekin::UI {

void RestartButton::Click() { RequireLevelLoader(*this).ReloadScene(); }

}  // namespace Orvekin::UI
