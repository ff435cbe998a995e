// One line per projection set or reset, with the two entries that tell the view's extent.
#include "game/utilities/ProjectionEvent.h"

#include "engine/core/Object.h"
#include "engine/events/EventLog.h"
#include "engine/render/Camera.h"

namespace Orvekin::Utilities {

void EmitProjectionEvent(const Engine::Camera& camera, const char* by) {
    const Engine::Mat4 p = camera.ProjectionMatrix();
    Engine::EmitEvent("projection", {{"camera", camera.GetObject().Path()}, {"by", by}, {"m00", p.At(0, 0)}, {"m11", p.At(1, 1)}});
}

}  // namespace Orvekin::Utilities
