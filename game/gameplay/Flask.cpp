// A flask counts as in the air from its creation.
#include "game/gameplay/Flask.h"

#include "engine/core/Object.h"
#include "game/gameplay/PlayerAim.h"

namespace Orvekin::Gameplay {

void Flask::OnCreate() {
    PlayerAim* aim = PlayerAim::Instance();
    if (!aim) throw Engine::Error(Engine::ErrorKind::MissingObject, "Flask '" + GetObject().Path() + "' needs a PlayerAim in the scene");
    aim->AddProjectile(*this);
}

}  // namespace Orvekin::Gameplay
