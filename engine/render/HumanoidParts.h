// HumanoidParts: how the renderer draws each part of the animation rig (engine/anim/HumanoidRig.h)
// — which primitive, and the part-to-unit matrix of a pose — so meshes and motions agree.
#pragma once

#include "engine/anim/HumanoidPose.h"
#include "engine/math/Mat4.h"
#include "engine/render/Mesh.h"

namespace Engine {

/// The primitive that draws a part: boxes for hips and torso, a sphere head, capsule limbs.
MeshKind HumanoidPartMesh(HumanoidPart part);

/// Part-to-unit matrix of a part in a pose (multiply by the unit's model matrix for world): the
/// primitive fills the rig's rest box, turned about the joint and moved by the pose's offset.
Mat4 HumanoidPartMatrix(HumanoidPart part, const HumanoidPose& pose);

}  // namespace Engine
