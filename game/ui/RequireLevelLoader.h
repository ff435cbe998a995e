// The level loader as the screen and debug buttons use it: required, so its absence is an error
// that names the button rather than a silent tap.
#pragma once

#include "engine/core/Component.h"
#include "game/gameplay/LevelLoader.h"

namespace Orvekin::UI {

/// LevelLoader::Instance(); a missing-object error naming `user` when there is none.
Gameplay::LevelLoader& RequireLevelLoader(const Engine::Component& user);

}  // namespace Orvekin::UI
