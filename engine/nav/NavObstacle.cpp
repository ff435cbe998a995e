// NavObstacle registration: the navigation world carves or uncarves it every frame as its
// enabled flag, carve flag and pose change.
#include "engine/nav/NavObstacle.h"

#include "engine/core/App.h"
#include "engine/nav/NavWorld.h"

namespace Engine {

void NavObstacle::OnCreate() {
    if (App* app = App::Current()) app->GetService<NavWorld>().RegisterObstacle(*this);
}

void NavObstacle::OnDestroy() {
    if (App* app = App::Current())
        if (auto* world = app->FindService<NavWorld>()) world->UnregisterObstacle(*this);
}

}  // namespace Engine
