// CameraAspect: scales the engine's own projection once at start-up so the horizontal extent is
// the one the camera shows on a 9:16 screen (aspect 0.5625), whatever the screen's shape: a
// narrower screen sees more above and below, a wider one less. Set again at the end of the first
// frame, then left alone: later changes of the screen or of the camera are not followed (use
// FixedWidthCamera for that).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"

namespace Orvekin::Utilities {

/// One-time width-keeping scale of the projection of the camera on the same object.
class CameraAspect : public Engine::Component {
public:
    /// The aspect ratio (width ÷ height) the scene is composed for.
    static constexpr float kReferenceAspect = 0.5625f;

    void OnCreate() override;
    void OnStart() override;

private:
    Engine::Routine ScaleAtStartUp();
    void SetScale();

    Engine::Ref<Engine::Camera> cam;
};

}  // namespace Orvekin::Utilities
