// The game's registration with the engine: component, settings and record types for data
// files, and the game's fields of the runner's world snapshots.
#pragma once

namespace Engine {
class App;
}

namespace Orvekin {

/// Registers every game type under its full dotted name (idempotent).
void RegisterGameTypes();
/// Adds the game's observers to the App's event log (world snapshots).
void InstallGame(Engine::App& app);

}  // namespace Orvekin
