// TargetChoice: which human a zombie chases — the one whose complete walkable-surface path has
// the smallest sum of squared leg lengths, the earlier in roster order on equal sums. Humans on
// another island of the surface are left out in constant time (their path could not be complete)
// and one shared search serves the rest.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/nav/NavPath.h"
#include "engine/nav/NavWorld.h"

namespace Orvekin::Gameplay {

class Human;

/// The target search of zombies.
class TargetChoice {
public:
    /// The chosen human and the path to it.
    struct Result {
        Human* human = nullptr;
        Engine::NavPath path;
    };

    /// The human of `humans` (dead entries skipped) whose complete path from `from` ranks first
    /// by GetSqrMagnitude, ties to the earlier; none when no path is complete.
    static std::optional<Result> Find(Engine::NavWorld& nav, Engine::Vec3 from, std::span<const Engine::Ref<Human>> humans);

    /// The sum over consecutive corner pairs of their squared distance (0 for fewer than two).
    /// Not the length: two 3 m legs (18) rank before one straight 5 m (25).
    static float GetSqrMagnitude(std::span<const Engine::Vec3> waypoints);
};

}  // namespace Orvekin::Gameplay
