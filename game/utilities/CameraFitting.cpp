// The fitted camera's lookup, and one event line per projection set or reset with the two
// entries that tell the view's extent.
#include "game/utilities/CameraFitting.h"

#include <string>

#include "engine/core/Error.h"
#include "engine/core/Object.h"
#include "engine/events/EventLog.h"
#include "engine/render/Camera.h"

namespace Orvekin::Utilities {

Engine::Ref<Engine::Camera> CameraOnSameObject(const Engine::Component& owner) {
    Engine::Camera* camera = owner.GetComponent<Engine::Camera>();
    if (!camera)
        throw Engine::Error(Engine::ErrorKind::MissingObject, std::string(owner.TypeName()) + " on '" + owner.GetObject().Path() +
                                                                  "' needs a Camera on the same object");
    return Engine::Ref<Engine::Camera>(camera);
}

void EmitProjectionEvent(const Engine::Camera& camera, const char* by) {
    const Engine::Mat4 p = camera.ProjectionMatrix();
    Engine::EmitEvent("projection", {{"camera", camera.GetObject().Path()}, {"by", by}, {"m00", p.At(0, 0)}, {"m11", p.At(1, 1)}});
}

}  // namespace Orvekin::Utilities
