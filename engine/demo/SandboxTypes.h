// The data-file names of the Sandbox scene's demo components ("Engine.Demo.Wanderer", …).
#pragma once

namespace Engine::Demo {

/// Registers Wanderer, UnitSpawner, BurstEveryInterval, FrameTimeLabel and OutlinePulse
/// (idempotent, process-wide).
void RegisterSandboxTypes();

}  // namespace Engine::Demo
