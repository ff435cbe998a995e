// The data-file names of the showcase components of the UI gallery scene and their handlers.
#pragma once

namespace Engine::Demo {

/// Registers "Engine.Demo.LogOnClick" (handlers Log, LogIndex) and "Engine.Demo.FadeLoop"
/// (idempotent, process-wide).
void RegisterGalleryTypes();

}  // namespace Engine::Demo
