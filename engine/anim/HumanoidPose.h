// HumanoidPose: the local offset and rotation of each part of our low-poly humanoid, written by
// the animator every frame and read by the renderer, which draws the parts as simple meshes.
#pragma once

#include <array>
#include <cstddef>

#include "engine/math/Quat.h"
#include "engine/math/Vec.h"

namespace Engine {

/// The parts of the humanoid, each drawn as one mesh pivoting at its joint.
enum class HumanoidPart : int { Hips, Torso, Head, ArmLeft, ArmRight, LegLeft, LegRight, Count };

inline constexpr size_t kHumanoidPartCount = static_cast<size_t>(HumanoidPart::Count);

/// One part's pose relative to its rest placement on the rig.
struct PartPose {
    Vec3 offset;    ///< added to the joint's rest position, in the unit's local space
    Quat rotation;  ///< about the joint
};

/// A full-body pose; the default is the rest pose.
struct HumanoidPose {
    std::array<PartPose, kHumanoidPartCount> parts{};
    /// Extra uniform sink of the whole body (death, decay), in local units.
    float bodyDrop = 0;

    PartPose& operator[](HumanoidPart p) { return parts[static_cast<size_t>(p)]; }
    const PartPose& operator[](HumanoidPart p) const { return parts[static_cast<size_t>(p)]; }
};

/// Blends two poses: t = 0 gives `a`, t = 1 gives `b`.
inline HumanoidPose Blend(const HumanoidPose& a, const HumanoidPose& b, float t) {
    HumanoidPose out;
    for (size_t i = 0; i < kHumanoidPartCount; ++i) {
        out.parts[i].offset = Lerp(a.parts[i].offset, b.parts[i].offset, t);
        out.parts[i].rotation = Slerp(a.parts[i].rotation, b.parts[i].rotation, t);
    }
    out.bodyDrop = a.bodyDrop + (b.bodyDrop - a.bodyDrop) * t;
    return out;
}

}  // namespace Engine
