// The level label reads the level loader, which has read the stored level number at its creation.
#include "game/ui/LevelNumberViewer.h"

#include "engine/core/Object.h"
#include "engine/ui/TextLabel.h"
#include "game/gameplay/LevelLoader.h"

namespace Orvekin::UI {

void LevelNumberViewer::OnStart() {
    Engine::TextLabel* text = GetComponent<Engine::TextLabel>();
    if (!text) throw Engine::Error(Engine::ErrorKind::MissingObject, "LevelNumberViewer on '" + GetObject().Path() + "' needs a TextLabel on its object");
    const Gameplay::LevelLoader* loader = Gameplay::LevelLoader::Instance();
    if (!loader) throw Engine::Error(Engine::ErrorKind::MissingObject, "LevelNumberViewer on '" + GetObject().Path() + "' needs a LevelLoader in the scene");
    text->SetText(prefix + std::to_string(loader->DisplayedLevelNumber()));
}

}  // namespace Orvekin::UI
