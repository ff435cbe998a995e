// Registration of lights and outlines with the renderer.
#include "engine/core/App.h"
#include "engine/core/Transform.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/Outline.h"
#include "engine/render/Renderer.h"

namespace Engine {

namespace {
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

}  // namespace Engine
