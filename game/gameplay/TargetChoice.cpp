// The zombies' target search: an island test per human, then one many-target search.
#include "game/gameplay/TargetChoice.h"

#include "game/gameplay/Human.h"

namespace Orvekin::Gameplay {

namespace {

/// Kept between searches so a search allocates nothing once warmed up (one thread runs them all,
/// and nothing a search calls searches again).
struct Scratch {
    std::vector<Human*> humans;
    std::vector<Engine::Vec3> targets;
};

Scratch& Buffers() {
    static Scratch scratch;
    return scratch;
}

}  // namespace

float TargetChoice::GetSqrMagnitude(std::span<const Engine::Vec3> waypoints) {
    float sum = 0;
    for (size_t i = 1; i < waypoints.size(); ++i) sum += (waypoints[i] - waypoints[i - 1]).SqrLength();
    return sum;
}

std::optional<TargetChoice::Result> TargetChoice::Find(Engine::NavWorld& nav, Engine::Vec3 from,
                                                      std::span<const Engine::Ref<Human>> humans) {
    Scratch& s = Buffers();
    s.humans.clear();
    s.targets.clear();
    for (const Engine::Ref<Human>& ref : humans) {
        Human* human = ref.Get();
        if (!human) continue;
        const Engine::Vec3 at = human->GetTransform().Position();
        // False exactly when the path could not be complete: a partial path is never chosen.
        if (!nav.SameIsland(from, at)) continue;
        s.humans.push_back(human);
        s.targets.push_back(at);
    }
    if (s.targets.empty()) return std::nullopt;
    std::vector<Engine::NavPath> paths = nav.FindPaths(from, s.targets);
    size_t best = paths.size();
    float bestKey = 0;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (paths[i].status != Engine::NavPathStatus::Complete) continue;  // a way of over 1024 polygons
        const float key = GetSqrMagnitude(paths[i].corners);
        if (best == paths.size() || key < bestKey) {  // strictly smaller: equal keys keep roster order
            best = i;
            bestKey = key;
        }
    }
    if (best == paths.size()) return std::nullopt;
    return Result{s.humans[best], std::move(paths[best])};
}

}  // namespace Orvekin::Gameplay
