// Camera: projections, the view matrix and point conversions through the matrix in force.
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/core/App.h"
#include "engine/core/Error.h"
#include "engine/core/Format.h"
#include "engine/core/Object.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"

namespace Engine {

namespace {

// Finds the main camera and converts points between world, viewport and screen space. Cameras
// enter the renderer's list when enabled and leave it when disabled, and FindMain chooses from
// that list. The conversions share one view-projection matrix, and the screen versions only scale
// the viewport ones by the pixel size read from the Screen service. Aspect and pixel sizes
// therefore need a running App, and asking without one throws.
const Screen& CurrentScreen() {
    App* app = App::Current();
    if (!app) throw Error(ErrorKind::MissingObject, "Camera needs a running App to know the screen size");
    return app->GetService<Screen>();
}

// Sibling indices from the root: comparing them gives scene (depth-first) order.
std::vector<int> TreePosition(const Object& obj) {
    std::vector<int> path;
    for (const Object* o = &obj; o; o = o->Parent()) path.push_back(o->SiblingIndex());
    // The walk collects from the object upwards. Child 2 of root 1 gives {2, 1}, reversed to {1,
    // 2}.
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace

Camera* Camera::FindMain() {
    App* app = App::Current();
    if (!app) return nullptr;
    Renderer* renderer = app->FindService<Renderer>();
    if (!renderer) return nullptr;
    Camera* best = nullptr;
    std::pair<int, std::vector<int>> bestKey;
    for (Camera* cam : renderer->Cameras()) {
        if (!cam->main || !cam->IsActiveAndEnabled()) continue;
        int sceneRank = cam->GetObject().GetScene() == &app->ActiveScene() ? 0 : 1;
        // The pair compares scene rank first, then the path element by element, with a parent
        // before its children. So {0, {1, 2}} beats {0, {2}}, and both beat {1, {0}} from another
        // scene.
        std::pair<int, std::vector<int>> key{sceneRank, TreePosition(cam->GetObject())};
        if (!best || key < bestKey) {
            best = cam;
            bestKey = std::move(key);
        }
    }
    return best;
}

Camera& Camera::Main() {
    if (Camera* cam = FindMain()) return *cam;
    std::string scene = App::Current() ? App::Current()->ActiveScene().Name() : std::string();
    throw Error(ErrorKind::MissingObject,
                Format("No enabled camera is marked main in scene '{0}': set `main` on one enabled camera", scene));
}

float Camera::Aspect() const { return CurrentScreen().Aspect(); }
float Camera::PixelWidth() const { return static_cast<float>(CurrentScreen().Width()); }
float Camera::PixelHeight() const { return static_cast<float>(CurrentScreen().Height()); }

Mat4 Camera::StandardProjection() const {
    return orthographic ? Mat4::Orthographic(orthographicSize, Aspect(), nearClip, farClip)
                        : Mat4::Perspective(fieldOfView, Aspect(), nearClip, farClip);
}

// A custom projection replaces the standard one entirely, so field of view, clip distances and
// aspect then have no effect on it.
Mat4 Camera::ProjectionMatrix() const { return customProjection_ ? *customProjection_ : StandardProjection(); }

Mat4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    // Projection expects visible points at negative z, while the transform has them at positive
    // local z: a point 5 units ahead gets view z -5. The scale is fixed at one so that a scaled
    // parent does not distort the view.
    Mat4 flipZ;
    flipZ.Set(2, 2, -1);
    return flipZ * Mat4::TRS(t.Position(), t.Rotation(), Vec3::One()).Inverse();
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    Vec3 ndc = ViewProjection().MultiplyPoint(world);
    // The returned z is the distance along the viewing direction in world units, not projected
    // depth, and is negative behind the camera. ViewportToWorldPoint expects the same measure.
    float depth = Dot(world - GetTransform().Position(), GetTransform().Forward());
    return {(ndc.x + 1) * 0.5f, (ndc.y + 1) * 0.5f, depth};
}

Ray Camera::ViewportPointToRay(Vec3 viewport) const {
    Mat4 inv = ViewProjection().Inverse();
    float x = viewport.x * 2 - 1, y = viewport.y * 2 - 1;
    // Unprojecting both ends of the depth range works for perspective and orthographic cameras
    // alike. The ray starts on the near plane, not at the camera.
    Vec3 nearPoint = inv.MultiplyPoint({x, y, -1});
    Vec3 farPoint = inv.MultiplyPoint({x, y, 1});
    return Ray{nearPoint, (farPoint - nearPoint).Normalized()};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
    Ray ray = ViewportPointToRay(viewport);
    Vec3 camPos = GetTransform().Position(), forward = GetTransform().Forward();
    float along = Dot(ray.direction, forward);
    // A ray at right angles to the viewing direction never changes depth, so the division below
    // would blow up.
    if (std::fabs(along) < 1e-8f) return ray.origin;
    // The ray's origin already has some depth, which is subtracted first. With origin depth 0.5,
    // wanted depth 10 and `along` 0.5, t is 9.5 / 0.5 = 19.
    float t = (viewport.z - Dot(ray.origin - camPos, forward)) / along;
    return ray.At(t);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec3 v = WorldToViewportPoint(world);
    return {v.x * PixelWidth(), v.y * PixelHeight(), v.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    return ViewportToWorldPoint({screen.x / PixelWidth(), screen.y / PixelHeight(), screen.z});
}

Ray Camera::ScreenPointToRay(Vec3 screen) const {
    return ViewportPointToRay(Vec3{screen.x / PixelWidth(), screen.y / PixelHeight(), 0});
}

void Camera::OnEnable() { App::Current()->GetService<Renderer>().Register(this); }
void Camera::OnDisable() {
    // Unlike OnEnable, this tolerates a missing App or renderer, so a camera can still be disabled
    // once either is gone.
    if (App* app = App::Current())
        if (Renderer* r = app->FindService<Renderer>()) r->Unregister(this);
}

}  // namespace Engine
