// ModuleSetup: registers the engine's and the game's types and connects their services, for the
// runner and for tests that run the real game.
#pragma once

namespace Engine {
class App;
}

namespace Orvekin::Runner {

/// Registers every type (idempotent) and connects the services of `app`; call once per App,
/// after its resource folder is set and before its first scene loads.
void InstallModules(Engine::App& app);

}  // namespace Orvekin::Runner
