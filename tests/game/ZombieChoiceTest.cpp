// The zombies' target choice against the plain rule it speeds up — one FindPath per human, the
// complete paths ranked by their sum of squared legs, ties to roster order — on crowds recorded
// while zombies chase them over a field of random walls, with half the humans on a second floor
// no path reaches. The fast choice may differ only where the shared search took another corridor
// of exactly the same cost (listed in the test's output).
#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <map>

#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "engine/nav/NavSampleLevels.h"
#include "engine/nav/NavWorld.h"
#include "game/gameplay/TargetChoice.h"
#include "game/gameplay/UnitsRoster.h"
#include "tests/game/RoundFixtures.h"
#include "tests/game/ZombieFixtures.h"

using namespace Engine;
using namespace TestSupport;
using Orvekin::Gameplay::Human;
using Orvekin::Gameplay::TargetChoice;
using Orvekin::Gameplay::UnitsRoster;
using Orvekin::Gameplay::Zombie;

namespace {

constexpr Vec3 kSecondFloor{50, 0, 0};

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

/// The choice as the rule states it: one FindPath per human.
const Human* ChoosePerHuman(NavWorld& nav, Vec3 from, const std::vector<Ref<Human>>& humans) {
    const Human* best = nullptr;
    float bestKey = 0;
    for (const Ref<Human>& ref : humans) {
        const Human* h = ref.Get();
        if (!h) continue;
        NavPath path = nav.FindPath(from, h->GetTransform().Position());
        if (path.status != NavPathStatus::Complete) continue;
        float key = TargetChoice::GetSqrMagnitude(path.corners);
        if (!best || key < bestKey) {
            best = h;
            bestKey = key;
        }
    }
    return best;
}

Vec3 SurfacePointNear(NavWorld& nav, RandomSource& rng, Vec3 centre, float half) {
    for (;;) {
        Vec3 p{centre.x + rng.Range(-half, half), 0, centre.z + rng.Range(-half, half)};
        if (auto q = nav.NearestSurfacePoint(p, 0.5f)) return *q;
    }
}

/// The walled field (with the second floor) built into a game, and standing humans placed on it.
struct FieldGame {
    GameHarness game{ArenaGame(Arena{})};  // the arena's floor lies inside the field's, at the same height
    NavWorld& nav;
    RandomSource rng;
    std::shared_ptr<const Template> human;

    explicit FieldGame(uint64_t seed) : nav(game.App().GetService<NavWorld>()) {
        game.Step();
        BuildWalledField(game.App(), 60, 40, 42);
        AddFloor(game.App(), nullptr, "SecondFloor", kSecondFloor, 20, 20);
        rng.Seed(seed);
        human = game.App().GetService<TemplateLibrary>().Get("templates/TestStandingHuman");
    }
    Vec3 FieldPoint() { return SurfacePointNear(nav, rng, {0, 0, 0}, 28); }
    Vec3 SecondFloorPoint() { return SurfacePointNear(nav, rng, kSecondFloor, 9); }
    void AddHuman(Vec3 at) { Instantiate(*human, at, Quat::Identity()); }
};

TEST(ZombieChoiceTest, TheChoiceEqualsOnePathPerHumanOnRecordedCrowds) {
    FieldGame f(7);
    GameHarness& game = f.game;
    NavWorld& nav = f.nav;
    for (int i = 0; i < 100; ++i) f.AddHuman(i % 2 == 0 ? f.FieldPoint() : f.SecondFloorPoint());
    game.Step();  // the humans register
    for (int i = 0; i < 16; ++i) SpawnZombie(f.FieldPoint());

    int choices = 0, differing = 0, corridorTies = 0;
    std::map<const Zombie*, TargetChoice::Memory> memories;  // each zombie's, kept from sample to sample
    for (int sample = 0; sample < 8; ++sample) {
        game.Step(30);
        const auto& humans = UnitsRoster::Instance()->Humans();
        std::vector<Vec3> targets;
        std::vector<const Human*> live;
        for (const Ref<Human>& h : humans)
            if (h) {
                live.push_back(h.Get());
                targets.push_back(h->GetTransform().Position());
            }
        for (const Ref<Zombie>& z : UnitsRoster::Instance()->Zombies()) {
            if (!z || !z->IsActive()) continue;
            const Vec3 from = z->GetTransform().Position();
            // Every target's shared-search path against its own FindPath: the same status and
            // cost to the bit; other corners only where corridors tie.
            std::vector<NavPath> many = nav.FindPaths(from, targets);
            std::vector<bool> tie(live.size(), false);
            for (size_t i = 0; i < live.size(); ++i) {
                NavPath one = nav.FindPath(from, targets[i]);
                ASSERT_EQ(many[i].status, one.status);
                ASSERT_TRUE(SameBits(many[i].cost, one.cost)) << many[i].cost << " vs " << one.cost;
                ASSERT_EQ(nav.SameIsland(from, targets[i]), one.status == NavPathStatus::Complete);
                tie[i] = many[i].corners != one.corners;
                corridorTies += tie[i];
            }
            TargetChoice::ForgetIslands();
            auto fast = TargetChoice::Find(nav, from, humans);
            auto remembered = TargetChoice::Find(nav, from, humans, &memories[z.Get()]);
            const Human* slow = ChoosePerHuman(nav, from, humans);
            ++choices;
            ASSERT_EQ(fast.has_value(), slow != nullptr);
            ASSERT_EQ(remembered.has_value(), slow != nullptr);
            if (slow) {
                EXPECT_EQ(remembered->human, fast->human);  // the seeded crowd has no tie that flips a choice
            }
            if (!slow || fast->human == slow) continue;
            ++differing;
            std::cout << "tie: '" << fast->human->GetObject().Name() << "' chosen, '" << slow->GetObject().Name()
                      << "' by single paths, from (" << from.x << ", " << from.z << ")\n";
            auto index = [&](const Human* h) { return std::find(live.begin(), live.end(), h) - live.begin(); };
            EXPECT_TRUE(tie[static_cast<size_t>(index(slow))] || tie[static_cast<size_t>(index(fast->human))])
                << "the choices differ without a corridor of equal cost to either human";
        }
    }
    EXPECT_GT(choices, 100);
    EXPECT_LE(differing * 20, choices);  // ties are rare
    std::cout << "choices " << choices << ", differing by a tie " << differing << ", tied corridors " << corridorTies << "\n";
    RecordProperty("choices", choices);
    RecordProperty("differing_by_a_tie", differing);
    RecordProperty("tied_corridors", corridorTies);
    for (const auto& e : game.HookErrors()) ADD_FAILURE() << e.message;
}

// What a search remembers (the humans' islands, one zombie's keys, the latest search) must never
// change a choice: a zombie standing still while the humans it chose turn one after another, some
// others move and new ones arrive chooses as a search that knows nothing does.
TEST(ZombieChoiceTest, ARememberedSearchChoosesAsAFreshOne) {
    FieldGame f(11);
    GameHarness& game = f.game;
    NavWorld& nav = f.nav;
    RandomSource& rng = f.rng;
    auto place = [&] { f.AddHuman(rng.Range(0.0f, 1.0f) < 0.7f ? f.FieldPoint() : f.SecondFloorPoint()); };
    for (int i = 0; i < 60; ++i) place();
    game.Step();
    const Vec3 from = f.FieldPoint();
    TargetChoice::Memory memory;
    int rounds = 0;
    for (; rounds < 40; ++rounds) {
        const auto& humans = UnitsRoster::Instance()->Humans();
        auto remembered = TargetChoice::Find(nav, from, humans, &memory);
        TargetChoice::ForgetIslands();
        auto fresh = TargetChoice::Find(nav, from, humans);
        ASSERT_EQ(remembered.has_value(), fresh.has_value()) << "round " << rounds;
        if (!fresh) break;
        ASSERT_EQ(remembered->human, fresh->human) << "round " << rounds;
        EXPECT_EQ(remembered->path.status, NavPathStatus::Complete);
        EXPECT_EQ(remembered->path.corners.back(), fresh->path.corners.back());
        // Within the frame: the chosen one turns (the search runs again at once) …
        remembered->human->TurnToZombie();
        auto again = TargetChoice::Find(nav, from, UnitsRoster::Instance()->Humans(), &memory);
        TargetChoice::ForgetIslands();
        auto againFresh = TargetChoice::Find(nav, from, UnitsRoster::Instance()->Humans());
        ASSERT_EQ(again.has_value(), againFresh.has_value());
        if (again) {
            ASSERT_EQ(again->human, againFresh->human);
        }
        // … then, before the next round, a few humans step aside and one more arrives.
        for (const Ref<Human>& h : UnitsRoster::Instance()->Humans())
            if (h && rng.Range(0.0f, 1.0f) < 0.15f) h->GetTransform().SetPosition(SurfacePointNear(nav, rng, h->GetTransform().Position(), 3));
        if (rounds % 3 == 0) place();
        game.Step();
    }
    EXPECT_GT(rounds, 10);
    EXPECT_TRUE(game.HookErrors().empty());
}

}  // namespace
