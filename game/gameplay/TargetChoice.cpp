// The zombies' target search: an island test per human, then one many-target search.
#include "game/gameplay/TargetChoice.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>

#include "game/gameplay/Human.h"

namespace Orvekin::Gameplay {

namespace {

/// Kept between searches so a search allocates little once warmed up (one thread runs them all,
/// and nothing a search calls searches again).
struct Scratch {
    struct Island {
        Engine::Vec3 at;
        uint32_t surfaceVersion = 0;
        std::optional<uint32_t> island;
    };
    // The islands of humans where they stood, by the human's handle (unique in the process, so
    // no game's human reads another's). Cleared when it outgrows the crowds it serves.
    std::unordered_map<uint64_t, Island> islands;
    // The latest search by anyone: copies of a zombie the multiplier made stand exactly where it
    // stands, and the first one's search serves the rest.
    TargetChoice::Memory last;
    std::vector<TargetChoice::Memory::Entry> entries;  // this search's humans, in roster order
    std::vector<Human*> humans;                        // the same humans
    std::vector<size_t> searched;                      // entries searched now, in order
    std::vector<Engine::Vec3> targets;                 // their positions
};

Scratch& Buffers() {
    static Scratch scratch;
    return scratch;
}

TargetChoice::Totals totals;

/// Adds the time from its making to its end to the totals.
class Timed {
public:
    Timed() : start_(std::chrono::steady_clock::now()) {}
    ~Timed() { totals.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }

private:
    std::chrono::steady_clock::time_point start_;
};

}  // namespace

const TargetChoice::Totals& TargetChoice::Counts() { return totals; }

void TargetChoice::ForgetIslands() {
    Buffers().islands.clear();
    Buffers().last.valid = false;
}

bool TargetChoice::Reachable(Engine::NavWorld& nav, Engine::Vec3 from, Engine::Vec3 to, Engine::NavPath* path) {
    Timed timed;
    ++totals.islandTests;
    // False exactly when the path could not be complete, without a search.
    if (!nav.SameIsland(from, to)) return false;
    if (!path) return true;
    ++totals.paths;
    *path = nav.FindPath(from, to);
    return path->status == Engine::NavPathStatus::Complete;
}

float TargetChoice::GetSqrMagnitude(std::span<const Engine::Vec3> waypoints) {
    float sum = 0;
    for (size_t i = 1; i < waypoints.size(); ++i) sum += (waypoints[i] - waypoints[i - 1]).SqrLength();
    return sum;
}

std::optional<TargetChoice::Result> TargetChoice::Find(Engine::NavWorld& nav, Engine::Vec3 from,
                                                      std::span<const Engine::Ref<Human>> humans, Memory* memory) {
    Timed timed;
    ++totals.searches;
    ++totals.islandTests;
    const std::optional<uint32_t> home = nav.IslandAt(from);  // the start, snapped once (a query builds a stale mesh first)
    const uint32_t surface = nav.SurfaceVersion();
    Scratch& s = Buffers();
    auto applies = [&](const Memory* m) { return m && m->valid && m->surfaceVersion == surface && m->from == from; };
    const Memory* recall = applies(memory) ? memory : applies(&s.last) ? &s.last : nullptr;
    s.entries.clear();
    s.humans.clear();
    s.searched.clear();
    s.targets.clear();
    if (s.islands.size() > 4 * humans.size() + 256) s.islands.clear();
    size_t cursor = 0;  // the roster keeps its order, so the remembered humans come in the same order
    for (const Engine::Ref<Human>& ref : humans) {
        Human* human = ref.Get();
        if (!human) continue;
        Memory::Entry e{ref.Id(), human->GetTransform().Position()};
        bool knownKey = false;
        if (recall) {
            size_t c = cursor;
            while (c < recall->entries.size() && recall->entries[c].human != e.human) ++c;
            if (c < recall->entries.size()) {
                cursor = c + 1;
                if (recall->entries[c].at == e.at) {
                    e = recall->entries[c];
                    knownKey = true;
                }
            }
        }
        if (!knownKey) {
            Scratch::Island& known = s.islands[(static_cast<uint64_t>(e.human.index) << 32) | e.human.generation];
            if (known.surfaceVersion != surface || !(known.at == e.at)) {
                ++totals.islandTests;
                known = {e.at, surface, nav.IslandAt(e.at)};
            }
            // Another island (or none) is exactly a path that could not be complete: never chosen.
            e.complete = false;
            if (home && known.island == home) {
                s.searched.push_back(s.entries.size());
                s.targets.push_back(e.at);
            }
        }
        s.entries.push_back(e);
        s.humans.push_back(human);
    }
    std::vector<Engine::NavPath> paths;
    if (!s.targets.empty()) {
        totals.paths += s.targets.size();
        paths = nav.FindPaths(from, s.targets);
        for (size_t i = 0; i < paths.size(); ++i) {
            Memory::Entry& e = s.entries[s.searched[i]];
            e.complete = paths[i].status == Engine::NavPathStatus::Complete;  // not: a way of over 1024 polygons
            if (e.complete) e.key = GetSqrMagnitude(paths[i].corners);
        }
    }
    size_t best = s.entries.size();
    for (size_t i = 0; i < s.entries.size(); ++i)
        if (s.entries[i].complete && (best == s.entries.size() || s.entries[i].key < s.entries[best].key))
            best = i;  // strictly smaller: equal keys keep roster order
    if (memory) {
        memory->entries = s.entries;
        memory->from = from;
        memory->surfaceVersion = surface;
        memory->valid = true;
    }
    s.last.entries.swap(s.entries);
    s.last.from = from;
    s.last.surfaceVersion = surface;
    s.last.valid = true;
    if (best == s.humans.size()) return std::nullopt;
    auto searchedNow = std::find(s.searched.begin(), s.searched.end(), best);
    if (searchedNow != s.searched.end()) return Result{s.humans[best], std::move(paths[static_cast<size_t>(searchedNow - s.searched.begin())])};
    // Remembered: only this one path is searched again.
    ++totals.paths;
    Result chosen{s.humans[best], nav.FindPath(from, s.humans[best]->GetTransform().Position())};
    if (chosen.path.status == Engine::NavPathStatus::Complete) return chosen;
    // What was remembered no longer holds: search everything afresh.
    if (memory) memory->valid = false;
    s.last.valid = false;
    return Find(nav, from, humans, memory);
}

}  // namespace Orvekin::Gameplay
