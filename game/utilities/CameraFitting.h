// What the camera-fitting components share: finding their camera and the `projection` event
// (which camera got which projection and why: fixed width, aspect, reset).
#pragma once

#include "engine/core/Ref.h"

namespace Engine {
class Camera;
class Component;
}  // namespace Engine

namespace Orvekin::Utilities {

/// The camera on `owner`'s object; a missing-object error naming the object when there is none.
Engine::Ref<Engine::Camera> CameraOnSameObject(const Engine::Component& owner);

/// Records the projection now in force on `camera`: {"camera": path, "by": by, "m00", "m11"}.
void EmitProjectionEvent(const Engine::Camera& camera, const char* by);

}  // namespace Orvekin::Utilities
