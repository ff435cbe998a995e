// FixedWidthCamera: keeps the same width of the scene in view on every screen shape. It replaces
// the camera's projection by one that takes the field of view (perspective) or the orthographic
// size (orthographic, then half the visible width) as horizontal, and rebuilds it in the
// post-update of any frame in which the aspect, field of view, orthographic flag or size changed.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"

namespace Orvekin::Utilities {

/// Fixed-width projection for the camera on the same object; disabling hands back the engine's own.
class FixedWidthCamera : public Engine::Component {
public:
    void OnCreate() override;
    void OnEnable() override;
    void OnPostUpdate(float dt) override;
    void OnDisable() override;

private:
    void CacheCameraProperties();
    bool CameraPropertyHasChanged() const;
    void CachePropertiesAndRecalculate();
    void RecalculatePerspectiveMatrix();
    void RecalculateOrthographicMatrix();

    Engine::Ref<Engine::Camera> mainCamera;
    // The camera's settings at the last rebuild. The near and far planes are not watched.
    float aspectRatio = 0;
    float fieldOfView = 0;
    bool isOrthographic = false;
    float orthographicSize = 0;
};

}  // namespace Orvekin::Utilities
