// Procedural motions: named functions of normalized time that pose our low-poly humanoid.
// The table is built into the engine and read-only; controllers name motions from it.
#pragma once

#include <span>
#include <string_view>

#include "engine/anim/HumanoidPose.h"

namespace Engine {

/// One procedural motion.
struct Motion {
    std::string_view name;
    /// Seconds one pass takes at speed 1; normalized time 1 is one pass.
    float duration;
    /// True when the pose at phase 1 equals the pose at phase 0 (walks, idles); false for one-shots
    /// (Shoot, Die, Press) that are meant to play once and hold their last pose.
    bool cyclic;
    /// The flat pose at a phase in [0, 1].
    HumanoidPose (*sample)(float phase);
};

/// Every built-in motion in a fixed order.
std::span<const Motion> Motions();
/// The motion called `name`, or nullptr.
const Motion* FindMotion(std::string_view name);

}  // namespace Engine
