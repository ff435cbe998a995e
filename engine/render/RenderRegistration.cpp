// Registration of lights, outlines, world sprites and blob shadows with the renderer.
#include <algorithm>

#include "engine/core/App.h"
#include "engine/core/Transform.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/Outline.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldSprite.h"

namespace Engine {

namespace {
// Ties the enabled state of lights, outlines, sprites and blob shadows to the renderer's lists,
// and computes how dark a blob shadow is. Enabling needs a running App, while disabling tolerates
// a missing App or Renderer, as can happen during shutdown.
template <class T>
void UnregisterFromRenderer(T* c) {
    if (App* app = App::Current())
        if (Renderer* r = app->FindService<Renderer>()) r->Unregister(c);
}
}  // namespace

Vec3 DirectionalLight::Direction() const { return GetTransform().Forward(); }
void DirectionalLight::OnEnable() { App::Current()->GetService<Renderer>().Register(this); }
void DirectionalLight::OnDisable() { UnregisterFromRenderer(this); }

void Outline::OnEnable() { App::Current()->GetService<Renderer>().Register(this); }
void Outline::OnDisable() { UnregisterFromRenderer(this); }

void WorldSprite::OnEnable() { App::Current()->GetService<Renderer>().Register(this); }
void WorldSprite::OnDisable() { UnregisterFromRenderer(this); }

void BlobShadow::OnEnable() { App::Current()->GetService<Renderer>().Register(this); }
void BlobShadow::OnDisable() { UnregisterFromRenderer(this); }

// Fades linearly with height above the ground: opacity 0.6, fadeHeight 2 and height 0.5 give 0.6 *
// (1 - 0.25) = 0.45. At or below the ground the shadow has full opacity. The fadeHeight <= 0 test
// also prevents a division by zero.
float BlobShadow::Darkness(float objectHeight) const {
    float height = objectHeight - groundHeight;
    if (height <= 0) return opacity;
    if (fadeHeight <= 0 || height >= fadeHeight) return 0;
    return opacity * (1 - height / fadeHeight);
}

}  // namespace Engine
