// Path queries, nearest surface points, rebuilds and the errors of missing or broken floors.
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "tests/nav/NavTestSupport.h"

namespace Engine::NavTests {
namespace {

// Runs path and nearest-point queries against small scenes of floors, walls and a gate, and checks
// statuses, corners and error texts. The tests change the scene, usually step the app once, then
// query nav; one query directly after a destroy shows that a query picks up a change without a
// frame in between. Floors that cannot be built must raise data errors from the query, while
// during running frames they show up as log lines and hook errors. The tests that loop over broken
// floors give each case its own App, so that no floor carries over to the next.
class NavPaths : public NavFixture {};

struct PathCase {
    const char* name;
    bool gateClosed;
    Vec3 from, to;
    NavPathStatus expected;
};

TEST_F(NavPaths, StatusOfReachableWalledOffAndOffMeshGoals) {
    // The last goal lies off the walkable area but close enough to be snapped onto it, whereas z =
    // 30 and y = 5 are out of the snap's reach.
    const PathCase cases[] = {
        {"across the open gate", false, GatedYard::kWest, GatedYard::kEast, NavPathStatus::Complete},
        {"same side of a closed gate", true, GatedYard::kWest, {-3, 0, 4}, NavPathStatus::Complete},
        {"across the closed gate", true, GatedYard::kWest, GatedYard::kEast, NavPathStatus::Partial},
        {"goal beyond the floor", false, GatedYard::kWest, {6, 0, 30}, NavPathStatus::Invalid},
        {"goal high above the floor", false, GatedYard::kWest, {6, 5, 0}, NavPathStatus::Invalid},
        {"start beyond the floor", false, {-30, 0, 0}, GatedYard::kEast, NavPathStatus::Invalid},
        {"goal a little past the edge snaps on", false, GatedYard::kWest, {6, 0, 5.9f}, NavPathStatus::Complete},
    };
    GatedYard yard = BuildGatedYard(app);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one yard, so each sets the gate itself instead of relying on what the
        // case before it left.
        yard.SetGateClosed(c.gateClosed);
        app.Step(kDt, kDt);
        NavPath path = nav.FindPath(c.from, c.to);
        EXPECT_EQ(path.status, c.expected) << ToString(path.status);
        // An invalid path has no corners, so the checks on front() and back() below must be
        // skipped for it.
        if (c.expected == NavPathStatus::Invalid) {
            EXPECT_TRUE(path.corners.empty());
            continue;
        }
        ASSERT_GE(path.corners.size(), 2u);
        EXPECT_LT(FlatDistance(path.corners.front(), c.from), 0.05f);
        // A partial path stops short of its goal, so only complete ones are measured at the far
        // end. The slack is for the snapped goal: with the walkable edge near z = 5.2, a goal at
        // 5.9 moves about 0.7 m, under 0.81.
        if (c.expected == NavPathStatus::Complete) {
            EXPECT_LT(FlatDistance(path.corners.back(), c.to), 0.81f);
        }
    }
}

TEST_F(NavPaths, PartialPathEndsAtTheReachablePointNearestTheGoal) {
    BuildGatedYard(app, {.gateClosed = true});
    app.Step(kDt, kDt);
    NavPath path = nav.FindPath(GatedYard::kWest, GatedYard::kEast);
    // Fatal on purpose: back() on an empty corner list would be undefined behaviour.
    ASSERT_EQ(path.status, NavPathStatus::Partial);
    const Vec3 end = path.corners.back();
    EXPECT_LT(end.x, 0.0f);    // still west of the divider
    EXPECT_GT(end.x, -1.0f);   // but right against it
    EXPECT_LT(std::fabs(end.z), GatedYard::kGateHalfWidth + 0.5f);  // at the gate, the closest spot
}

TEST_F(NavPaths, CornersFollowTheFloorHeightAndTurnAtTheGate) {
    BuildGatedYard(app);
    app.Step(kDt, kDt);
    NavPath path = nav.FindPath({-6, 0, -4}, {6, 0, -4});
    ASSERT_EQ(path.status, NavPathStatus::Complete);
    ASSERT_GE(path.corners.size(), 3u);  // the divider forces turns through the gate
    for (const Vec3& c : path.corners) EXPECT_NEAR(c.y, 0.0f, 0.11f);
    // Stays false when no segment crosses x = 0, so a path that never passes the divider fails
    // too.
    bool throughGate = false;
    for (size_t i = 1; i < path.corners.size(); ++i) {
        Vec3 a = path.corners[i - 1], b = path.corners[i];
        // The ends lie on different sides of x = 0, so b.x - a.x cannot be zero in the division
        // below.
        if ((a.x < 0) != (b.x < 0)) {
            // Interpolates z where the segment meets the divider's plane x = 0. From (-1, -2) to
            // (3, 2) in x and z this gives -2 + 4 * 1 / 4 = -1.
            float z = a.z + (b.z - a.z) * (0 - a.x) / (b.x - a.x);
            throughGate = std::fabs(z) < GatedYard::kGateHalfWidth;
        }
    }
    EXPECT_TRUE(throughGate);
}

// When found is false, expected is never read.
struct NearestCase {
    const char* name;
    Vec3 point;
    float maxDistance;
    bool found;
    Vec3 expected;
};

TEST_F(NavPaths, NearestSurfacePoint) {
    // From z = 7 the walkable edge at about 5.2 is 1.8 m away: within a reach of 3, beyond a reach
    // of 1. The two cases differ in nothing else.
    const NearestCase cases[] = {
        {"above the floor drops onto it", {-5, 1.0f, 2}, 1.5f, true, {-5, 0, 2}},
        {"beyond the edge moves in to the edge", {-5, 0, 7}, 3.0f, true, {-5, 0, 5.2f}},
        {"beyond the edge and out of reach", {-5, 0, 7}, 1.0f, false, {}},
        {"inside a wall moves out beside it", {0, 0, -3.5f}, 2.0f, true, {0.6f, 0, -3.5f}},
    };
    BuildGatedYard(app);
    app.Step(kDt, kDt);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = nav.NearestSurfacePoint(c.point, c.maxDistance);
        ASSERT_EQ(p.has_value(), c.found);
        if (!p) continue;
        // The point inside the wall sits at x = 0, equally far from both faces, so coming out at
        // -0.6 is as right as at 0.6. Comparing magnitudes accepts either side.
        EXPECT_NEAR(std::fabs(p->x), std::fabs(c.expected.x), 0.21f);
        EXPECT_NEAR(p->y, c.expected.y, 0.11f);
        EXPECT_NEAR(p->z, c.expected.z, 0.21f);
    }
}

TEST_F(NavPaths, NewFloorIsWalkableAfterTheRebuild) {
    BuildGatedYard(app);
    app.Step(kDt, kDt);
    const Vec3 onNewFloor{20, 0, 0};
    EXPECT_EQ(nav.FindPath(GatedYard::kEast, onNewFloor).status, NavPathStatus::Invalid);
    const uint32_t before = nav.Stats().meshVersion;

    // An annex east of the yard, joined through a hole in the east wall.
    Object& annex = app.CreateObject("Annex");
    // Half the 0.5 m thickness below zero puts the top at y = 0, level with the yard. The 20 m
    // width spans x from 10 to 30.
    annex.GetTransform().SetPosition({20, -0.25f, 0});
    annex.AddComponent<NavSurface>().size = {20, 0.5f, 12};
    // With this wall still active the annex would be cut off from the yard, and the path could not
    // be complete.
    app.ActiveScene().Find("Level/WallEast")->SetActive(false);
    app.Step(kDt, kDt);

    // Asks only for a higher version, not for exactly one more, so the number of rebuilds is left
    // open.
    EXPECT_GT(nav.Stats().meshVersion, before);
    EXPECT_EQ(nav.FindPath(GatedYard::kEast, onNewFloor).status, NavPathStatus::Complete);

    // No step follows, so the query itself has to notice that the floor is gone.
    app.DestroyNow(annex);
    EXPECT_EQ(nav.FindPath(GatedYard::kEast, onNewFloor).status, NavPathStatus::Invalid);  // rebuilt on query
}

TEST_F(NavPaths, MovedFloorIsRebuiltWhereItNowLies) {
    GatedYard yard = BuildGatedYard(app);
    app.Step(kDt, kDt);
    yard.root->GetTransform().SetPosition({100, 0, 0});
    app.Step(kDt, kDt);
    // The old coordinates must have lost their floor; a mesh left where it was would still answer
    // Complete here.
    EXPECT_EQ(nav.FindPath(GatedYard::kWest, GatedYard::kEast).status, NavPathStatus::Invalid);
    EXPECT_EQ(nav.FindPath(GatedYard::kWest + Vec3{100, 0, 0}, GatedYard::kEast + Vec3{100, 0, 0}).status,
              NavPathStatus::Complete);
}

TEST_F(NavPaths, NoFloorIsADataErrorNamingTheScene) {
    try {
        nav.FindPath({0, 0, 0}, {1, 0, 0});
        // FAIL leaves the test at once, so reaching the checks in the handler means the query did
        // throw.
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Data);
        EXPECT_NE(std::string(e.what()).find("no floor"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("NavSurface"), std::string::npos) << e.what();
    }
    EXPECT_THROW(nav.NearestSurfacePoint({0, 0, 0}, 1), Error);
}

TEST_F(NavPaths, NoFloorIsNoErrorUntilSomethingNeedsTheSurface) {
    AddWall(app, nullptr, "LoneWall", {0, 1, 0}, {4, 2, 0.4f});
    Run(0.5f);
    EXPECT_EQ(logs.Count(LogLevel::Error), 0);
    AddAgent(app, "Walker", {0, 0, 3});
    Run(0.5f);
    EXPECT_EQ(logs.Count(LogLevel::Error, "NavAgent on 'Walker' has no surface to stand on"), 1);
    // The total equals the agent's single line, so the absent floor produced no error of its own
    // and the agent did not repeat its complaint.
    EXPECT_EQ(logs.Count(LogLevel::Error), 1);
}

// fragment is text the error message must contain, next to the path of the floor object.
struct BrokenFloorCase {
    const char* name;
    Vec3 size;
    Vec3 scale;
    const char* fragment;
};

TEST_F(NavPaths, BrokenFloorIsADataErrorNamingTheObject) {
    const BrokenFloorCase cases[] = {
        {"zero width", {0, 0.5f, 10}, {1, 1, 1}, "degenerate"},
        {"flattened by scale", {10, 0.5f, 10}, {1, 1, 0}, "degenerate"},
        {"narrower than an agent", {0.5f, 0.5f, 10}, {1, 1, 1}, "no walkable area"},
        {"a wall, not a floor", {10, 0.5f, 10}, {1, 1, 1}, "no walkable area"},  // turned on its side below
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        App local;
        auto& world = local.GetService<NavWorld>();
        Object& level = local.CreateObject("Level");
        Object& floor = local.CreateObject("Floor", &level);
        floor.GetTransform().SetLocalScale(c.scale);
        // A quarter turn about x stands the 10 by 0.5 by 10 slab on edge. What then faces up is 10
        // m by 0.5 m, as narrow as the case before. The std::string makes == compare text rather
        // than pointers.
        if (std::string(c.name) == "a wall, not a floor") floor.GetTransform().SetLocalEulerAngles({90, 0, 0});
        floor.AddComponent<NavSurface>().size = c.size;
        try {
            world.FindPath({0, 0, 0}, {1, 0, 0});
            // Unlike FAIL, this does not return, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.Kind(), ErrorKind::Data);
            EXPECT_NE(std::string(e.what()).find("Level/Floor"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
    }
}

// Each scene needs far more tiles than the limit, and the query must report that as a data error.
TEST_F(NavPaths, FloorsTooLargeOrTooFarAreDataErrorsNotOverflows) {
    struct Floor {
        Vec3 position, size, scale;
    };
    // At 6.4 m a tile, 100 km is 15625 tiles a side, about 244 million in all. The two small
    // floors need few tiles each, but a grid spanning both is over 14000 long and at least 2 wide,
    // more than 16384. The scaled floor is 1e9 m across, about 156 million tiles a side, whose
    // square no longer fits in 32 bits.
    const struct {
        const char* name;
        std::vector<Floor> floors;
        const char* fragment;
    } cases[] = {
        {"100 km square", {{{0, 0, 0}, {100000, 0.5f, 100000}, {1, 1, 1}}}, "tiles of 6.4 m; the walkable mesh holds at most 16384"},
        {"two floors 90 km apart", {{{-45000, 0, 0}, {10, 0.5f, 10}, {1, 1, 1}}, {{45000, 0, 0}, {10, 0.5f, 10}, {1, 1, 1}}}, "at most 16384"},
        {"scaled to 500,000 km", {{{0, 0, 0}, {100000, 0.5f, 100000}, {10000, 1, 10000}}}, "'Level/Floor' in scene"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        App local;
        auto& world = local.GetService<NavWorld>();
        Object& level = local.CreateObject("Level");
        for (const Floor& f : c.floors) {
            Object& floor = local.CreateObject("Floor", &level);
            floor.GetTransform().SetLocalPose(f.position, Quat(), f.scale);
            floor.AddComponent<NavSurface>().size = f.size;
        }
        try {
            world.FindPath({0, 0, 0}, {1, 0, 0});
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.Kind(), ErrorKind::Data);
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
    }
}

TEST_F(NavPaths, BrokenFloorIsLoggedOnceByTheFrameAndAgentsSayWhyTheyStand) {
    std::vector<ErrorKind> reported;
    // Subscribed before the floor exists, so the first failed build is already recorded.
    app.OnHookError.Subscribe([&](const HookError& e) { reported.push_back(e.kind); });
    Object& floor = app.CreateObject("Floor");
    floor.AddComponent<NavSurface>().size = {0, 1, 5};
    AddAgent(app, "Walker", {0, 0, 0});
    Run(0.5f);
    // Comparing whole vectors checks the kind and the count together: a second report from a later
    // frame would fail.
    EXPECT_EQ(reported, std::vector<ErrorKind>{ErrorKind::Data}) << "the build's data error reaches the runner once";
    // The agent's message repeats the cause of the failed build, so the word turns up in both
    // lines.
    EXPECT_EQ(logs.Count(LogLevel::Error, "degenerate"), 2) << "one for the build, one for the agent";
    EXPECT_EQ(logs.Count(LogLevel::Error, "NavAgent on 'Walker' has no surface"), 1);
}

}  // namespace
}  // namespace Engine::NavTests
