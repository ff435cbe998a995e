// Agents: crossing the yard through the gate without cutting walls or each other, a gate closing
// in front of one, stopping, settling destinations, ready paths, turning at their angular speed,
// speed changes, avoidance priorities, crowd membership, off-surface placement and warps.
#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/math/Quat.h"
#include "tests/nav/NavTestSupport.h"

namespace Engine::NavTests {
namespace {

// Steps whole games frame by frame and checks where agents end up, what state their paths are in
// and what was logged. Each test builds a yard or an open floor, adds its agents, lets at least
// one frame pass and only then gives orders; HasPath() turning false is the sign that a walk is
// over. Tests that loop over cases make a new App for each, so crowd, mesh and clock start afresh,
// while the others share the fixture's app and nav. Distances are mostly taken flat, leaving
// height out.
class NavAgents : public NavFixture {
protected:
    Vec3 PositionOf(const NavAgent& a) const { return a.GetTransform().Position(); }
    // Degrees about the y axis: 0 faces +z and 90 faces +x.
    float Yaw(const NavAgent& a) const { return a.GetTransform().EulerAngles().y; }
};

TEST_F(NavAgents, CrowdCrossesTheYardThroughTheGateWithoutCuttingWallsOrEachOther) {
    BuildGatedYard(app);
    std::vector<NavAgent*> agents;
    std::vector<Vec3> goals;
    for (int i = 0; i < 6; ++i) {
        // Spreads the six starts evenly from z = -4 (i = 0) to z = 4 (i = 5), 1.6 m apart, which
        // leaves room between bodies 1 m wide.
        const float z = -4.0f + 1.6f * static_cast<float>(i);
        agents.push_back(&AddAgent(app, "Walker" + std::to_string(i), {-6, 0, z}));
        goals.push_back({6, 0, -z});  // mirrored, so the crowd meets at the gate
    }
    app.Step(kDt, kDt);
    for (size_t i = 0; i < agents.size(); ++i) ASSERT_TRUE(agents[i]->SetDestination(goals[i]));

    std::vector<Vec3> last;
    for (auto* a : agents) last.push_back(PositionOf(*a));
    float closest = 100;
    for (int frame = 0; frame < 60 * 25; ++frame) {
        app.Step(kDt, kDt);
        for (size_t i = 0; i < agents.size(); ++i) {
            const Vec3 p = PositionOf(*agents[i]);
            // The divider stands at x = 0, so a change of sign between two frames means that the
            // agent crossed it, in either direction.
            if ((last[i].x < 0) != (p.x < 0)) {
                // Interpolates z at the moment x was 0. From (-0.02, 0.4) to (0.03, 0.5) in x and
                // z this gives 0.4 + 0.1 * 0.02 / 0.05 = 0.44. The division can not be by zero,
                // because the two x values lie on different sides.
                const float z = last[i].z + (p.z - last[i].z) * (0 - last[i].x) / (p.x - last[i].x);
                EXPECT_LT(std::fabs(z), GatedYard::kGateHalfWidth) << agents[i]->GetObject().Name() << " crossed the divider";
            }
            EXPECT_LT(std::fabs(p.x), 9.6f);
            EXPECT_LT(std::fabs(p.z), 5.6f);
            last[i] = p;
            // For j < i, last[j] already holds this frame's position, so both points belong to the
            // same frame and each pair is measured once per frame. Comparing with a later index
            // would mix two frames.
            for (size_t j = 0; j < i; ++j) closest = std::min(closest, FlatDistance(p, last[j]));
        }
    }
    // Two bodies touch at 1 m between centres. The bound is lower because six agents squeeze
    // through one gate from both sides and may press together a little.
    EXPECT_GT(closest, 0.6f) << "agents of radius 0.5 ran into each other";
    for (size_t i = 0; i < agents.size(); ++i) {
        SCOPED_TRACE(agents[i]->GetObject().Name());
        EXPECT_LT(FlatDistance(PositionOf(*agents[i]), goals[i]), 0.3f);
        EXPECT_FALSE(agents[i]->HasPath());
        EXPECT_LT(agents[i]->Velocity().Length(), 0.2f);
    }
}

TEST_F(NavAgents, AgentsMeetingHeadOnStepAsideInsteadOfPushingThrough) {
    // Both walk the same line at full speed; each sees the other only within its neighbour range.
    struct Case {
        const char* name;
        Vec3 west, east;
    };
    // Each pair starts well apart, 7.5 m in the first case and 10 m in the second, and stays on
    // one side of the divider, so the gate plays no part.
    const Case cases[] = {
        {"along x in the open west half", {-9, 0, -2}, {-1.5f, 0, -2}},
        {"along z in the open east half", {5, 0, -5}, {5, 0, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        App local;
        BuildGatedYard(local);
        NavAgent& a = AddAgent(local, "A", c.west);
        NavAgent& b = AddAgent(local, "B", c.east);
        local.Step(kDt, kDt);
        ASSERT_TRUE(a.SetDestination(c.east));
        ASSERT_TRUE(b.SetDestination(c.west));
        float closest = 100;
        // Ends once both have arrived, or after 600 frames; in the latter case the distance checks
        // below report whoever is still on the way.
        for (int i = 0; i < 60 * 10 && (a.HasPath() || b.HasPath()); ++i) {
            local.Step(kDt, kDt);
            closest = std::min(closest, FlatDistance(PositionOf(a), PositionOf(b)));
        }
        EXPECT_GT(closest, 0.85f) << "bodies of radius 0.5 overlapped by more than 15 %";
        EXPECT_LT(FlatDistance(PositionOf(a), c.east), 0.3f);
        EXPECT_LT(FlatDistance(PositionOf(b), c.west), 0.3f);
    }
}

TEST_F(NavAgents, AChaserMoreImportantThanWhatItChasesClosesInOnIt) {
    // A runner crosses an open floor at 2 m/s; a chaser 3 m behind it at 3 m/s is sent to where
    // the runner is, frame after frame. Avoidance keeps it off an agent as important as it or
    // more (it hovers about at its neighbour range); it ignores a less important one and closes
    // in until their bodies touch.
    struct Case {
        int chaser, runner;
        bool closesIn;
    };
    // A lower number is more important: 40 chasing 50 ignores the runner and closes in, and so
    // does 0 chasing 99, while 60 chasing 50 keeps off. The equal pair shows that a tie counts as
    // keeping off.
    for (const Case c : {Case{50, 50, false}, Case{60, 50, false}, Case{40, 50, true}, Case{0, 99, true}}) {
        SCOPED_TRACE(std::to_string(c.chaser) + " chasing " + std::to_string(c.runner));
        App local;
        AddFloor(local, nullptr, "Floor", {0, 0, 0}, 40, 10);
        NavAgent& runner = AddAgent(local, "Runner", {-15, 0, 0});
        NavAgent& chaser = AddAgent(local, "Chaser", {-18, 0, 0});
        runner.speed = 2;
        chaser.speed = 3;
        runner.avoidancePriority = c.runner;
        chaser.avoidancePriority = c.chaser;
        local.Step(kDt, kDt);
        ASSERT_TRUE(runner.SetDestination({18, 0, 0}));
        float closest = 100;
        // At 3 m/s against 2 m/s the 3 m gap could shrink to touching in about two seconds, so
        // eight are ample. The runner covers at most 16 m of its 33 m in that time and is still
        // moving at the end.
        for (int i = 0; i < 60 * 8; ++i) {
            ASSERT_TRUE(chaser.SetDestination(PositionOf(runner)));
            local.Step(kDt, kDt);
            // Leaves out the first second, while both are still getting up to speed.
            if (i > 60) closest = std::min(closest, FlatDistance(PositionOf(runner), PositionOf(chaser)));
        }
        if (c.closesIn) {
            EXPECT_LT(closest, 1.05f) << "bodies of radius 0.5 touch";
        } else {
            EXPECT_GT(closest, 1.5f);
        }
    }
}

TEST_F(NavAgents, TheCrowdsQueryRangeComesFromTheSettings) {
    // With a query range of one body radius (0.5 m) two bodies 1 m wide never see each other
    // before they touch, so they neither step aside nor push apart: they walk through.
    for (float radii : {4.0f, 1.0f}) {
        SCOPED_TRACE(radii);
        App local;
        NavSettings settings;
        settings.collisionQueryRadii = radii;
        // Set before there is any floor or agent, so the whole game runs with this range. The
        // range is counted in body radii: 4 times 0.5 m is 2 m.
        local.GetService<NavWorld>().Configure(settings);
        BuildGatedYard(local);
        NavAgent& a = AddAgent(local, "A", {-9, 0, -2});
        NavAgent& b = AddAgent(local, "B", {-1.5f, 0, -2});
        local.Step(kDt, kDt);
        ASSERT_TRUE(a.SetDestination({-1.5f, 0, -2}));
        ASSERT_TRUE(b.SetDestination({-9, 0, -2}));
        float closest = 100;
        for (int i = 0; i < 60 * 10 && (a.HasPath() || b.HasPath()); ++i) {
            local.Step(kDt, kDt);
            closest = std::min(closest, FlatDistance(PositionOf(a), PositionOf(b)));
        }
        if (radii > 1) {
            EXPECT_GT(closest, 0.85f);
        } else {
            // Centres closer than one radius mean that the bodies overlapped deeply. This is the
            // control case: it shows that the query range is what keeps the other pair apart.
            EXPECT_LT(closest, 0.5f);
        }
    }
}

TEST_F(NavAgents, ClosingTheGateMidWayReroutesThroughTheNorthPassage) {
    GatedYard yard = BuildGatedYard(app, {.northPassage = true});
    NavAgent& agent = AddAgent(app, "Walker", GatedYard::kWest);
    app.Step(kDt, kDt);
    ASSERT_TRUE(agent.SetDestination(GatedYard::kEast));
    // Half a second at no more than 3.5 m/s is at most 1.75 m, so the gate closes while the agent
    // is still on its way.
    Run(0.5f);
    yard.SetGateClosed(true);
    float northmost = -100;
    // The condition doubles as a probe: whenever it is asked, it also keeps the greatest z so far.
    // Arrival alone would not show which way the agent took.
    ASSERT_TRUE(RunUntil([&] {
        northmost = std::max(northmost, PositionOf(agent).z);
        return !agent.HasPath();
    }, 20));
    EXPECT_GT(northmost, GatedYard::kNorthGapStart);
    EXPECT_LT(FlatDistance(PositionOf(agent), GatedYard::kEast), 0.3f);
}

TEST_F(NavAgents, GateClosingInFrontOfAnAgentWalkingStraightAtItHoldsItWestOfTheGate) {
    // Straight at the gate the agent's only corner is its end, kept from frame to frame: the
    // closing gate must reach it anyway, as a re-planned partial path ending before the gate.
    GatedYard yard = BuildGatedYard(app);
    NavAgent& agent = AddAgent(app, "Walker", GatedYard::kWest);
    app.Step(kDt, kDt);
    ASSERT_TRUE(agent.SetDestination(GatedYard::kEast));
    // Waits until the agent is near the gate but still west of it, so that the closing gate cuts
    // the last stretch of its path.
    ASSERT_TRUE(RunUntil([&] { return PositionOf(agent).x > -2.5f; }, 5));
    EXPECT_EQ(agent.PathStatus(), NavPathStatus::Complete);
    yard.SetGateClosed(true);
    // The new plan has to be there within a tenth of a second, during which the agent walks 0.35 m
    // at most.
    Run(0.1f);
    EXPECT_EQ(agent.PathStatus(), NavPathStatus::Partial);
    float eastmost = -100;
    ASSERT_TRUE(RunUntil([&] {
        eastmost = std::max(eastmost, PositionOf(agent).x);
        return !agent.HasPath();
    }, 10));
    EXPECT_LT(eastmost, -0.3f) << "walked into the closed gate";
    // The partial end lies on the mesh's edge before the gate, closer to the gate than a body of
    // radius 0.5 can come while it steers clear of the wall: it settles within its radius.
    EXPECT_LT(FlatDistance(PositionOf(agent), {-0.6f, 0, 0}), agent.radius + 0.1f) << "settled by the gate";
}

TEST_F(NavAgents, StoppedAgentHaltsKeepsItsPathAndGoesOnWhenReleased) {
    BuildGatedYard(app);
    NavAgent& agent = AddAgent(app, "Walker", GatedYard::kWest);
    app.Step(kDt, kDt);
    ASSERT_TRUE(agent.SetDestination(GatedYard::kEast));
    Run(1.0f);
    agent.SetStopped(true);
    Run(1.0f);  // braking from full speed takes under half a second at acceleration 8
    // Taken only after the braking is over, so the next second should show no movement beyond a
    // centimetre.
    const Vec3 held = PositionOf(agent);
    Run(1.0f);
    EXPECT_LT(FlatDistance(PositionOf(agent), held), 0.01f);
    // Stopping is a pause and not a cancel: the path stays, and releasing the agent is enough to
    // carry on without a new SetDestination.
    EXPECT_TRUE(agent.HasPath());
    EXPECT_TRUE(agent.IsStopped());
    agent.SetStopped(false);
    EXPECT_TRUE(RunUntil([&] { return !agent.HasPath(); }, 10));
    EXPECT_LT(FlatDistance(PositionOf(agent), GatedYard::kEast), 0.3f);
}

TEST_F(NavAgents, DestinationSettlesOnTheNearestReachablePoint) {
    struct Case {
        const char* name;
        Vec3 target;
        NavPathStatus status;
        Vec3 settled;  ///< where Destination() ends up (x and z)
    };
    const Case cases[] = {
        {"behind the closed gate", GatedYard::kEast, NavPathStatus::Partial, {-0.6f, 0, 0}},
        {"past the floor's edge", {-6, 0, 8}, NavPathStatus::Complete, {-6, 0, 5.2f}},
        {"in the air above the floor", {-3, 3, 1}, NavPathStatus::Complete, {-3, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        App local;
        BuildGatedYard(local, {.gateClosed = true});
        NavAgent& agent = AddAgent(local, "Walker", GatedYard::kWest);
        local.Step(kDt, kDt);
        ASSERT_TRUE(agent.SetDestination(c.target));
        // Read right after SetDestination with no frame in between, so the status and the settled
        // destination must already be known when the call returns.
        EXPECT_EQ(agent.PathStatus(), c.status);
        EXPECT_TRUE(agent.HasPath());
        EXPECT_LT(FlatDistance(agent.Destination(), c.settled), 0.5f);
        for (int i = 0; i < 60 * 10 && agent.HasPath(); ++i) local.Step(kDt, kDt);
        EXPECT_FALSE(agent.HasPath());
        // Measured to the settled point and not to the requested target. For the target at z = 8
        // the agent can only end near z = 5.2, the edge of the floor.
        EXPECT_LT(FlatDistance(agent.GetTransform().Position(), agent.Destination()), 0.3f);
    }
}

TEST_F(NavAgents, DestinationFarFromAnySurfaceIsRefused) {
    BuildGatedYard(app);
    NavAgent& agent = AddAgent(app, "Walker", GatedYard::kWest);
    app.Step(kDt, kDt);
    // Far beyond the floor, unlike the target 2.8 m past its edge in the test above, which is
    // accepted and settled. A refusal returns false and leaves no path behind.
    EXPECT_FALSE(agent.SetDestination({0, 0, 60}));
    EXPECT_FALSE(agent.HasPath());
}

TEST_F(NavAgents, FollowsAReadyPathToItsEnd) {
    BuildGatedYard(app);
    NavAgent& agent = AddAgent(app, "Walker", {-6, 0, -4});
    app.Step(kDt, kDt);
    NavPath path = nav.FindPath(PositionOf(agent), {6, 0, 4});
    ASSERT_EQ(path.status, NavPathStatus::Complete);
    ASSERT_TRUE(agent.SetPath(path));
    EXPECT_TRUE(agent.HasPath());
    EXPECT_EQ(agent.PathStatus(), NavPathStatus::Complete);
    // No frame has passed since SetPath, so the whole path still lies ahead.
    EXPECT_NEAR(agent.RemainingDistance(), PathLength(path), 0.05f);
    EXPECT_TRUE(RunUntil([&] { return !agent.HasPath(); }, 15));
    EXPECT_LT(FlatDistance(PositionOf(agent), path.corners.back()), 0.3f);
    // Exactly zero, since an agent without a path has nothing left to walk, even if it came to
    // rest slightly short of the last corner.
    EXPECT_EQ(agent.RemainingDistance(), 0.0f);
}

TEST_F(NavAgents, ReadyPathFromAnOlderMeshIsPlannedAnew) {
    BuildGatedYard(app);
    NavAgent& agent = AddAgent(app, "Walker", GatedYard::kWest);
    app.Step(kDt, kDt);
    NavPath path = nav.FindPath(GatedYard::kWest, GatedYard::kEast);
    // Coming between the query and SetPath, this makes the path belong to the mesh before the
    // rebuild. SetPath must still accept it and the agent must still get there.
    nav.Rebuild();
    ASSERT_TRUE(agent.SetPath(path));
    EXPECT_TRUE(RunUntil([&] { return !agent.HasPath(); }, 15));
    EXPECT_LT(FlatDistance(PositionOf(agent), GatedYard::kEast), 0.3f);
}

TEST_F(NavAgents, InvalidOrEmptyReadyPathIsRefused) {
    BuildGatedYard(app);
    NavAgent& agent = AddAgent(app, "Walker", GatedYard::kWest);
    app.Step(kDt, kDt);
    // Two kinds of unusable path: the answer to a query for a point far off the floor, and a path
    // that was never filled in. Neither may leave the agent with a path.
    EXPECT_FALSE(agent.SetPath(nav.FindPath(GatedYard::kWest, {0, 0, 40})));
    EXPECT_FALSE(agent.SetPath(NavPath{}));
    EXPECT_FALSE(agent.HasPath());
}

TEST_F(NavAgents, TurnsTowardItsMotionNoFasterThanItsAngularSpeed) {
    BuildGatedYard(app);
    NavAgent& agent = AddAgent(app, "Walker", {-9, 0, -3});  // faces +z
    agent.angularSpeed = 90;
    app.Step(kDt, kDt);
    ASSERT_TRUE(agent.SetDestination({-1, 0, -3}));  // straight along +x
    float previous = Yaw(agent);
    // 70 frames are a little more than the one second that the quarter turn needs, and too few for
    // the agent to finish its 8 m walk, so it is still moving when the final yaw is read.
    for (int i = 0; i < 70; ++i) {
        app.Step(kDt, kDt);
        const float now = Yaw(agent);
        // At 60 frames a second the limit is 1.5 degrees per frame, and the extra 0.01 absorbs
        // rounding. DeltaAngle compares headings across the wrap at a full turn, where a plain
        // difference would jump.
        EXPECT_LE(std::fabs(DeltaAngle(previous, now)), 90 * kDt + 0.01f);
        previous = now;
    }
    // A quarter turn takes a second at 90 degrees per second; the heading then follows the crowd's
    // avoidance velocity, which samples directions and so wavers by a few degrees.
    EXPECT_NEAR(Yaw(agent), 90.0f, 5.0f);
}

TEST_F(NavAgents, SpeedAndAccelerationChangesApplyAtOnce) {
    BuildGatedYard(app);
    NavAgent& agent = AddAgent(app, "Walker", {-9, 0, -4.5f});
    app.Step(kDt, kDt);
    ASSERT_TRUE(agent.SetDestination({9, 0, -4.5f}));
    Run(1.5f);
    EXPECT_NEAR(agent.Velocity().Length(), 3.5f, 0.2f);
    agent.speed = 1.0f;
    // At 60 frames a second this allows a change of about 3.3 m/s per frame, enough for the 2.5
    // m/s drop from 3.5 to 1. An acceleration of 8 would allow only about 0.13 m/s.
    agent.acceleration = 200.0f;
    app.Step(kDt, kDt);
    EXPECT_LT(agent.Velocity().Length(), 1.05f) << "slows within one frame at acceleration 200";
    Run(0.5f);
    EXPECT_NEAR(agent.Velocity().Length(), 1.0f, 0.05f);
}

TEST_F(NavAgents, StoppingDistanceEndsThePathEarly) {
    BuildGatedYard(app);
    NavAgent& agent = AddAgent(app, "Walker", {-9, 0, -4.5f});
    agent.stoppingDistance = 2.0f;
    app.Step(kDt, kDt);
    ASSERT_TRUE(agent.SetDestination({-1, 0, -4.5f}));
    ASSERT_TRUE(RunUntil([&] { return !agent.HasPath(); }, 10));
    const float left = FlatDistance(PositionOf(agent), {-1, 0, -4.5f});
    // The agent has to end its path near the 2 m mark: not well past it, and not more than 5 cm
    // before reaching it.
    EXPECT_GT(left, 1.5f);
    EXPECT_LT(left, 2.05f);
}

TEST_F(NavAgents, DisablingLeavesTheCrowdAndEnablingRejoinsIt) {
    BuildGatedYard(app);
    NavAgent& agent = AddAgent(app, "Walker", GatedYard::kWest);
    app.Step(kDt, kDt);
    ASSERT_TRUE(agent.SetDestination(GatedYard::kEast));
    Run(0.5f);
    EXPECT_EQ(nav.Stats().agents, 1);
    agent.SetEnabled(false);
    // Checked without a frame in between: disabling takes the agent out of the crowd and drops its
    // path at once.
    EXPECT_EQ(nav.Stats().agents, 0);
    EXPECT_FALSE(agent.HasPath());
    const Vec3 held = PositionOf(agent);
    Run(0.5f);
    // Exact equality, because nothing may write the position of a disabled agent.
    EXPECT_EQ(PositionOf(agent), held);
    agent.SetEnabled(true);
    EXPECT_TRUE(agent.IsOnSurface());
    // The old destination did not survive the disabling, so a new order is needed. It works
    // without a frame in between, as enabling has already put the agent back on the surface.
    EXPECT_TRUE(agent.SetDestination(GatedYard::kEast));
    EXPECT_TRUE(RunUntil([&] { return !agent.HasPath(); }, 10));
}

TEST_F(NavAgents, AgentNearTheSurfaceIsPutOnItAndOneFarOffIsReportedOnce) {
    BuildGatedYard(app);
    NavAgent& near = AddAgent(app, "NearEdge", {-5, 0.3f, 5.5f});  // 0.3 m past the walkable edge at 5.2
    NavAgent& far = AddAgent(app, "FarOff", {-5, 0, 40});
    Run(0.5f);
    EXPECT_TRUE(near.IsOnSurface());
    EXPECT_NEAR(PositionOf(near).z, 5.2f, 0.21f);
    EXPECT_NEAR(PositionOf(near).y, 0.0f, 0.11f);
    EXPECT_FALSE(far.IsOnSurface());
    // Half a second of frames has passed by now, so a warning repeated on each frame would show up
    // as a count far above 1.
    EXPECT_EQ(logs.Count(LogLevel::Warning, "NavAgent on 'FarOff' is off the walkable surface"), 1);
    EXPECT_FALSE(far.SetDestination(GatedYard::kEast));
    // The shorter text matches other warnings that start by naming this object too, so the refused
    // order must not have added one of its own.
    EXPECT_EQ(logs.Count(LogLevel::Warning, "NavAgent on 'FarOff'"), 1);
    EXPECT_TRUE(far.Warp(GatedYard::kEast));
    EXPECT_TRUE(far.IsOnSurface());
    EXPECT_LT(FlatDistance(PositionOf(far), GatedYard::kEast), 0.01f);
}

TEST_F(NavAgents, WarpOffTheSurfaceFailsAndMovingTheObjectByHandMovesTheAgent) {
    BuildGatedYard(app);
    NavAgent& agent = AddAgent(app, "Walker", GatedYard::kWest);
    app.Step(kDt, kDt);
    EXPECT_FALSE(agent.Warp({0, 0, 50}));
    // A failed warp does more than return false: the agent stood on the surface before, and is off
    // it afterwards until the next warp succeeds.
    EXPECT_FALSE(agent.IsOnSurface());
    ASSERT_TRUE(agent.Warp(GatedYard::kWest));
    ASSERT_TRUE(agent.SetDestination({-6, 0, 4}));
    Run(0.3f);
    // Writes the transform behind the agent's back, and the next step has to take the new place
    // over rather than pull the object back west.
    agent.GetTransform().SetPosition({6, 0, -4});  // east of the divider now
    app.Step(kDt, kDt);
    EXPECT_GT(PositionOf(agent).x, 5.0f);
    EXPECT_EQ(agent.PathStatus(), NavPathStatus::Complete);
    EXPECT_TRUE(RunUntil([&] { return !agent.HasPath(); }, 15));
    EXPECT_LT(FlatDistance(PositionOf(agent), {-6, 0, 4}), 0.3f) << "kept its destination through the gate";
}

TEST_F(NavAgents, MovingTheParentOfAnAgentPutsItWhereItNowStands) {
    BuildGatedYard(app);
    Object& squad = app.CreateObject("Squad");
    NavAgent& agent = AddAgent(app, "Walker", {-6, 0, -4}, &squad);
    app.Step(kDt, kDt);
    ASSERT_TRUE(agent.SetDestination({-6, 0, 4}));
    Run(0.3f);
    const Vec3 before = PositionOf(agent);
    // Only the parent moves. The agent's position relative to it is unchanged, but its place in
    // the world shifts by 3 m along x.
    squad.GetTransform().SetPosition(squad.GetTransform().Position() + Vec3{3, 0, 0});
    app.Step(kDt, kDt);
    // The walk runs along z and covers less than 0.06 m per frame, so the tolerance of 0.1 leaves
    // room for the step but not for a return to the old place.
    EXPECT_NEAR(PositionOf(agent).x, before.x + 3, 0.1f) << "the agent went back to where the crowd had it";
    EXPECT_TRUE(agent.HasPath());
    EXPECT_TRUE(RunUntil([&] { return !agent.HasPath(); }, 10));
    EXPECT_LT(FlatDistance(PositionOf(agent), {-6, 0, 4}), 0.3f) << "kept its destination";
}

TEST_F(NavAgents, AgentsMoveOnScaledTime) {
    BuildGatedYard(app);
    NavAgent& agent = AddAgent(app, "Walker", GatedYard::kWest);
    app.Step(kDt, kDt);
    ASSERT_TRUE(agent.SetDestination(GatedYard::kEast));
    app.Clock().timeScale = 0;
    const Vec3 held = PositionOf(agent);
    Run(1.0f);
    EXPECT_EQ(PositionOf(agent), held);
    app.Clock().timeScale = 2;
    Run(0.5f);
    // Half a second at double scale is one second of game time. Speeding up at 8 to 3.5 m/s, the
    // agent covers about 2.7 m in that time but only about 1 m at normal scale, so 1.5 m tells the
    // two apart.
    EXPECT_GT(FlatDistance(PositionOf(agent), held), 1.5f);
}

}  // namespace
}  // namespace Engine::NavTests
