// Engine and game registration, in dependency order.
#include "app/ModuleSetup.h"

#include "app/ConsoleOverlay.h"
#include "app/EventBridge.h"
#include "engine/demo/DemoTypes.h"
#include "engine/registry/EngineTypes.h"
#include "game/GameTypes.h"

namespace Orvekin::Runner {

// Registers types first, then connects the services and their listeners, and installs the game
// last, so signals raised during its installation already have the log and overlay subscribed.
void InstallModules(Engine::App& app) {
    Engine::RegisterEngineTypes();
    Engine::Demo::RegisterDemoTypes();
    Orvekin::RegisterGameTypes();
    Engine::ConnectEngineServices(app);
    BridgeServiceEvents(app);
    InstallConsoleOverlay(app);
    Orvekin::InstallGame(app);
}

}  // namespace Orvekin::Runner
