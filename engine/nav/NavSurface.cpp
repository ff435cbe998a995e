// NavSurface registration: the navigation world reads every registered floor at build time.
#include "engine/nav/NavSurface.h"

#include "engine/core/App.h"
#include "engine/nav/NavWorld.h"

namespace Engine {

void NavSurface::OnCreate() {
    if (App* app = App::Current()) app->GetService<NavWorld>().RegisterSurface(*this);
}

void NavSurface::OnEnable() {
    if (App* app = App::Current())
        if (auto* world = app->FindService<NavWorld>()) world->MarkSurfacesChanged();
}

void NavSurface::OnDisable() { OnEnable(); }

void NavSurface::OnDestroy() {
    if (App* app = App::Current())
        if (auto* world = app->FindService<NavWorld>()) world->UnregisterSurface(*this);
}

}  // namespace Engine
