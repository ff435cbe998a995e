// The engine's types as data files name them ("Engine.BoxCollider"), the shared-asset loaders
// (materials, clips, animators, sprites) and the scene-file sections of the engine modules.
#pragma once

namespace Engine {

class App;

/// Registers every engine component, enum, loader and scene section (idempotent, process-wide).
void RegisterEngineTypes();

/// Connects the engine services of `app` to each other: the default ray mask from the layer
/// names, the canvas's draw list to the renderer, the quality levels from Settings/Quality.json.
void ConnectEngineServices(App& app);

}  // namespace Engine
