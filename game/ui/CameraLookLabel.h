// CameraLookLabel: turns a label in the world (a zombie's lifespan bar, a badge) so that it faces
// the main camera every frame: its forward points away from the camera and its up is the
// camera's up as seen from the label.
#pragma once

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace Orvekin::UI {

/// A camera-facing label.
class CameraLookLabel : public Engine::Component {
public:
    /// The rotation that makes a label at `label` face a camera at `camera` whose right is `cameraRight`.
    static Engine::Quat FacingRotation(Engine::Vec3 label, Engine::Vec3 camera, Engine::Vec3 cameraRight);

    /// Takes the main camera's transform and faces it.
    void OnStart() override;
    /// Faces the camera after every update, where it stands for the frame's drawing.
    void OnPostUpdate(float dt) override;

    static void Describe(Engine::TypeBuilder<CameraLookLabel>&) {}

private:
    void Face();

    Engine::Ref<Engine::Transform> cameraTransform;
};

}  // namespace Orvekin::UI
