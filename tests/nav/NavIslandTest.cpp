// Islands of the walkable surface (SameIsland), the surface version, and many-target path
// queries (FindPaths) held against one FindPath per target.
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "tests/nav/NavTestSupport.h"

namespace Engine::NavTests {
namespace {

class NavIslands : public NavFixture {};

// Goes through a float vector because gtest prints standard containers element by element, so a
// failure message shows the three coordinates without a printer for Vec3.
std::string Text(Vec3 v) { return ::testing::PrintToString(std::vector<float>{v.x, v.y, v.z}); }

TEST_F(NavIslands, TwoFloorsApartAreTwoIslands) {
    // Each floor is 10 m wide, so Near ends at x = 5 and Far begins at x = 15; the 10 m between
    // them has no surface to join them.
    AddFloor(app, nullptr, "Near", {0, 0, 0}, 10, 10);
    AddFloor(app, nullptr, "Far", {20, 0, 0}, 10, 10);
    app.Step(kDt, kDt);
    const Vec3 near1{-3, 0, -3}, near2{3, 0, 3}, far{20, 0, 0};
    EXPECT_TRUE(nav.SameIsland(near1, near2));
    EXPECT_TRUE(nav.SameIsland(far, far + Vec3{2, 0, 2}));
    EXPECT_FALSE(nav.SameIsland(near1, far));
    // Asked again with the ends exchanged, as the answer must not depend on which point comes
    // first.
    EXPECT_FALSE(nav.SameIsland(far, near1));
    EXPECT_EQ(nav.FindPath(near1, near2).status, NavPathStatus::Complete);
    // Partial rather than Invalid, because both ends are on the surface and only the way between
    // them is absent.
    EXPECT_EQ(nav.FindPath(near1, far).status, NavPathStatus::Partial);
}

TEST_F(NavIslands, ClosingTheGateSplitsTheYardAndOpeningItJoinsIt) {
    GatedYard yard = BuildGatedYard(app);
    app.Step(kDt, kDt);
    // The rest of the test means nothing unless the open yard starts as one island, so a failure
    // here ends it.
    ASSERT_TRUE(nav.SameIsland(GatedYard::kWest, GatedYard::kEast));

    yard.SetGateClosed(true);
    EXPECT_TRUE(nav.SameIsland(GatedYard::kWest, GatedYard::kEast)) << "as paths, it sees the carve from the next frame";
    app.Step(kDt, kDt);
    EXPECT_FALSE(nav.SameIsland(GatedYard::kWest, GatedYard::kEast));
    // Both points lie west of the gate: the split must not separate places that can still reach
    // each other.
    EXPECT_TRUE(nav.SameIsland(GatedYard::kWest, {-3, 0, 4}));

    yard.SetGateClosed(false);
    app.Step(kDt, kDt);
    EXPECT_TRUE(nav.SameIsland(GatedYard::kWest, GatedYard::kEast));
}

TEST_F(NavIslands, SameIslandIsFalseExactlyWhenFindPathIsNotCompleteAndIslandAtAgrees) {
    // The yard with its gate closed, an annex floor 4 m east of it and a deck 3 m above its
    // west half: four islands, and points off every one of them.
    BuildGatedYard(app, {.gateClosed = true});
    AddFloor(app, nullptr, "Annex", {18, 0, 0}, 8, 8);
    AddFloor(app, nullptr, "Deck", {-5, 3, 0}, 6, 6);
    app.Step(kDt, kDt);
    struct Pair {
        const char* name;
        Vec3 a, b;
    };
    // The deck covers z from -3 to 3, so the floor point at z = 4 is beside its footprint as well
    // as 3 m below it. The last three rows have an end off the floors or just past an edge.
    const Pair table[] = {
        {"one side of the gate", GatedYard::kWest, {-3, 0, 4}},
        {"across the closed gate", GatedYard::kWest, GatedYard::kEast},
        {"yard to annex", GatedYard::kEast, {18, 0, 0}},
        {"annex to itself", {16, 0, -2}, {20, 0, 2}},
        {"deck to the floor under it", {-5, 3, 0}, {-5, 0, 4}},
        {"deck to itself", {-6, 3, -1}, {-4, 3, 1}},
        {"start in the air", {0, 8, 0}, GatedYard::kWest},
        {"goal beyond every floor", GatedYard::kWest, {0, 0, 40}},
        {"goal just past the yard's edge", GatedYard::kWest, {-6, 0, 6.2f}},
    };
    for (const Pair& p : table) {
        SCOPED_TRACE(p.name);
        // No expected value is listed; the two queries are held against each other, so a row stays
        // right even if snapping moves its end.
        EXPECT_EQ(nav.SameIsland(p.a, p.b), nav.FindPath(p.a, p.b).status == NavPathStatus::Complete);
    }
    // A seeded sweep over the whole scene and round it, from below the floors to above the deck.
    RandomSource rng(5);
    int complete = 0, partial = 0, invalid = 0;
    for (int i = 0; i < 3000; ++i) {
        // Braces evaluate their elements from left to right, so the draws for x, y and z come in
        // the same order with every compiler. The range passes the annex's east edge at x = 22,
        // which puts some points off the surface.
        const Vec3 a{rng.Range(-12.0f, 24.0f), rng.Range(-1.0f, 4.0f), rng.Range(-8.0f, 8.0f)};
        const Vec3 b{rng.Range(-12.0f, 24.0f), rng.Range(-1.0f, 4.0f), rng.Range(-8.0f, 8.0f)};
        const NavPathStatus status = nav.FindPath(a, b).status;
        ASSERT_EQ(nav.SameIsland(a, b), status == NavPathStatus::Complete) << Text(a) << " to " << Text(b);
        const std::optional<uint32_t> ia = nav.IslandAt(a), ib = nav.IslandAt(b);
        // Both optionals must hold a value before they are compared. Comparing the optionals
        // themselves would put two points without an island on the same one, since two empty
        // optionals are equal.
        ASSERT_EQ(ia && ib && *ia == *ib, nav.SameIsland(a, b)) << Text(a) << " to " << Text(b);
        (status == NavPathStatus::Complete ? complete : status == NavPathStatus::Partial ? partial : invalid)++;
    }
    // Agreement alone could be hollow: if every pair were Invalid, both sides would be false 3000
    // times. These floors make sure each status was really met.
    EXPECT_GT(complete, 100);
    EXPECT_GT(partial, 100);
    EXPECT_GT(invalid, 100);
}

TEST_F(NavIslands, EndsSnapOntoTheSurfaceAsFindPathSnapsThem) {
    // The walkable edge lies agentRadius (0.4) inside the floor's edge at x = 5; ends snap
    // within 2 × agentRadius sideways and agentHeight (2) up or down.
    AddFloor(app, nullptr, "Floor", {0, 0, 0}, 10, 10);
    app.Step(kDt, kDt);
    struct End {
        const char* name;
        Vec3 point;
        bool snaps;
    };
    // The walkable edge is at x = 4.6 and the sideways reach is 0.8 m, so ends snap up to about x
    // = 5.4: 5.1 is 0.5 m away and snaps, 6.5 is 1.9 m away and does not. Vertically, 1.5 m is
    // within the 2 m reach and 2.5 m is beyond it.
    const End ends[] = {
        {"on the floor", {2, 0, 0}, true},
        {"0.1 m past the floor's edge", {5.1f, 0, 0}, true},
        {"1.5 m past the floor's edge", {6.5f, 0, 0}, false},
        {"1.5 m above the floor", {2, 1.5f, 0}, true},
        {"2.5 m above the floor", {2, 2.5f, 0}, false},
        {"1.5 m below the floor", {2, -1.5f, 0}, true},
    };
    const Vec3 onFloor{-2, 0, 0};
    for (const End& e : ends) {
        SCOPED_TRACE(e.name);
        // Each point is tried as goal and then as start, so the snapping of both arguments is
        // covered.
        EXPECT_EQ(nav.SameIsland(onFloor, e.point), e.snaps);
        EXPECT_EQ(nav.SameIsland(e.point, onFloor), e.snaps);
        EXPECT_EQ(nav.FindPath(onFloor, e.point).status, e.snaps ? NavPathStatus::Complete : NavPathStatus::Invalid);
    }
}

TEST_F(NavIslands, SurfaceVersionGrowsWithEveryBuildCarveAndUncarve) {
    GatedYard yard = BuildGatedYard(app);
    app.Step(kDt, kDt);
    // Two counters are followed: the surface version must grow with every change below, while the
    // mesh version must hold until the rebuild at the end.
    const uint32_t built = nav.SurfaceVersion(), mesh = nav.Stats().meshVersion;
    app.Step(kDt, kDt);
    EXPECT_EQ(nav.SurfaceVersion(), built) << "a frame that changes nothing";

    yard.SetGateClosed(true);
    app.Step(kDt, kDt);
    const uint32_t carved = nav.SurfaceVersion();
    EXPECT_GT(carved, built);
    yard.SetGateClosed(false);
    app.Step(kDt, kDt);
    const uint32_t uncarved = nav.SurfaceVersion();
    // Reopening the gate must give a new number, not bring back the earlier one; otherwise
    // anything remembered from the closed or first open state could be taken for current.
    EXPECT_GT(uncarved, carved);
    Object& wall = AddWall(app, nullptr, "Crate", {-6, 0.5f, 3}, {1, 1, 1});
    app.Step(kDt, kDt);
    const uint32_t added = nav.SurfaceVersion();
    EXPECT_GT(added, uncarved);
    wall.GetTransform().SetPosition({-6, 0.5f, -3});
    app.Step(kDt, kDt);
    EXPECT_GT(nav.SurfaceVersion(), added) << "a moved obstacle carves anew";
    EXPECT_EQ(nav.Stats().meshVersion, mesh) << "carving rebuilds tiles, not the mesh";
    EXPECT_EQ(nav.Stats().surfaceVersion, nav.SurfaceVersion());

    const uint32_t beforeBuild = nav.SurfaceVersion();
    // The settings are handed back unchanged, yet by the next frame this must produce a full
    // build, which raises both counters.
    nav.Configure(nav.Settings());
    app.Step(kDt, kDt);
    EXPECT_GT(nav.SurfaceVersion(), beforeBuild);
    EXPECT_GT(nav.Stats().meshVersion, mesh);
}

class NavManyTargets : public NavFixture {};

TEST_F(NavManyTargets, EachTargetGetsWhatFindPathGivesIt) {
    // The benchmark field with its gate closed and a second floor beside it; targets on both,
    // off the surface and on the start's own polygon. FindPaths gives each FindPath's status,
    // cost (to the bit) and polygons, and so its corners, unless two corridors cost exactly the
    // same: then it may give the other one (the costs still match to the bit; such ties are
    // counted, and rare on this field).
    NavSettings settings;
    settings.maxAgents = 1024;
    nav.Configure(settings);
    BuildWalledField(app, 60, 40, 42);
    // Spans x from 40 to 60, the range that the target picker below uses for its second choice of
    // x.
    AddFloor(app, nullptr, "SecondFloor", {50, 0, 0}, 20, 20);
    app.Step(kDt, kDt);
    RandomSource rng(21);
    auto anywhere = [&] {
        // The second floor ends at z = 10 either way while z is drawn up to 31, so many targets
        // sent there miss it and give Invalid results.
        const float x = rng.Range(0, 3) == 0 ? rng.Range(40.0f, 60.0f) : rng.Range(-31.0f, 31.0f);
        return Vec3{x, rng.Range(-0.5f, 0.5f), rng.Range(-31.0f, 31.0f)};
    };
    int paths = 0, ties = 0;
    // Indexed by the status cast to int, which needs the statuses to be numbered 0 to 2.
    int seen[3] = {};
    for (int trial = 0; trial < 40; ++trial) {
        // Starting on the surface keeps the start from making every result of a trial Invalid.
        const Vec3 from = *nav.NearestSurfacePoint({rng.Range(-28.0f, 28.0f), 0, rng.Range(-28.0f, 28.0f)}, 2);
        // The start itself and a point 10 cm from it cover paths of no length and almost none.
        std::vector<Vec3> targets{from, from + Vec3{0.1f, 0, 0}};
        while (targets.size() < 100) targets.push_back(anywhere());
        // A repeated target must get its own full result. It brings each trial to 101 targets, so
        // 40 trials compare 4040 paths.
        targets.push_back(targets[5]);
        const std::vector<NavPath> many = nav.FindPaths(from, targets);
        ASSERT_EQ(many.size(), targets.size());
        for (size_t i = 0; i < targets.size(); ++i) {
            const NavPath one = nav.FindPath(from, targets[i]);
            SCOPED_TRACE(::testing::Message() << "trial " << trial << ", target " << Text(targets[i]));
            ASSERT_EQ(many[i].status, one.status);
            // Compares the bytes because == would accept 0 for -0 and would reject a NaN that both
            // calls returned.
            ASSERT_EQ(std::memcmp(&many[i].cost, &one.cost, sizeof(float)), 0) << many[i].cost << " vs " << one.cost;
            EXPECT_EQ(many[i].meshVersion, one.meshVersion);
            // Status and cost have already matched here, so a different corridor is an equally
            // cheap one. Corners are compared only when the polygons agree, since another corridor
            // may turn elsewhere.
            if (many[i].polygons != one.polygons) {
                ++ties;
            } else {
                ASSERT_EQ(many[i].corners, one.corners);
            }
            ++seen[static_cast<int>(one.status)];
            ++paths;
        }
    }
    EXPECT_GT(seen[static_cast<int>(NavPathStatus::Complete)], 1000);
    EXPECT_GT(seen[static_cast<int>(NavPathStatus::Partial)], 300);
    EXPECT_GT(seen[static_cast<int>(NavPathStatus::Invalid)], 100);
    // With 4040 paths the limit is 4040 / 50 = 80, so at most 79 ties pass.
    EXPECT_LT(ties, paths / 50);
}

TEST_F(NavManyTargets, NoTargetsAnOffSurfaceStartAndAgentsThatFollowTheResult) {
    GatedYard yard = BuildGatedYard(app);
    app.Step(kDt, kDt);
    EXPECT_TRUE(nav.FindPaths(GatedYard::kWest, {}).empty());

    const std::vector<Vec3> targets{GatedYard::kEast, {-3, 0, 4}};
    // The start is 10 m up, beyond the vertical snap, so no target can be reached, however good
    // the target itself is.
    for (const NavPath& p : nav.FindPaths({0, 10, 0}, targets)) {
        EXPECT_EQ(p.status, NavPathStatus::Invalid);
        EXPECT_TRUE(p.corners.empty());
    }

    NavAgent& walker = AddAgent(app, "Walker", GatedYard::kWest);
    app.Step(kDt, kDt);
    // Planned from where the agent stands after its first frame, not from the point it was created
    // at.
    const std::vector<NavPath> paths = nav.FindPaths(walker.GetTransform().Position(), targets);
    ASSERT_EQ(paths[0].status, NavPathStatus::Complete);
    ASSERT_TRUE(walker.SetPath(paths[0]));
    // Losing the path only shows that the walk is over; the distance check after it shows that it
    // ended at the goal.
    EXPECT_TRUE(RunUntil([&] { return !walker.HasPath(); }, 10));
    EXPECT_LT(FlatDistance(walker.GetTransform().Position(), GatedYard::kEast), 0.6f);
    (void)yard;
}

}  // namespace
}  // namespace Engine::NavTests
