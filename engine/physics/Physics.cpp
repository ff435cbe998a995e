// Physics: free functions over the running App's PhysicsWorld.
#include "engine/physics/Physics.h"

#include "engine/core/App.h"
#include "engine/core/Error.h"
#include "engine/physics/PhysicsWorld.h"

namespace Engine::Physics {

// Forwards queries to the PhysicsWorld service of the current App, looked up anew on each call so
// that no pointer outlives its App.
PhysicsWorld& World() {
    App* app = App::Current();
    if (!app) throw Error(ErrorKind::MissingObject, "Physics queries need a running App: create an Engine::App first");
    return app->GetService<PhysicsWorld>();
}

LayerBits DefaultRayMask() { return World().DefaultRayMask(); }

void SetDefaultRayMask(LayerBits mask) { World().SetDefaultRayMask(mask); }

// When the caller omits the mask, the header's default argument calls DefaultRayMask at that
// moment, so a changed default applies to the next ray.
std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance, LayerBits mask) {
    return World().Raycast(ray, maxDistance, mask);
}

std::vector<RaycastHit> RaycastHits(const Ray& ray, float maxDistance, LayerBits mask) {
    return World().RaycastHits(ray, maxDistance, mask);
}

std::vector<Collider*> SphereOverlap(Vec3 center, float radius, LayerBits mask) {
    return World().SphereOverlap(center, radius, mask);
}

// Bypasses the world and its grid, so the collider need not be registered.
Vec3 ClosestPoint(const Collider& collider, Vec3 point) { return collider.ClosestPoint(point); }

}  // namespace Engine::Physics
