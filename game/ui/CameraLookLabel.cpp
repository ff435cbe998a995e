// Facing: look along the camera-to-label direction with up = direction × camera right, which is
// the camera's up when the label is dead ahead and tilts with it elsewhere.
#include "game/ui/CameraLookLabel.h"

#include "engine/render/Camera.h"

namespace Orvekin::UI {

using Engine::Vec3;

Engine::Quat CameraLookLabel::FacingRotation(Vec3 label, Vec3 camera, Vec3 cameraRight) {
    const Vec3 offset = label - camera;
    const Vec3 dir = offset.Length() > 0.00001f ? offset.Normalized() : Vec3::Zero();
    return Engine::Quat::LookRotation(dir, Engine::Cross(dir, cameraRight));
}

void CameraLookLabel::OnStart() {
    cameraTransform = Engine::Ref<Engine::Transform>(&Engine::Camera::Main().GetTransform());
    Face();
}

void CameraLookLabel::OnPostUpdate(float) { Face(); }

void CameraLookLabel::Face() {
    const Engine::Transform& camera = *cameraTransform;
    GetTransform().SetRotation(FacingRotation(GetTransform().Position(), camera.Position(), camera.Right()));
}

}  // namespace Orvekin::UI
