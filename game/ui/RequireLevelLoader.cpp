// The required level loader.
#include "game/ui/RequireLevelLoader.h"

#include "engine/core/Object.h"

namespace Orvekin::UI {

// Throws before the pointer is dereferenced, so callers such as RestartButton::Click can chain
// ReloadScene straight onto the returned reference without a null test of their own.
Gameplay::LevelLoader& RequireLevelLoader(const Engine::Component& user) {
    Gameplay::LevelLoader* loader = Gameplay::LevelLoader::Instance();
    if (!loader)
        throw Engine::Error(Engine::ErrorKind::MissingObject,
                            std::string(user.TypeName()) + " on '" + user.GetObject().Path() + "' needs a LevelLoader in the scene");
    return *loader;
}

}  // namespace Orvekin::UI
