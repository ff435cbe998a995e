// MeshRenderer: draws one of the built-in meshes at its object's transform with a material and
// a tint. A Humanoid renderer draws the rig's parts in the pose of the Animator on its object.
#pragma once

#include <array>
#include <memory>

#include "engine/anim/HumanoidPose.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace Engine {

class Animator;

/// Draws a mesh.
class MeshRenderer : public Component {
public:
    MeshKind mesh = MeshKind::Box;
    Vec3 size{1, 1, 1};                  ///< mesh scale in local units, on top of the transform's scale
    std::shared_ptr<Material> material;  ///< nullptr draws the default white lambert material
    Rgba tint = Rgba::White();           ///< multiplied with the material colour (alpha too, when see-through)
    /// Ring only: the hole's radius as a fraction of the outer radius (0..kMaxRingInner).
    float innerRadius = kDefaultRingInner;
    /// Humanoid only: colour of each part, multiplied with material and tint (skin, shirt, trousers).
    std::array<Rgba, kHumanoidPartCount> partTints{};

    /// Swaps the material of this renderer only (a unit's dead look).
    void SetMaterial(std::shared_ptr<Material> m) { material = std::move(m); }
    const std::shared_ptr<Material>& GetMaterial() const { return material; }

    /// Humanoid only: the pose to draw, from the first Animator on this object or its parents
    /// (looked up at the first frame after each enable, then kept while it lives), or the rest pose.
    const HumanoidPose& CurrentPose();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Renderer;
    Ref<Animator> animator_;
    // Where the renderer placed this one in its frame `placedFrame_` (outline passes reuse it).
    uint64_t placedFrame_ = 0;
    uint32_t placedSlot_ = 0;
    bool animatorLookedUp_ = false;
};

}  // namespace Engine
