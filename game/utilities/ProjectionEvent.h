// The `projection` event: which camera got which projection and why (fixed width, aspect, reset).
#pragma once

namespace Engine {
class Camera;
}

namespace Orvekin::Utilities {

/// Records the projection now in force on `camera`: {"camera": path, "by": by, "m00", "m11"}.
void EmitProjectionEvent(const Engine::Camera& camera, const char* by);

}  // namespace Orvekin::Utilities
