// The path search's own parts against Detour on a hand-made mesh: corridors (PolyGraph), corners
// (StraightPath) and nearest polygons (PolyLocator) must be Detour's to the last bit, on a mesh
// of tiles with unequal polygon grids (portals clamped at tile borders), holes, a slope and a
// raised layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/nav/internal/PolyGraph.h"
#include "engine/nav/internal/PolyLocator.h"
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

}  // namespace
