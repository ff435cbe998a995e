// TargetChoice: which human a zombie chases — the one whose complete walkable-surface path has
// the smallest sum of squared leg lengths, the earlier in roster order on equal sums. Humans on
// another island of the surface are left out in constant time (their path could not be complete)
// and one shared search serves the rest.
#pragma once

#include <cstdint>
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

    /// What the zombies' path work has cost since the program started: benchmarks and tools read
    /// it to tell path queries from the rest of a frame.
    struct Totals {
        uint64_t searches = 0;     ///< Find calls
        uint64_t islandTests = 0;  ///< SameIsland calls
        uint64_t paths = 0;        ///< paths searched (each target of a shared search counts)
        double seconds = 0;        ///< time inside Find and Reachable
    };

    /// What one zombie learnt in its last search: each human's key (or that its path is not
    /// complete) for the positions and surface of that moment. From the same start over the same
    /// surface a human that has not moved keeps its key, and only the rest are searched, so a
    /// zombie whose targets turn one after another in one burst pays for one search, not one per
    /// turn. (Every search also shares the humans' islands — known while a human stands where it
    /// stood and the surface is the same — and the latest search's keys for its start, which
    /// serve copies the multiplier placed on the very same spot.)
    struct Memory {
        struct Entry {
            Engine::HandleId human;
            Engine::Vec3 at;
            float key = 0;  ///< with `complete`, for the remembered start
            bool complete = false;
        };
        Engine::Vec3 from;
        uint32_t surfaceVersion = 0;
        bool valid = false;
        std::vector<Entry> entries;  ///< in roster order
    };

    /// The human of `humans` (dead entries skipped) whose complete path from `from` ranks first
    /// by GetSqrMagnitude, ties to the earlier; none when no path is complete. With `memory`, what
    /// it holds is used where it still applies and it is brought up to date.
    static std::optional<Result> Find(Engine::NavWorld& nav, Engine::Vec3 from, std::span<const Engine::Ref<Human>> humans,
                                      Memory* memory = nullptr);
    /// Whether a complete path leads from `from` to `to` (an island test); with `path`, also that
    /// path (one search), and false when it came out incomplete after all.
    static bool Reachable(Engine::NavWorld& nav, Engine::Vec3 from, Engine::Vec3 to, Engine::NavPath* path);
    static const Totals& Counts();
    /// Forgets what every search shares (the humans' islands, the latest search), so the next
    /// search snaps and searches every human (benchmarks time a search that knows nothing yet).
    static void ForgetIslands();

    /// The sum over consecutive corner pairs of their squared distance (0 for fewer than two).
    /// Not the length: two 3 m legs (18) rank before one straight 5 m (25).
    static float GetSqrMagnitude(std::span<const Engine::Vec3> waypoints);
};

}  // namespace Orvekin::Gameplay
