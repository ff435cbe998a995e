// MeshRenderer: registration with the renderer and the animator lookup of humanoids.
#include "engine/render/MeshRenderer.h"

#include "engine/anim/Animator.h"
#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "engine/render/Renderer.h"

namespace Engine {

namespace {
const HumanoidPose kRestPose{};
}  // namespace

const HumanoidPose& MeshRenderer::CurrentPose() {
    if (Animator* a = animator_.Get()) return a->Pose();
    if (!animatorLookedUp_) {
        // Looked up lazily so an animator added after the renderer (same frame) is still found.
        animatorLookedUp_ = true;
        animator_ = GetObject().GetComponentInParent<Animator>(true);
        if (Animator* a = animator_.Get()) return a->Pose();
    }
    return kRestPose;
}

void MeshRenderer::OnEnable() {
    animatorLookedUp_ = false;
    App::Current()->GetService<Renderer>().Register(this);
}

void MeshRenderer::OnDisable() {
    if (App* app = App::Current())
        if (Renderer* r = app->FindService<Renderer>()) r->Unregister(this);
}

}  // namespace Engine
