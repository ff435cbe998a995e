// Collider: world shape from the transform, and registration with the physics world.
#include "engine/physics/Collider.h"

#include <cmath>
#include <sstream>

#include "engine/core/App.h"
#include "engine/core/Error.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"

namespace Engine {

// Derives a collider's world shape on demand and ties its registration to the component's
// lifecycle. Validation comes first, so BuildShape can assume usable fields. Registration sets
// world_, which the later callbacks use to reach the same world without looking up the App.
WorldShape Collider::ComputeWorldShape() const {
    Validate();
    const Transform& t = GetTransform();
    return BuildShape(t.LocalToWorld(), t.Rotation());
}

void Collider::OnEnable() {
    if (App* app = App::Current()) app->GetService<PhysicsWorld>().Register(*this);
}

void Collider::OnDisable() {
    if (world_) world_->Unregister(*this);
}

void Collider::OnDestroy() {
    // Does nothing after OnDisable has run, since Unregister clears world_.
    if (world_) world_->Unregister(*this);
}

void Collider::OnEdited() {
    if (world_) world_->MarkEdited(*this);
}

void Collider::FailField(std::string_view type, std::string_view field, float value, std::string_view fix) const {
    std::ostringstream text;
    text << type << " on '" << GetObject().Path() << "': " << field << " is " << value << ": " << fix;
    throw Error(ErrorKind::Data, text.str());
}

Vec3 Collider::AxisScales(const Mat4& m) {
    Vec3 s;
    // Each matrix column is a transformed local axis, so its length is that axis's scale: (0, 3,
    // 4) gives 5. Mirroring signs are lost.
    for (int c = 0; c < 3; ++c)
        s[c] = std::sqrt(m.At(0, c) * m.At(0, c) + m.At(1, c) * m.At(1, c) + m.At(2, c) * m.At(2, c));
    return s;
}

}  // namespace Engine
