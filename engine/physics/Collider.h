// Collider: the base of the box, sphere and capsule colliders. A collider follows its object's
// transform (position, rotation, scale), its own enabled flag, its object's activity and layer.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/math/Geometry.h"
#include "engine/math/Mat4.h"
#include "engine/math/Quat.h"
#include "engine/physics/WorldShape.h"

namespace Engine {

class PhysicsWorld;

/// The designer values that decide a collider's shape, compared to notice edits.
struct ShapeParams {
    float values[8] = {};
    bool operator==(const ShapeParams&) const = default;
};

/// A solid that physics queries find while the component is enabled on an active object.
class Collider : public Component {
public:
    /// The solid in world space, from the transform and fields as they are now.
    WorldShape ComputeWorldShape() const;
    /// World axis-aligned bounds, as they are now.
    Bounds WorldBounds() const { return BoundsOf(ComputeWorldShape()); }
    /// The point of the solid nearest to `point` (the point itself when inside).
    Vec3 ClosestPoint(Vec3 point) const { return ClosestPointOn(ComputeWorldShape(), point); }
    /// The designer values of the shape, for change detection.
    virtual ShapeParams Params() const = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnEdited() override;

protected:
    /// The solid from the object's local-to-world matrix and world rotation.
    virtual WorldShape BuildShape(const Mat4& localToWorld, const Quat& rotation) const = 0;
    /// Throws a data error naming the field when a designer value is unusable.
    virtual void Validate() const = 0;
    /// Throws a data error: "<type> on '<object>': <field> is <value>: <fix>".
    [[noreturn]] void FailField(std::string_view type, std::string_view field, float value, std::string_view fix) const;
    /// Length of each local axis after the matrix (the world scale along the object's axes).
    static Vec3 AxisScales(const Mat4& localToWorld);

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;  ///< the world this collider is registered with, if any
    uint32_t proxy_ = 0;             ///< its slot there
};

}  // namespace Engine
