// The path search's own parts against Detour on a hand-made mesh: corridors (PolyGraph), corners
// (StraightPath) and nearest polygons (PolyLocator) must be Detour's to the last bit, on a mesh
// of tiles with unequal polygon grids (portals clamped at tile borders), holes, a slope and a
// raised layer. The path queries' portal searches (PortalSearch) must agree with each other and
// with the graph's islands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/nav/internal/PolyGraph.h"
#include "engine/nav/internal/PolyLocator.h"
#include "engine/nav/internal/PortalSearch.h"
#include "engine/nav/internal/StraightPath.h"
#include "tests/nav/HandMadeMesh.h"

namespace {

using namespace Engine::NavInternal;
using namespace Engine::NavTests;

class NavPathSearch : public HandMadeMeshTest {
protected:
    void SetUp() override {
        HandMadeMeshTest::SetUp();
        locator.Build(*mesh, filter);
        ASSERT_TRUE(locator.Usable());
    }

    PolyLocator locator;
};

TEST_F(NavPathSearch, CorridorsAndCornersAreDetours) {
    const float extents[3] = {0.8f, 2, 0.8f};
    int paths = 0, partial = 0, turning = 0, truncated = 0;
    std::vector<dtPolyRef> ours, theirs(1024);
    std::vector<float> portals;
    for (int trial = 0; trial < 4000; ++trial) {
        float from[3], to[3], start[3], goal[3];
        RandomPoint(from);
        RandomPoint(to, trial % 3 == 0 ? 3.0f : 0.3f);  // now and then onto the unreachable deck
        if (trial % 3 == 1)  // moved onto a lattice of the flat half, where paths of equal cost meet
            for (float* p : {from, to}) p[0] = std::round(p[0] / 3) * 0.75f, p[2] = std::round(p[2] / 1.5f) * 1.5f;
        dtPolyRef startRef = 0, endRef = 0;
        query->findNearestPoly(from, extents, &filter, &startRef, start);
        query->findNearestPoly(to, extents, &filter, &endRef, goal);
        if (!startRef || !endRef) continue;
        // Short buffers keep the corridor's first polygons, as Detour's do.
        const int maxPath = trial % 10 == 0 ? 3 : 1024;
        int count = 0;
        const dtStatus status = query->findPath(startRef, endRef, start, goal, &filter, theirs.data(), &count, maxPath);
        const PolySearchResult found = graph.FindCorridor(startRef, start, endRef, goal, ours, maxPath, &portals);
        ASSERT_TRUE(found.found);
        ASSERT_EQ(ours, std::vector<dtPolyRef>(theirs.begin(), theirs.begin() + count)) << "trial " << trial;
        ASSERT_EQ(found.partial, dtStatusDetail(status, DT_PARTIAL_RESULT) && ours.back() != endRef) << "trial " << trial;
        ASSERT_EQ(portals.size(), (ours.size() - 1) * 6);
        ++paths;
        partial += found.partial ? 1 : 0;
        truncated += maxPath == 3 && count == 3 ? 1 : 0;

        // Corners, from the clamped ends as FindPath hands them over.
        float end[3];
        std::memcpy(end, goal, sizeof end);
        if (ours.back() != endRef) query->closestPointOnPoly(ours.back(), goal, end, nullptr);
        float expected[256 * 3], got[256 * 3], first[3], last[3];
        int expectedCount = 0;
        query->findStraightPath(start, end, ours.data(), static_cast<int>(ours.size()), expected, nullptr, nullptr,
                                &expectedCount, 256, 0);
        query->closestPointOnPolyBoundary(ours.front(), start, first);
        query->closestPointOnPolyBoundary(ours.back(), end, last);
        for (int maxCorners : {256, 2}) {
            const int gotCount = StraightPath(first, last, portals.data(), static_cast<int>(ours.size()) - 1, got, maxCorners);
            int want = expectedCount;
            if (maxCorners != 256)
                query->findStraightPath(start, end, ours.data(), static_cast<int>(ours.size()), expected, nullptr,
                                        nullptr, &want, maxCorners, 0);
            ASSERT_EQ(gotCount, want) << "trial " << trial << ", at most " << maxCorners;
            ASSERT_TRUE(std::equal(got, got + gotCount * 3, expected)) << "trial " << trial;
        }
        turning += expectedCount > 2 ? 1 : 0;
    }
    // The draw must have reached every kind of path.
    EXPECT_GT(paths, 2000);
    EXPECT_GT(partial, 25);
    EXPECT_GT(turning, 500);
    EXPECT_GT(truncated, 50);
}

TEST_F(NavPathSearch, StraightCorridorHasOnlyItsEnds) {
    // Across the first tile's two lower squares nothing is in the way: the funnel must not bend.
    const float extents[3] = {0.5f, 1, 0.5f};
    float from[3] = {0.3f, FloorHeight(0.3f, 1.5f), 1.5f}, to[3] = {5.7f, FloorHeight(5.7f, 1.5f), 1.5f};
    float start[3], goal[3];
    dtPolyRef startRef = 0, endRef = 0;
    query->findNearestPoly(from, extents, &filter, &startRef, start);
    query->findNearestPoly(to, extents, &filter, &endRef, goal);
    ASSERT_TRUE(startRef && endRef);
    std::vector<dtPolyRef> corridor;
    std::vector<float> portals;
    ASSERT_TRUE(graph.FindCorridor(startRef, start, endRef, goal, corridor, 1024, &portals).found);
    ASSERT_GE(corridor.size(), 2u);
    float corners[16 * 3];
    EXPECT_EQ(StraightPath(start, goal, portals.data(), static_cast<int>(corridor.size()) - 1, corners, 16), 2);
}

TEST_F(NavPathSearch, NearestPolygonsAreDetours) {
    struct Case {
        const char* what;
        float extents[3];
        float up;  ///< highest start above the floor (the deck is 2.5 m up)
    };
    const Case cases[] = {
        {"path snap", {0.8f, 2, 0.8f}, 0.3f},
        {"tiny box", {0.1f, 0.1f, 0.1f}, 0.3f},
        {"destination search", {10, 10, 10}, 0.3f},
        {"between floor and deck", {0.8f, 2, 0.8f}, 3.0f},
    };
    for (const Case& c : cases) {
        int found = 0, missed = 0;
        for (int trial = 0; trial < 3000; ++trial) {
            float p[3];
            RandomPoint(p, c.up);
            if (trial % 5 == 0) {
                // Right on a corner or an edge of the polygon grid, where neighbours tie.
                p[0] = std::round(p[0] / 0.5f) * 0.5f;
                if (trial % 10 == 0) p[2] = std::round(p[2] / 0.5f) * 0.5f;
            }
            dtPolyRef theirs = 0, ours = 0;
            float expected[3] = {}, got[3] = {};
            query->findNearestPoly(p, c.extents, &filter, &theirs, expected);
            ours = locator.Nearest(*query, p, c.extents, got);
            ASSERT_EQ(ours, theirs) << c.what << ", trial " << trial;
            if (theirs) {
                ASSERT_TRUE(std::equal(got, got + 3, expected)) << c.what << ", trial " << trial;
            }
            (theirs ? found : missed)++;
        }
        EXPECT_GT(found, 1000) << c.what;
        if (c.extents[0] < 1) {
            EXPECT_GT(missed, 20) << c.what;
        }
    }
}

/// A corridor's cost worked out from its portals alone: straight steps from the start through
/// each portal's midpoint to the goal (to the last midpoint when partial), in the searches' own
/// float arithmetic (the mesh's area cost is 1).
float CorridorCost(const float* start, const std::vector<float>& portals, const float* goal, bool partial) {
    auto dist = [](const float* a, const float* b) {
        const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    };
    float cost = 0, at[3] = {start[0], start[1], start[2]};
    for (size_t i = 0; i < portals.size(); i += 6) {
        float mid[3];
        for (int k = 0; k < 3; ++k) mid[k] = (portals[i + k] + portals[i + 3 + k]) * 0.5f;
        cost += dist(at, mid);
        std::copy_n(mid, 3, at);
    }
    return partial ? cost : cost + dist(at, goal);
}

TEST_F(NavPathSearch, OneSearchForManyGoalsGivesEachTheCorridorOfItsOwnSearch) {
    // The shared expansion and the one-goal A* rank corridors by a cost that belongs to the
    // corridor, so they give the same cost to the last bit, the same partial flag and the same
    // corridor, unless two corridors cost exactly the same: then either may be given. On this
    // mesh's flat lattice such ties are common; each one is checked to be a true tie.
    PortalSearch search;
    search.Reset(graph);
    const float extents[3] = {0.8f, 2, 0.8f};
    int goalsSeen = 0, partial = 0, ties = 0, truncated = 0;
    std::vector<dtPolyRef> single, shared;
    std::vector<float> singlePortals, sharedPortals;
    for (int trial = 0; trial < 150; ++trial) {
        float from[3], start[3];
        RandomPoint(from);
        dtPolyRef startRef = 0;
        query->findNearestPoly(from, extents, &filter, &startRef, start);
        if (!startRef) continue;
        std::vector<SearchGoal> goals;
        for (int i = 0; i < 40; ++i) {
            float to[3];
            RandomPoint(to, i % 4 == 0 ? 3.0f : 0.3f);  // now and then onto the unreachable deck
            SearchGoal goal;
            query->findNearestPoly(to, extents, &filter, &goal.ref, goal.pos);
            if (goal.ref) goals.push_back(goal);
        }
        goals.push_back(goals.front());  // the same goal twice
        SearchGoal own;  // a goal on the start's own polygon
        own.ref = startRef;
        std::copy_n(start, 3, own.pos);
        goals.push_back(own);
        // Short buffers keep the corridor's first polygons in both.
        auto maxPathOf = [](size_t i) -> size_t { return i % 10 == 3 ? 3 : 1024; };
        search.SearchGoals(startRef, start, goals.data(), goals.size());
        std::vector<PolySearchResult> manyResults;
        std::vector<std::vector<dtPolyRef>> manyPaths;
        std::vector<std::vector<float>> manyPortals;
        for (size_t i = 0; i < goals.size(); ++i) {  // read before the next search reuses the nodes
            manyResults.push_back(search.GoalCorridor(i, shared, maxPathOf(i), &sharedPortals));
            manyPaths.push_back(shared);
            manyPortals.push_back(sharedPortals);
        }
        for (size_t i = 0; i < goals.size(); ++i) {
            const size_t maxPath = maxPathOf(i);
            const PolySearchResult many = manyResults[i];
            shared = manyPaths[i];
            sharedPortals = manyPortals[i];
            const PolySearchResult one =
                search.FindCorridor(startRef, start, goals[i].ref, goals[i].pos, single, maxPath, &singlePortals);
            SCOPED_TRACE(::testing::Message() << "trial " << trial << ", goal " << i);
            ASSERT_TRUE(many.found && one.found);
            ASSERT_EQ(many.partial, one.partial);
            ASSERT_EQ(one.partial, graph.IslandOf(startRef) != graph.IslandOf(goals[i].ref));
            ASSERT_EQ(std::memcmp(&many.cost, &one.cost, sizeof(float)), 0) << many.cost << " vs " << one.cost;
            ASSERT_EQ(shared.size(), sharedPortals.size() / 6 + 1);
            ASSERT_EQ(shared.front(), startRef);
            if (single.size() < maxPath) {  // whole corridors: their cost can be worked out again
                ASSERT_EQ(CorridorCost(start, singlePortals, goals[i].pos, one.partial), one.cost);
                ASSERT_EQ(CorridorCost(start, sharedPortals, goals[i].pos, one.partial), one.cost);
            }
            if (shared != single) {
                ++ties;
            } else {
                ASSERT_EQ(sharedPortals, singlePortals);
            }
            if (!one.partial && shared.size() == single.size() && single.size() < maxPath) {
                EXPECT_EQ(single.back(), goals[i].ref);
            }
            ++goalsSeen;
            partial += one.partial ? 1 : 0;
            truncated += maxPath == 3 && single.size() == 3 ? 1 : 0;
        }
        // Searched again after other searches, a goal comes out the same.
        search.SearchGoals(startRef, start, goals.data(), goals.size());
        const PolySearchResult again = search.GoalCorridor(0, shared, maxPathOf(0));
        EXPECT_EQ(std::memcmp(&again.cost, &manyResults[0].cost, sizeof(float)), 0);
        EXPECT_EQ(shared, manyPaths[0]);
    }
    EXPECT_GT(goalsSeen, 4000);
    EXPECT_GT(partial, 40);
    EXPECT_GT(truncated, 100);
    EXPECT_GT(ties, 100);
}

TEST_F(NavPathSearch, IslandsAreTheLinkedGroupsOfPolygons) {
    // The floor's polygons are one island (holes never cut a tile apart), the deck is another:
    // its squares are linked to each other but to nothing of the floor.
    const float extents[3] = {0.2f, 0.2f, 0.2f};
    auto islandAt = [&](float x, float z, float up) {
        const float p[3] = {x, FloorHeight(x, z) + up, z};
        float nearest[3];
        dtPolyRef ref = 0;
        query->findNearestPoly(p, extents, &filter, &ref, nearest);
        EXPECT_NE(ref, 0u) << x << ", " << z;
        return graph.IslandOf(ref);
    };
    const uint32_t floor = islandAt(0.75f, 0.75f, 0), deck = islandAt(6.75f, 6.75f, 2.5f);
    EXPECT_NE(floor, deck);
    EXPECT_EQ(islandAt(23.25f, 23.25f, 0), floor);
    EXPECT_EQ(islandAt(11.25f, 6.75f, 2.5f), deck);
    EXPECT_EQ(graph.IslandOf(0), PolyGraph::kNoIsland);
}

}  // namespace
