// HumanoidRig: the rest placement of our low-poly humanoid (joints, part boxes, parent chain) and the
// step that turns a pose authored joint-by-joint in parent space into the flat pose the renderer reads.
#pragma once

#include "engine/anim/HumanoidPose.h"
#include "engine/math/Vec.h"

namespace Engine {

/// A part's suggested mesh: a box placed relative to the part's joint, in rest orientation.
struct PartBox {
    Vec3 centre;  ///< box centre minus the joint position
    Vec3 size;
};

namespace HumanoidRig {

/// Total height of the rest pose (feet at y = 0, facing +z, +x to the unit's right).
inline constexpr float kHeight = 1.8f;
/// Half the depth of the torso box: how far the back sits behind the spine when lying down.
inline constexpr float kTorsoHalfDepth = 0.13f;

/// The joint a part pivots about, in the unit's local space at rest.
Vec3 RestJoint(HumanoidPart part);
/// The box drawn for a part; a renderer may use it so meshes and motions agree.
PartBox RestBox(HumanoidPart part);
/// The part a part hangs from in the authoring hierarchy; Count for the root (Hips).
HumanoidPart Parent(HumanoidPart part);

/// Turns a pose whose offsets and rotations are each relative to the parent part (Hips → Torso →
/// Head and arms; Hips → legs) into the flat pose of HumanoidPose, where every part's offset and
/// rotation is in the unit's local space. Leaning the torso thus carries head and arms with it.
HumanoidPose ComposeHierarchy(const HumanoidPose& local);

}  // namespace HumanoidRig
}  // namespace Engine
