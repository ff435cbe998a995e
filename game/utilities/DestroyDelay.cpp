// Delayed self-destruction through the engine's timed destroy (counts on while inactive).
#include "game/utilities/DestroyDelay.h"

#include "engine/core/App.h"

namespace Orvekin::Utilities {

void DestroyDelay::OnStart() { Engine::Destroy(GetObject(), delay); }

}  // namespace Orvekin::Utilities
