// The data-file names of every showcase component (Sandbox and UI gallery scenes). The demo
// registers its own types: the engine's registry knows only the engine's.
#pragma once

namespace Engine::Demo {

/// Registers the Sandbox and UI gallery components (idempotent, process-wide).
void RegisterDemoTypes();

}  // namespace Engine::Demo
