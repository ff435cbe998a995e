// The crowd step's own parts on the hand-made mesh: corners kept between frames must be the
// funnel's (Detour's findStraightPath over the corridor as it stands), and a tile rebuilt under
// an agent's corridor, or under the agent itself, must leave it on live polygons and on its way.
#include <gtest/gtest.h>

#include <DetourCommon.h>

#include <cmath>
#include <vector>

#include "engine/nav/internal/Crowd.h"
#include "tests/nav/HandMadeMesh.h"

namespace {

using namespace Engine::NavInternal;
using namespace Engine::NavTests;

constexpr float kStep = 1.0f / 60.0f;

class NavCrowd : public HandMadeMeshTest {
protected:
    void SetUp() override {
        HandMadeMeshTest::SetUp();
        auto plan = [this](dtPolyRef startRef, const float* start, dtPolyRef goalRef, const float* goal,
                           std::vector<dtPolyRef>& polys, float* end) {
            if (!graph.FindCorridor(startRef, start, goalRef, goal, polys, 1024).found || polys.empty()) return false;
            dtVcopy(end, goal);
            if (polys.back() != goalRef) query->closestPointOnPoly(polys.back(), goal, end, nullptr);
            return true;
        };
        ASSERT_TRUE(crowd.Init(64, 6, 0.5f, *query, graph, filter, plan));
    }

    /// The ground polygon nearest (x, z) and the point on it.
    dtPolyRef OnFloor(float x, float z, float* at) const {
        const float p[3] = {x, FloorHeight(x, z), z}, extents[3] = {1, 0.5f, 1};
        dtPolyRef ref = 0;
        query->findNearestPoly(p, extents, &filter, &ref, at);
        return ref;
    }
    int AddWalker(float x, float z, uint8_t flags) {
        float at[3];
        const dtPolyRef ref = OnFloor(x, z, at);
        EXPECT_NE(ref, 0u);
        CrowdParams p;
        p.radius = 0.3f;
        p.collisionQueryRange = 1.2f;
        p.pathOptimizationRange = 9;
        p.maxSpeed = 3;
        p.flags = flags;
        return crowd.Add(ref, at, p);
    }
    bool SendTo(int slot, float x, float z) {
        float at[3];
        const dtPolyRef ref = OnFloor(x, z, at);
        if (!ref) return false;
        crowd.RequestTarget(slot, ref, at);
        return crowd.Target(slot) == CrowdTarget::Valid;
    }
    /// The tile (x, y) of a polygon.
    void TileOf(dtPolyRef ref, int& tx, int& ty) const {
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        mesh->getTileAndPolyByRefUnsafe(ref, &tile, &poly);
        tx = tile->header->x;
        ty = tile->header->y;
    }
    /// Rebuilds ground tile (tx, ty): every reference into it dies, as when the tile cache
    /// rebuilds a tile for an obstacle.
    void RebuildTile(int tx, int ty) {
        ASSERT_FALSE(dtStatusFailed(mesh->removeTile(mesh->getTileRefAt(tx, ty, 0), nullptr, nullptr)));
        AddTile(tx, ty, 0);
        graph.Build(*mesh, filter);
        crowd.MarkTilesChanged();
    }
    float FlatDistance(const float* a, const float* b) const { return std::sqrt(dtVdist2DSqr(a, b)); }

    Crowd crowd;
};

/// What the crowd's corner step must give for a corridor: Detour's corners from its position to
/// its target, the start and any corner within 1 cm of the position dropped, at most three.
struct Expected {
    float verts[Crowd::kMaxCorners * 3];
    int count = 0;
    bool end = false;
};
Expected FunnelCorners(const dtNavMeshQuery& query, const float* pos, const float* target,
                       const std::vector<dtPolyRef>& path) {
    float verts[(Crowd::kMaxCorners + 1) * 3];
    unsigned char flags[Crowd::kMaxCorners + 1];
    int count = 0;
    query.findStraightPath(pos, target, path.data(), static_cast<int>(path.size()), verts, flags, nullptr, &count,
                           Crowd::kMaxCorners + 1, 0);
    int skip = 0;
    while (skip < count && dtVdist2DSqr(&verts[skip * 3], pos) <= 0.01f * 0.01f) ++skip;
    Expected e;
    e.count = std::min(count - skip, Crowd::kMaxCorners);
    for (int i = 0; i < e.count * 3; ++i) e.verts[i] = verts[skip * 3 + i];
    e.end = e.count > 0 && (flags[skip + e.count - 1] & DT_STRAIGHTPATH_END) != 0;
    return e;
}

TEST_F(NavCrowd, KeptCornersAreTheFunnelsWhileAgentsWalk) {
    std::uniform_real_distribution<float> spot(0.5f, kTiles * kTileSize - 0.5f);
    std::vector<int> slots;
    for (int i = 0; i < 40; ++i) {
        const int s = AddWalker(spot(rng), spot(rng), kAnticipateTurns | kAvoidAgents);
        ASSERT_GE(s, 0);
        while (!SendTo(s, spot(rng), spot(rng))) {}
        slots.push_back(s);
    }
    struct Before {
        float pos[3], target[3];
        std::vector<dtPolyRef> path;
    };
    std::vector<Before> before(slots.size());
    int checked = 0, differing = 0, withTurns = 0;
    for (int frame = 0; frame < 60 * 15; ++frame) {
        for (size_t i = 0; i < slots.size(); ++i) {
            const dtPathCorridor& c = crowd.Corridor(slots[i]);
            dtVcopy(before[i].pos, c.getPos());
            dtVcopy(before[i].target, c.getTarget());
            before[i].path.assign(c.getPath(), c.getPath() + c.getPathCount());
            // The visibility shortcut in turn, as the navigation world staggers it.
            uint8_t& flags = crowd.Params(slots[i]).flags;
            flags = static_cast<uint8_t>((frame + i) % 4 == 0 ? flags | kOptimizeVisibility : flags & ~kOptimizeVisibility);
        }
        crowd.Step(kStep);
        for (size_t i = 0; i < slots.size(); ++i) {
            const int s = slots[i];
            const Expected e = FunnelCorners(*query, before[i].pos, before[i].target, before[i].path);
            bool same = e.count == crowd.CornerCount(s) && e.end == crowd.CornersReachEnd(s);
            for (int k = 0; same && k < e.count * 3; ++k)
                same = std::fabs(e.verts[k] - crowd.Corner(s, k / 3)[k % 3]) < 1e-3f;
            ++checked;
            differing += same ? 0 : 1;
            withTurns += e.count > 1 ? 1 : 0;
            if (FlatDistance(crowd.Position(s), crowd.Corridor(s).getTarget()) < 0.3f)
                while (!SendTo(s, spot(rng), spot(rng))) {}
        }
    }
    // Degenerate funnels (an agent sliding along a wall on the line through two corners) may keep
    // a corner a few frames longer than a fresh funnel would; they stay rare.
    EXPECT_LE(differing, checked / 500) << differing << " of " << checked << " agent frames";
    EXPECT_GT(withTurns, checked / 4) << "the walks must turn corners";
    EXPECT_GT(crowd.Stats().cornersKept, 2 * crowd.Stats().cornersFound) << "corners were hardly ever kept";
}

TEST_F(NavCrowd, TileRebuiltUnderACorridorLeavesTheAgentOnLivePolygonsAndOnItsWay) {
    struct Case {
        const char* name;
        bool underAgent;  ///< the tile the agent stands on, else one further along its corridor
    };
    for (const Case& c : {Case{"a tile ahead", false}, Case{"the tile under the agent", true}}) {
        SCOPED_TRACE(c.name);
        const int s = AddWalker(0.8f, 13, kAnticipateTurns | kAvoidAgents | kOptimizeTopology);
        ASSERT_GE(s, 0);
        ASSERT_TRUE(SendTo(s, 23.2f, 13));
        for (int i = 0; i < 60; ++i) crowd.Step(kStep);
        const dtPathCorridor& corridor = crowd.Corridor(s);
        ASSERT_GE(corridor.getPathCount(), 3);
        int tx = 0, ty = 0, agentX = 0, agentY = 0;
        TileOf(corridor.getFirstPoly(), agentX, agentY);
        for (int k = 0; k < corridor.getPathCount(); ++k) {
            TileOf(corridor.getPath()[k], tx, ty);
            if (c.underAgent || tx != agentX || ty != agentY) break;
        }
        ASSERT_TRUE(c.underAgent || tx != agentX || ty != agentY) << "the corridor must leave the agent's tile";
        const std::vector<dtPolyRef> old(corridor.getPath(), corridor.getPath() + corridor.getPathCount());
        RebuildTile(tx, ty);
        ASSERT_FALSE(std::all_of(old.begin(), old.end(), [&](dtPolyRef r) { return mesh->isValidPolyRef(r); }));

        crowd.Step(kStep);
        EXPECT_FALSE(crowd.Lost(s));
        EXPECT_EQ(crowd.Target(s), CrowdTarget::Valid);
        for (int k = 0; k < corridor.getPathCount(); ++k)
            EXPECT_TRUE(mesh->isValidPolyRef(corridor.getPath()[k])) << "polygon " << k << " of the corridor";
        bool arrived = false;
        for (int i = 0; i < 60 * 15 && !arrived; ++i) {
            crowd.Step(kStep);
            arrived = FlatDistance(crowd.Position(s), corridor.getTarget()) < 0.1f;
        }
        EXPECT_TRUE(arrived) << "stopped at " << crowd.Position(s)[0] << ", " << crowd.Position(s)[2];
        EXPECT_LT(std::fabs(crowd.Position(s)[0] - 23.2f), 0.5f);
        crowd.Remove(s);
    }
}

}  // namespace
