// Rest joints of the humanoid and the composition of parent-relative poses into flat ones.
#include "engine/anim/HumanoidRig.h"

#include <array>

namespace Engine::HumanoidRig {
namespace {

using P = HumanoidPart;

struct PartRest {
    HumanoidPart parent;
    Vec3 joint;
    PartBox box;
};

// Indexed by HumanoidPart; every parent comes before its children, which ComposeHierarchy relies on.
constexpr std::array<PartRest, kHumanoidPartCount> kRest{{
    {P::Count, {0.0f, 0.95f, 0.0f}, {{0.0f, -0.02f, 0.0f}, {0.40f, 0.20f, 0.24f}}},   // Hips: pelvis
    {P::Hips, {0.0f, 1.00f, 0.0f}, {{0.0f, 0.25f, 0.0f}, {0.44f, 0.50f, 0.26f}}},    // Torso: waist
    {P::Torso, {0.0f, 1.52f, 0.0f}, {{0.0f, 0.14f, 0.0f}, {0.26f, 0.28f, 0.26f}}},   // Head: neck
    {P::Torso, {-0.29f, 1.45f, 0.0f}, {{0.0f, -0.32f, 0.0f}, {0.12f, 0.66f, 0.12f}}}, // ArmLeft: shoulder
    {P::Torso, {0.29f, 1.45f, 0.0f}, {{0.0f, -0.32f, 0.0f}, {0.12f, 0.66f, 0.12f}}},  // ArmRight
    {P::Hips, {-0.11f, 0.90f, 0.0f}, {{0.0f, -0.45f, 0.0f}, {0.16f, 0.90f, 0.16f}}},  // LegLeft: hip
    {P::Hips, {0.11f, 0.90f, 0.0f}, {{0.0f, -0.45f, 0.0f}, {0.16f, 0.90f, 0.16f}}},   // LegRight
}};

const PartRest& Rest(HumanoidPart part) { return kRest[static_cast<size_t>(part)]; }

}  // namespace

Vec3 RestJoint(HumanoidPart part) { return Rest(part).joint; }
PartBox RestBox(HumanoidPart part) { return Rest(part).box; }
HumanoidPart Parent(HumanoidPart part) { return Rest(part).parent; }

HumanoidPose ComposeHierarchy(const HumanoidPose& local) {
    HumanoidPose out;
    std::array<Vec3, kHumanoidPartCount> joint{};  // posed joint positions, unit space
    for (size_t i = 0; i < kHumanoidPartCount; ++i) {
        const PartRest& rest = kRest[i];
        const PartPose& mine = local.parts[i];
        if (rest.parent == P::Count) {
            joint[i] = rest.joint + mine.offset;
            out.parts[i].rotation = mine.rotation;
        } else {
            size_t p = static_cast<size_t>(rest.parent);
            const Quat& parentRot = out.parts[p].rotation;
            joint[i] = joint[p] + parentRot * (rest.joint - kRest[p].joint + mine.offset);
            out.parts[i].rotation = (parentRot * mine.rotation).Normalized();
        }
        out.parts[i].offset = joint[i] - rest.joint;
    }
    out.bodyDrop = local.bodyDrop;
    return out;
}

}  // namespace Engine::HumanoidRig
