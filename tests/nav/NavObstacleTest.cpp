// Obstacles: carving and uncarving through the tile cache as they are enabled, disabled, moved,
// turned, tilted and scaled, seen by paths from the next frame; long walls carve along their whole
// length.
#include <cmath>
#include <numbers>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/math/Quat.h"
#include "engine/nav/internal/ObstacleBoxes.h"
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

// ---------------------------------------------------------------- tilted boxes

constexpr float kDegrees = std::numbers::pi_v<float> / 180;

/// The carved box of a box of half sizes `half` turned by `rotation`, centred on the origin.
NavInternal::WorldBox FootprintTurned(Vec3 half, const Quat& rotation) {
    return NavInternal::FootprintOf({0, 0, 0}, half, rotation);
}

TEST(NavObstacleFootprint, UprightBoxesKeepTheFootprintTheyAlwaysHad) {
    // Turned about y only (either way up), a box carves what it did before tilt was looked at:
    // its own half sizes, turned by the heading of its forward axis, to the bit.
    const Vec3 half{2, 1, 0.2f};
    for (float yaw : {0.0f, 30.0f, 90.0f, 135.0f, 181.0f, 270.0f, -45.0f}) {
        for (float roll : {0.0f, 180.0f}) {
            SCOPED_TRACE(::testing::Message() << "yaw " << yaw << ", upside down " << (roll != 0));
            const Quat r = Quat::Euler(0, yaw, 0) * Quat::Euler(0, 0, roll);
            const NavInternal::WorldBox box = FootprintTurned(half, r);
            const Vec3 forward = r * Vec3::Forward();
            EXPECT_EQ(box.yaw, std::atan2(forward.x, forward.z));
            EXPECT_EQ(box.half.x, half.x);
            EXPECT_EQ(box.half.y, half.y);
            EXPECT_EQ(box.half.z, half.z);
        }
    }
}

TEST(NavObstacleFootprint, ABoxTurnedAboutXCarvesItsShadow) {
    // A barrier 4 m long (x), 2 m tall, 0.4 m thick, tipped over about its long axis: its
    // shadow stays 4 m long and grows from 0.4 m to 2 m deep while its height shrinks to 0.4.
    const Vec3 half{2, 1, 0.2f};
    for (float angle : {0.0f, 45.0f, 90.0f, -90.0f, 135.0f}) {
        SCOPED_TRACE(angle);
        const float c = std::fabs(std::cos(angle * kDegrees)), s = std::fabs(std::sin(angle * kDegrees));
        const NavInternal::WorldBox box = FootprintTurned(half, Quat::Euler(angle, 0, 0));
        const float quarter = std::numbers::pi_v<float> / 2;
        EXPECT_NEAR(std::remainder(box.yaw, quarter), 0.0f, 1e-5f) << "square to the world, as the barrier stands";
        // Along x and z as the yaw lays them (a quarter turn swaps them).
        const bool swapped = std::fabs(std::remainder(box.yaw, 2 * quarter)) > 0.1f;
        const float alongX = swapped ? box.half.z : box.half.x, alongZ = swapped ? box.half.x : box.half.z;
        EXPECT_NEAR(alongX, 2.0f, 1e-5f);
        EXPECT_NEAR(alongZ, 1 * s + 0.2f * c, 1e-5f);
        EXPECT_NEAR(box.half.y, 1 * c + 0.2f * s, 1e-5f);
    }
}

TEST(NavObstacleFootprint, AnyTurnCarvesARectangleRoundEveryCornersShadow) {
    // Turned about two axes at once the shadow is a hexagon; the rectangle holds all of it, is
    // no larger than its bounding box square to the world, and spans the corners' heights.
    const Vec3 half{2, 1, 0.2f};
    for (const Vec3 euler : {Vec3{30, 0, 20}, Vec3{60, 45, 10}, Vec3{10, 80, 70}, Vec3{-35, 200, 50}}) {
        SCOPED_TRACE(::testing::Message() << euler.x << ", " << euler.y << ", " << euler.z);
        const Quat r = Quat::Euler(euler);
        const NavInternal::WorldBox box = FootprintTurned(half, r);
        EXPECT_LE(std::fabs(box.yaw), std::numbers::pi_v<float> / 4 + 1e-6f);
        const float c = std::cos(box.yaw), s = std::sin(box.yaw);
        float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f, top = 0;
        for (int i = 0; i < 8; ++i) {
            const Vec3 corner = r * Vec3{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z};
            // In the rectangle's own axes: local +x is (cos, -sin), local +z is (sin, cos).
            EXPECT_LE(std::fabs(corner.x * c - corner.z * s), box.half.x + 1e-4f);
            EXPECT_LE(std::fabs(corner.x * s + corner.z * c), box.half.z + 1e-4f);
            minX = std::min(minX, corner.x), maxX = std::max(maxX, corner.x);
            minZ = std::min(minZ, corner.z), maxZ = std::max(maxZ, corner.z);
            top = std::max(top, corner.y);
        }
        EXPECT_LE(4 * box.half.x * box.half.z, (maxX - minX) * (maxZ - minZ) + 1e-4f);
        EXPECT_NEAR(box.half.y, top, 1e-4f);
    }
}

TEST(NavObstacleFootprint, AForwardStraightUpOrDownGivesASteadyYaw) {
    // The heading of a forward axis pointing straight up is noise: a hair of turn either way
    // swings it through half a circle. The carved box must not follow it.
    const Vec3 half{2, 1, 0.2f};
    for (float pitch : {-90.0f, 90.0f}) {
        SCOPED_TRACE(pitch);
        float oldLow = 10, oldHigh = -10;
        const NavInternal::WorldBox straight = FootprintTurned(half, Quat::Euler(pitch, 0, 0));
        for (const Vec3 nudge : {Vec3{0, 0, 0}, Vec3{0.001f, 0, 0}, Vec3{-0.001f, 0, 0}, Vec3{0, 0, 0.001f},
                                 Vec3{0, 0, -0.001f}, Vec3{0.001f, 0, 0.001f}}) {
            const Quat r = Quat::Euler(pitch + nudge.x, 0, nudge.z);
            const NavInternal::WorldBox box = FootprintTurned(half, r);
            EXPECT_NEAR(box.yaw, straight.yaw, 1e-4f);
            EXPECT_NEAR(box.half.x, straight.half.x, 1e-4f);
            EXPECT_NEAR(box.half.z, straight.half.z, 1e-4f);
            const Vec3 forward = r * Vec3::Forward();
            const float old = std::atan2(forward.x, forward.z);  // the heading the carve used to take
            oldLow = std::min(oldLow, old), oldHigh = std::max(oldHigh, old);
        }
        EXPECT_GT(oldHigh - oldLow, 1.0f) << "the nudges do make a forward-only heading swing";
    }
}

TEST_F(NavObstacles, ATiltedBarrierCarvesItsShadowOnTheFloor) {
    // The barrier lies against the floor (its centre 0.2 m up), tipped about x: the carved edge
    // straight across from it moves out to its shadow's depth plus agentRadius, as its height
    // no longer counts along the floor; untilted, it keeps its 0.4 m depth.
    AddFloor(app, nullptr, "Floor", {0, 0, 0}, 20, 20);
    Object& barrier = AddWall(app, nullptr, "Barrier", {0, 0.2f, 0}, {4, 2, 0.4f});
    for (float angle : {0.0f, 45.0f, 90.0f}) {
        SCOPED_TRACE(angle);
        barrier.GetTransform().SetLocalRotation(Quat::Euler(angle, 0, 0));
        app.Step(kDt, kDt);
        const float depth = 1 * std::sin(angle * kDegrees) + 0.2f * std::cos(angle * kDegrees);
        float edge = 0;  // first surface point going north from the barrier's middle
        while (edge < 5 && !nav.NearestSurfacePoint({0, 0, edge}, 0.05f)) edge += 0.05f;
        EXPECT_NEAR(edge, depth + nav.Settings().agentRadius, 0.25f);
        float end = 0;  // and going east along it: 2 m plus the radius whatever the tilt
        while (end < 5 && !nav.NearestSurfacePoint({end, 0, 0}, 0.05f)) end += 0.05f;
        EXPECT_NEAR(end, 2 + nav.Settings().agentRadius, 0.25f);
    }
}

TEST_F(NavObstacles, ALiftedBarrierNoLongerBlocksTheGate) {
    // The gate (0.4 m thick, 2 m tall, 2 m across the opening) turned about its own centre, or
    // a boom hinged at its foot beside the opening and raised. Before tilt was looked at, every
    // one of these carved the upright gate's footprint and so blocked the way.
    struct Case {
        const char* name;
        Vec3 euler;
        NavPathStatus expected;
    };
    const Case cases[] = {
        {"standing", {0, 0, 0}, NavPathStatus::Partial},
        {"turned about x on its thickness: still a wall across", {90, 0, 0}, NavPathStatus::Partial},
        {"leaning 45 degrees about z", {0, 0, 45}, NavPathStatus::Partial},
        {"laid flat about z, thin and 0.8 m above the floor", {0, 0, 90}, NavPathStatus::Complete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App local;
        auto& world = local.GetService<NavWorld>();
        GatedYard yard = BuildGatedYard(local, {.gateClosed = true});
        yard.gate->GetTransform().SetLocalRotation(Quat::Euler(c.euler));
        local.Step(kDt, kDt);
        EXPECT_EQ(world.FindPath(GatedYard::kWest, GatedYard::kEast).status, c.expected);
    }

    // A boom 2.4 m long across the opening, hinged at floor level 1.2 m south of its middle, low
    // enough to stand in the way until it is raised upright about the hinge's x axis.
    GatedYard yard = BuildGatedYard(app);
    Object& hinge = app.CreateObject("Hinge", yard.root);
    hinge.GetTransform().SetLocalPosition({0, 0, -1.2f});
    Object& boom = AddWall(app, &hinge, "Boom", {0, 0.15f, 1.2f}, {0.4f, 0.3f, 2.4f});
    app.Step(kDt, kDt);
    EXPECT_EQ(nav.FindPath(GatedYard::kWest, GatedYard::kEast).status, NavPathStatus::Partial);
    hinge.GetTransform().SetLocalRotation(Quat::Euler(-90, 0, 0));
    app.Step(kDt, kDt);
    EXPECT_GT(boom.GetTransform().Position().y, 1.0f) << "raised";
    EXPECT_EQ(nav.FindPath(GatedYard::kWest, GatedYard::kEast).status, NavPathStatus::Complete);
}

}  // namespace
}  // namespace Engine::NavTests
