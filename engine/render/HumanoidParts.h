// HumanoidParts: how the renderer draws each part of the animation rig (engine/anim/HumanoidRig.h)
// — which primitive, and the part-to-unit matrix of a pose — so meshes and motions agree.
#pragma once

#include "engine/anim/HumanoidPose.h"
#include "engine/math/Mat4.h"
#include "engine/render/Mesh.h"

namespace Engine {

/// The primitive that draws a part: boxes for hips and torso, a sphere head, capsule limbs.
MeshKind HumanoidPartMesh(HumanoidPart part);

/// How finely a unit's rounded parts are cut: near for units drawn large, far for small ones.
enum class HumanoidDetail : uint8_t { Near, Far };

/// Units drawn shorter than this many pixels use the far detail: the facets are too small to see.
inline constexpr float kHumanoidFarPixels = 48;

/// The mesh of a part's primitive at the unit's own detail, coarser than the general primitives
/// (a crowd of hundreds stays cheap to draw and the facets suit the low-poly look), the same size
/// and shape otherwise. Near: a head of 8 × 6 facets and 8-sided limbs with rounded ends; far: a
/// head of 6 × 3 and 6-sided limbs with pointed ends.
MeshData BuildHumanoidPartMesh(MeshKind primitive, HumanoidDetail detail = HumanoidDetail::Near);

/// Where a point given relative to a part's joint in its rest orientation is in a pose, in the
/// unit's local space (turned with the part, moved by its offset, lowered by the body drop).
Vec3 HumanoidPartPoint(HumanoidPart part, const HumanoidPose& pose, Vec3 fromJoint);

/// Part-to-unit matrix of a part in a pose (multiply by the unit's model matrix for world): the
/// primitive fills the rig's rest box, turned about the joint and moved by the pose's offset.
Mat4 HumanoidPartMatrix(HumanoidPart part, const HumanoidPose& pose);

}  // namespace Engine
