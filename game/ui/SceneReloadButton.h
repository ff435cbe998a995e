// SceneReloadButton: the completed screen's continue: plays the level the win stored, by reloading the
// scene through the level loader (the save signal first), so the stored level number starts anew.
#pragma once

#include "engine/assets/TypeRegistry.h"

namespace Orvekin::UI {

/// Bound by the designer to a button's press.
class SceneReloadButton : public Engine::Component {
public:
    /// Saves and reloads the scene; needs the LevelLoader.
    void Click();

    static void Describe(Engine::TypeBuilder<SceneReloadButton>&) {}
};

}  // namespace Orvekin::UI
