// ConsoleOverlay: the on-screen view of the debug console — the latest log lines over the game,
// shown from the moment the console opens (debug mode) for the rest of the run.
#pragma once

namespace Engine {
class App;
}

namespace Orvekin::Runner {

/// Shows the debug console's lines on their own canvas whenever the console is open.
void InstallConsoleOverlay(Engine::App& app);

}  // namespace Orvekin::Runner
