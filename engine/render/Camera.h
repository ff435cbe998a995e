// Camera: a perspective or orthographic view of the scene with a projection that can be set
// and reset, and the conversions between world, viewport and screen points. A camera looks along
// its transform's +z and always covers the whole screen.
#pragma once

#include <optional>

#include "engine/core/Component.h"
#include "engine/math/Geometry.h"
#include "engine/math/Mat4.h"

namespace Engine {

/// A view of the scene.
class Camera : public Component {
public:
    bool orthographic = false;    ///< orthographic instead of perspective projection
    float fieldOfView = 60;       ///< vertical field of view in degrees (perspective)
    float orthographicSize = 5;   ///< half of the visible height in world units (orthographic)
    float nearClip = 0.3f;        ///< distance of the near plane
    float farClip = 1000;         ///< distance of the far plane
    bool main = false;            ///< candidate for Camera::Main()

    /// The first enabled camera marked `main`, in scene order (the active scene, then the objects
    /// kept across loads); throws a missing-object error when there is none.
    static Camera& Main();
    /// Like Main() but nullptr when there is none.
    static Camera* FindMain();

    /// Width ÷ height of the screen the camera shows.
    float Aspect() const;
    /// Screen size in pixels.
    float PixelWidth() const;
    float PixelHeight() const;

    /// The projection in force: the one set, else the standard one from the settings.
    Mat4 ProjectionMatrix() const;
    /// Replaces the projection until ResetProjectionMatrix().
    void SetProjectionMatrix(const Mat4& projection) { customProjection_ = projection; }
    /// Returns to the standard projection from the vertical field of view or half-height.
    void ResetProjectionMatrix() { customProjection_.reset(); }
    /// True while a set projection is in force.
    bool HasCustomProjection() const { return customProjection_.has_value(); }
    /// The standard projection for the current settings and aspect.
    Mat4 StandardProjection() const;

    /// World to GL view space (looking down −z); scale of the camera's object is ignored.
    Mat4 ViewMatrix() const;
    /// Projection × view.
    Mat4 ViewProjection() const { return ProjectionMatrix() * ViewMatrix(); }

    /// Viewport point: (0,0) bottom-left to (1,1) top-right, z the distance along the forward.
    Vec3 WorldToViewportPoint(Vec3 world) const;
    /// The world point at viewport (x, y) and distance z along the camera's forward.
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    /// Screen point in pixels (origin bottom-left), z the distance along the forward.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    /// The ray from the near plane through a screen point (z is ignored).
    Ray ScreenPointToRay(Vec3 screen) const;
    Ray ScreenPointToRay(Vec2 screen) const { return ScreenPointToRay(Vec3{screen.x, screen.y, 0}); }
    /// The ray from the near plane through a viewport point (z is ignored).
    Ray ViewportPointToRay(Vec3 viewport) const;
    Ray ViewportPointToRay(Vec2 viewport) const { return ViewportPointToRay(Vec3{viewport.x, viewport.y, 0}); }

    void OnEnable() override;
    void OnDisable() override;

private:
    std::optional<Mat4> customProjection_;
};

}  // namespace Engine
