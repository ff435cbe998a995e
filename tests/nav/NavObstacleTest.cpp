// Obstacles: carving and uncarving through the tile cache as they are enabled, disabled, moved,
// turned and scaled, seen by paths from the next frame; long walls carve along their whole length.
#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/math/Quat.h"
#include "tests/nav/NavTestSupport.h"

namespace Engine::NavTests {
namespace {

class NavObstacles : public NavFixture {};

TEST_F(NavObstacles, ClosingTheGateTurnsACompletePathPartialAndOpeningRestoresIt) {
    GatedYard yard = BuildGatedYard(app);
    app.Step(kDt, kDt);
    ASSERT_EQ(nav.FindPath(GatedYard::kWest, GatedYard::kEast).status, NavPathStatus::Complete);

    yard.SetGateClosed(true);
    EXPECT_EQ(nav.FindPath(GatedYard::kWest, GatedYard::kEast).status, NavPathStatus::Complete)
        << "the change reaches paths with the next frame, not inside the call";
    app.Step(kDt, kDt);
    EXPECT_EQ(nav.FindPath(GatedYard::kWest, GatedYard::kEast).status, NavPathStatus::Partial);

    yard.SetGateClosed(false);
    app.Step(kDt, kDt);
    EXPECT_EQ(nav.FindPath(GatedYard::kWest, GatedYard::kEast).status, NavPathStatus::Complete);
}

TEST_F(NavObstacles, DeactivatedDestroyedOrNonCarvingGatesLeaveTheWayOpen) {
    struct Case {
        const char* name;
        void (*open)(App&, GatedYard&);
    };
    const Case cases[] = {
        {"object deactivated", [](App&, GatedYard& y) { y.gate->SetActive(false); }},
        {"object destroyed", [](App& a, GatedYard& y) { a.Destroy(*y.gate); }},
        {"carve switched off", [](App&, GatedYard& y) { y.GateObstacle().carve = false; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        App local;
        auto& world = local.GetService<NavWorld>();
        GatedYard yard = BuildGatedYard(local, {.gateClosed = true});
        local.Step(kDt, kDt);
        ASSERT_EQ(world.FindPath(GatedYard::kWest, GatedYard::kEast).status, NavPathStatus::Partial);
        c.open(local, yard);
        local.Step(kDt, kDt);
        local.Step(kDt, kDt);
        EXPECT_EQ(world.FindPath(GatedYard::kWest, GatedYard::kEast).status, NavPathStatus::Complete);
    }
}

TEST_F(NavObstacles, AWallTooLargeToCarveIsReportedOnceAndLeavesPathsAlone) {
    BuildGatedYard(app);
    Object& huge = AddWall(app, nullptr, "Huge", {0, 1, 0}, {1, 2, 1});
    huge.GetTransform().SetLocalScale({1e9f, 1, 1e9f});  // split into cache boxes, it would take ~1e20
    Run(0.1f);
    EXPECT_EQ(logs.Count(LogLevel::Warning, "NavObstacle on 'Huge' is too large to carve"), 1);
    EXPECT_EQ(nav.FindPath(GatedYard::kWest, GatedYard::kEast).status, NavPathStatus::Complete);
}

TEST_F(NavObstacles, ClosedGateReroutesThroughTheNorthPassage) {
    GatedYard yard = BuildGatedYard(app, {.northPassage = true});
    app.Step(kDt, kDt);
    NavPath open = nav.FindPath(GatedYard::kWest, GatedYard::kEast);
    yard.SetGateClosed(true);
    app.Step(kDt, kDt);
    NavPath detour = nav.FindPath(GatedYard::kWest, GatedYard::kEast);
    ASSERT_EQ(open.status, NavPathStatus::Complete);
    ASSERT_EQ(detour.status, NavPathStatus::Complete);
    EXPECT_LT(PathLength(open), 12.5f);
    EXPECT_GT(PathLength(detour), PathLength(open) + 2.5f);
    float northmost = -100;
    for (const Vec3& c : detour.corners) northmost = std::max(northmost, c.z);
    EXPECT_GT(northmost, GatedYard::kNorthGapStart);
}

struct TurnedWallCase {
    const char* name;
    float yaw;
    float scaleX;
    float minLength, maxLength;
};

TEST_F(NavObstacles, WallFollowsItsObjectsTurnAndScale) {
    // An 8 m wall centred 2 m east of the way between two points 6 m apart: across the way it
    // forces a walk round its west end, turned or shortened it leaves the straight line free.
    const TurnedWallCase cases[] = {
        {"across the way", 0, 1, 7.3f, 8.6f},
        {"turned along the way", 90, 1, 5.9f, 6.3f},
        {"turned half way, still across", 45, 1, 6.3f, 10},
        {"across but scaled short", 0, 0.25f, 5.9f, 6.3f},
    };
    Object& floor = app.CreateObject("Floor");
    floor.AddComponent<NavSurface>().size = {20, 0.1f, 20};
    Object& wall = AddWall(app, nullptr, "Wall", {2, 1, 0}, {8, 2, 0.4f});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wall.GetTransform().SetLocalRotation(Quat::Euler(0, c.yaw, 0));
        wall.GetTransform().SetLocalScale({c.scaleX, 1, 1});
        app.Step(kDt, kDt);
        NavPath path = nav.FindPath({0, 0, -3}, {0, 0, 3});
        ASSERT_EQ(path.status, NavPathStatus::Complete);
        EXPECT_GT(PathLength(path), c.minLength);
        EXPECT_LT(PathLength(path), c.maxLength);
    }
}

TEST_F(NavObstacles, MovingAGateIntoTheOpeningClosesIt) {
    GatedYard yard = BuildGatedYard(app, {.gateClosed = true});
    yard.gate->GetTransform().SetPosition({0, 1, -30});  // closed but parked off the floor
    app.Step(kDt, kDt);
    ASSERT_EQ(nav.FindPath(GatedYard::kWest, GatedYard::kEast).status, NavPathStatus::Complete);
    yard.gate->GetTransform().SetPosition({0, 1, 0});
    app.Step(kDt, kDt);
    EXPECT_EQ(nav.FindPath(GatedYard::kWest, GatedYard::kEast).status, NavPathStatus::Partial);
}

TEST_F(NavObstacles, WallLongerThanEightTilesBlocksAlongItsWholeLength) {
    // Tiles are 6.4 m: a 50 m wall touches far more tiles than one tile-cache box may.
    for (float yaw : {0.0f, 30.0f, 90.0f}) {
        SCOPED_TRACE(yaw);
        App local;
        auto& world = local.GetService<NavWorld>();
        Object& floor = local.CreateObject("Floor");
        floor.AddComponent<NavSurface>().size = {60, 0.1f, 60};
        AddWall(local, nullptr, "LongWall", {0, 1, 0}, {50, 2, 0.4f}, yaw);
        local.Step(kDt, kDt);
        // Points 3 m either side of the wall, 15 m from its middle, so the way round is past an end.
        const float rad = yaw * 3.14159265f / 180;
        const Vec3 along{std::cos(rad), 0, -std::sin(rad)}, across{std::sin(rad), 0, std::cos(rad)};
        const Vec3 a = along * -15 - across * 3, b = along * -15 + across * 3;
        NavPath path = world.FindPath(a, b);
        ASSERT_EQ(path.status, NavPathStatus::Complete);
        EXPECT_GT(PathLength(path), 2 * 10.0f) << "went through the wall";
    }
}

TEST_F(NavObstacles, EveryWallOfARandomFieldCarves) {
    WalledField field = BuildWalledField(app, 60, 40, 7);
    app.Step(kDt, kDt);
    for (Object* wall : field.walls) {
        SCOPED_TRACE(wall->Name());
        // The middle of every wall is at least agentRadius + half its thickness from the surface.
        auto p = nav.NearestSurfacePoint(wall->GetTransform().Position() - Vec3{0, 1, 0}, 0.5f);
        EXPECT_FALSE(p.has_value());
    }
    EXPECT_GE(nav.Stats().obstacleBoxes, 45);
}

}  // namespace
}  // namespace Engine::NavTests
