// The path search's own parts against Detour on a hand-made mesh: corridors (PolyGraph), corners
// (StraightPath) and nearest polygons (PolyLocator) must be Detour's to the last bit, on a mesh
// of tiles with unequal polygon grids (portals clamped at tile borders), holes, a slope and a
// raised layer.
#include <gtest/gtest.h>

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "engine/nav/internal/PolyGraph.h"
#include "engine/nav/internal/PolyLocator.h"
#include "engine/nav/internal/StraightPath.h"

namespace {

using namespace Engine::NavInternal;

constexpr int kTiles = 4;                // tiles per side
constexpr float kTileSize = 6;           // metres
constexpr int kCellsPerTile = 24;        // cell 0.25 m
constexpr float kCell = kTileSize / kCellsPerTile;
constexpr float kCellHeight = 0.01f;
constexpr float kFloorMinY = -1;
constexpr unsigned short kNoNeighbour = 0xffff;
constexpr int kNvp = 6;

/// The walkable floor: flat on the western half (where equal distances tie), then a gentle
/// slope, the same on both sides of every tile border.
float FloorHeight(float x, float z) { return x <= 12 ? 0.0f : 0.05f * (x - 12) + 0.02f * z; }

/// Polygons per side of tile (tx, ty): neighbours differ, so border edges only partly overlap.
int GridOf(int tx, int ty) {
    static const int grids[] = {2, 3, 4, 6};
    return grids[(tx * 3 + ty * 5) % 4];
}

/// A square missing from the floor (about one in seven, never all of a tile).
bool IsHole(int tx, int ty, int i, int j) { return (tx * 7 + ty * 13 + i * 5 + j * 11) % 7 == 3; }

/// Builds one tile: a grid of quads on the floor, or (layer 1) a raised deck of three squares.
unsigned char* BuildTile(int tx, int ty, int layer, int& size) {
    const int n = layer == 0 ? GridOf(tx, ty) : 2, step = kCellsPerTile / n;
    const float deck = layer == 0 ? 0.0f : 2.5f;
    std::vector<unsigned short> verts, polys;
    std::vector<int> index((n + 1) * (n + 1), -1);
    auto vert = [&](int i, int j) {
        int& slot = index[j * (n + 1) + i];
        if (slot < 0) {
            const float x = tx * kTileSize + i * step * kCell, z = ty * kTileSize + j * step * kCell;
            const float y = FloorHeight(x, z) + deck;
            slot = static_cast<int>(verts.size() / 3);
            verts.insert(verts.end(), {static_cast<unsigned short>(i * step),
                                       static_cast<unsigned short>(std::lround((y - kFloorMinY) / kCellHeight)),
                                       static_cast<unsigned short>(j * step)});
        }
        return static_cast<unsigned short>(slot);
    };
    auto solid = [&](int i, int j) {
        if (i < 0 || j < 0 || i >= n || j >= n) return false;
        return layer == 0 ? !IsHole(tx, ty, i, j) : !(i == 1 && j == 1);
    };
    std::vector<int> polyOf(n * n, -1);
    int count = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            if (solid(i, j)) polyOf[j * n + i] = count++;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            if (!solid(i, j)) continue;
            // Corners in Recast's order (clockwise seen from above), each followed by the edge to
            // the next corner: its neighbour inside the tile, a tile side (0x8000 | side), or none.
            const int ci[4] = {i, i, i + 1, i + 1}, cj[4] = {j, j + 1, j + 1, j};
            const int ni[4] = {i - 1, i, i + 1, i}, nj[4] = {j, j + 1, j, j - 1};
            const unsigned short sides[4] = {0x8000 | 0, 0x8000 | 1, 0x8000 | 2, 0x8000 | 3};
            unsigned short p[kNvp * 2];
            std::fill(p, p + kNvp * 2, kNoNeighbour);
            for (int e = 0; e < 4; ++e) {
                p[e] = vert(ci[e], cj[e]);
                const bool inside = ni[e] >= 0 && nj[e] >= 0 && ni[e] < n && nj[e] < n;
                p[kNvp + e] = inside ? (solid(ni[e], nj[e]) ? static_cast<unsigned short>(polyOf[nj[e] * n + ni[e]])
                                                            : kNoNeighbour)
                                     : (layer == 0 ? sides[e] : kNoNeighbour);
            }
            polys.insert(polys.end(), p, p + kNvp * 2);
        }
    std::vector<unsigned short> flags(count, 1);
    std::vector<unsigned char> areas(count, 0);
    dtNavMeshCreateParams params{};
    params.verts = verts.data();
    params.vertCount = static_cast<int>(verts.size() / 3);
    params.polys = polys.data();
    params.polyFlags = flags.data();
    params.polyAreas = areas.data();
    params.polyCount = count;
    params.nvp = kNvp;
    params.tileX = tx;
    params.tileY = ty;
    params.tileLayer = layer;
    params.bmin[0] = tx * kTileSize;
    params.bmin[1] = kFloorMinY;
    params.bmin[2] = ty * kTileSize;
    params.bmax[0] = (tx + 1) * kTileSize;
    params.bmax[1] = 5;
    params.bmax[2] = (ty + 1) * kTileSize;
    params.walkableHeight = 2;
    params.walkableRadius = 0.4f;
    params.walkableClimb = 0.4f;
    params.cs = kCell;
    params.ch = kCellHeight;
    params.buildBvTree = false;  // as the tile cache builds them
    unsigned char* data = nullptr;
    if (!dtCreateNavMeshData(&params, &data, &size)) return nullptr;
    return data;
}

class NavPathSearch : public ::testing::Test {
protected:
    void SetUp() override {
        dtNavMeshParams params{};
        params.tileWidth = params.tileHeight = kTileSize;
        params.orig[1] = kFloorMinY;
        params.maxTiles = 32;
        params.maxPolys = 64;
        ASSERT_FALSE(dtStatusFailed(mesh->init(&params)));
        for (int ty = 0; ty < kTiles; ++ty)
            for (int tx = 0; tx < kTiles; ++tx) AddTile(tx, ty, 0);
        AddTile(1, 1, 1);
        ASSERT_FALSE(dtStatusFailed(query->init(mesh, 4096)));
        filter.setIncludeFlags(1);
        filter.setExcludeFlags(0);
        graph.Build(*mesh, filter);
        locator.Build(*mesh, filter);
        ASSERT_TRUE(locator.Usable());
    }
    void TearDown() override {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
    void AddTile(int tx, int ty, int layer) {
        int size = 0;
        unsigned char* data = BuildTile(tx, ty, layer, size);
        ASSERT_NE(data, nullptr);
        ASSERT_FALSE(dtStatusFailed(mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr)));
    }
    /// A point over the field, from a little below the floor to above the raised deck.
    float RandomPoint(float* p, float up = 0.3f) {
        p[0] = coord(rng);
        p[2] = coord(rng);
        p[1] = FloorHeight(p[0], p[2]) + std::uniform_real_distribution<float>(-0.3f, up)(rng);
        return p[1];
    }

    dtNavMesh* mesh = dtAllocNavMesh();
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    dtQueryFilter filter;
    PolyGraph graph;
    PolyLocator locator;
    std::mt19937 rng{20240611};
    std::uniform_real_distribution<float> coord{-1.0f, kTiles * kTileSize + 1.0f};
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
