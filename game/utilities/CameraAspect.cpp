// The start-up scale: reset to the engine's own projection first, so repeated calls never compound.
#include "game/utilities/CameraAspect.h"

#include "game/utilities/CameraFitting.h"

namespace Orvekin::Utilities {

void CameraAspect::OnCreate() { cam = CameraOnSameObject(*this); }

void CameraAspect::OnStart() {
    if (cam) StartRoutine(ScaleAtStartUp());
}

Engine::Routine CameraAspect::ScaleAtStartUp() {
    SetScale();
    co_await Engine::WaitEndOfFrame();
    SetScale();
}

void CameraAspect::SetScale() {
    if (!cam) return;  // the camera went before the end of the first frame
    Engine::Camera& camera = *cam;
    const float k = camera.Aspect() / kReferenceAspect;
    Engine::Mat4 scale;
    scale.Set(0, 0, k);
    scale.Set(1, 1, k);
    camera.ResetProjectionMatrix();
    camera.SetProjectionMatrix(scale * camera.ProjectionMatrix());
    EmitProjectionEvent(camera, "aspect");
}

}  // namespace Orvekin::Utilities
