// Fixed-width projections, built entry by entry in 32-bit floats in a fixed order so every
// platform gets the same bits: column vectors, view space looking down −z, clip depth −1 to +1.
#include "game/utilities/FixedWidthCamera.h"

#include <cmath>

#include "engine/core/Object.h"
#include "game/utilities/CameraFitting.h"

namespace Orvekin::Utilities {

using Engine::Mat4;

namespace {
Mat4 Zero() { return Mat4{glm::mat4(0.0f)}; }
}  // namespace

void FixedWidthCamera::OnCreate() { mainCamera = CameraOnSameObject(*this); }

void FixedWidthCamera::OnEnable() {
    if (mainCamera) CachePropertiesAndRecalculate();
}

void FixedWidthCamera::OnPostUpdate(float) {
    if (mainCamera && CameraPropertyHasChanged()) CachePropertiesAndRecalculate();
}

void FixedWidthCamera::OnDisable() {
    // A camera that goes with its object keeps whatever it had: nobody looks through it again.
    if (!mainCamera || mainCamera->GetObject().IsDestroying()) return;
    mainCamera->ResetProjectionMatrix();
    EmitProjectionEvent(*mainCamera, "reset");
}

void FixedWidthCamera::CacheCameraProperties() {
    const Engine::Camera& cam = *mainCamera;
    aspectRatio = cam.Aspect();
    fieldOfView = cam.fieldOfView;
    isOrthographic = cam.orthographic;
    orthographicSize = cam.orthographicSize;
}

bool FixedWidthCamera::CameraPropertyHasChanged() const {
    const Engine::Camera& cam = *mainCamera;
    return aspectRatio != cam.Aspect() || fieldOfView != cam.fieldOfView || isOrthographic != cam.orthographic ||
           orthographicSize != cam.orthographicSize;
}

void FixedWidthCamera::CachePropertiesAndRecalculate() {
    CacheCameraProperties();
    if (mainCamera->orthographic) {
        RecalculateOrthographicMatrix();
    } else {
        RecalculatePerspectiveMatrix();
    }
    EmitProjectionEvent(*mainCamera, "fixed_width");
}

void FixedWidthCamera::RecalculatePerspectiveMatrix() {
    Engine::Camera& cam = *mainCamera;
    const float n = cam.nearClip, f = cam.farClip, fov = cam.fieldOfView, a = cam.Aspect();
    const float t = std::tan(fov * 0.5f * 0.017453292f);
    const float d = n + n;
    const float w = d * t;  // width of the near plane
    const float h = w / a;  // height of the near plane
    Mat4 m = Zero();
    m.Set(0, 0, d / w);
    m.Set(1, 1, d / h);
    m.Set(2, 2, -(n + f) / (f - n));
    m.Set(2, 3, -(d * f) / (f - n));
    m.Set(3, 2, -1);
    cam.SetProjectionMatrix(m);
}

void FixedWidthCamera::RecalculateOrthographicMatrix() {
    Engine::Camera& cam = *mainCamera;
    const float s = cam.orthographicSize, n = cam.nearClip, f = cam.farClip, a = cam.Aspect();
    const float w = s + s;  // visible width
    const float h = w / a;  // visible height
    Mat4 m = Zero();
    m.Set(0, 0, 2 / w);
    m.Set(1, 1, 2 / h);
    m.Set(2, 2, -2 / (f - n));
    m.Set(2, 3, -(n + f) / (f - n));
    m.Set(3, 3, 1);
    cam.SetProjectionMatrix(m);
}

}  // namespace Orvekin::Utilities
