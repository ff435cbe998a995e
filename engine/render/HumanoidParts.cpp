// HumanoidParts: primitives and matrices of the humanoid parts over the rig's rest boxes.
#include "engine/render/HumanoidParts.h"

#include "engine/anim/HumanoidRig.h"

namespace Engine {

MeshKind HumanoidPartMesh(HumanoidPart part) {
    switch (part) {
        case HumanoidPart::Hips:
        case HumanoidPart::Torso: return MeshKind::Box;
        case HumanoidPart::Head: return MeshKind::Sphere;
        default: return MeshKind::Capsule;
    }
}

MeshData BuildHumanoidPartMesh(MeshKind primitive, HumanoidDetail detail) {
    const bool near = detail == HumanoidDetail::Near;
    switch (primitive) {
        case MeshKind::Sphere: return near ? BuildSphere(8, 6) : BuildSphere(6, 3);
        case MeshKind::Capsule: return near ? BuildCapsule(8, 2) : BuildCapsule(6, 1);
        default: return BuildMesh(primitive);
    }
}

Vec3 HumanoidPartPoint(HumanoidPart part, const HumanoidPose& pose, Vec3 fromJoint) {
    const PartPose& p = pose[part];
    return HumanoidRig::RestJoint(part) + p.offset - Vec3{0, pose.bodyDrop, 0} + p.rotation * fromJoint;
}

Mat4 HumanoidPartMatrix(HumanoidPart part, const HumanoidPose& pose) {
    PartBox box = HumanoidRig::RestBox(part);
    // The capsule primitive is two units tall, so its y scale is half the part's height.
    Vec3 scale = HumanoidPartMesh(part) == MeshKind::Capsule ? Vec3{box.size.x, box.size.y * 0.5f, box.size.z} : box.size;
    return Mat4::TRS(HumanoidPartPoint(part, pose, box.centre), pose[part].rotation, scale);
}

}  // namespace Engine
