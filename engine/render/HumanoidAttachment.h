// HumanoidAttachment: keeps its object on one part of the nearest humanoid MeshRenderer above it
// (a helmet on the head, a sword in a hand, a badge on the chest) through every pose, the fall of
// Die included. It moves once the animators have posed the frame (Phase::AfterPostUpdate) and
// before the frame is drawn, at the part as the renderer draws it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Quat.h"
#include "engine/math/Vec.h"

namespace Engine {

class MeshRenderer;

/// The points of the humanoid an object can follow.
enum class AttachPart : uint8_t {
    Head,       ///< the centre of the head
    Chest,      ///< the middle of the upper torso, on the spine
    Hips,       ///< the centre of the pelvis
    LeftHand,   ///< the centre of the rounded end of the left arm
    RightHand,  ///< the same on the right arm
    LeftFoot,   ///< the centre of the rounded end of the left leg
    RightFoot,  ///< the same on the right leg
};

/// Follows a part of the humanoid body above it.
class HumanoidAttachment : public Component {
public:
    AttachPart part = AttachPart::Head;
    /// From the part's point, along the part's own axes (+y up the part, +z its front, +x the unit's
    /// right at rest), in the body's local units (before the renderer's `size` and the transforms'
    /// scale, which both apply).
    Vec3 offset;
    /// Turn relative to the part.
    Quat rotation;

    /// The renderer followed: the first humanoid MeshRenderer on the nearest parent that has one
    /// (looked up again once it dies, stops being a humanoid or is no longer above); nullptr if none.
    MeshRenderer* Body();
    /// Puts the object on its part as posed now (the attachment service calls it every frame); with
    /// no body above, logs one warning naming the object and leaves it where it is.
    void Follow();

    void OnEnable() override;
    void OnDisable() override;

private:
    bool IsAbove(const MeshRenderer& body) const;
    void Place(MeshRenderer& body);

    Ref<MeshRenderer> body_;
    bool warned_ = false;  ///< "no humanoid above", once per enable
};

/// Moves every enabled attachment in Phase::AfterPostUpdate, in the order they were enabled.
class HumanoidAttachments : public Service {
public:
    explicit HumanoidAttachments(App& app);

    void Register(HumanoidAttachment* a) { attachments_.push_back(a); }
    void Unregister(HumanoidAttachment* a) { std::erase(attachments_, a); }
    /// Moves every enabled attachment onto its part (the phase hook; benchmarks call it directly).
    void Update();

private:
    std::vector<HumanoidAttachment*> attachments_;
};

}  // namespace Engine
