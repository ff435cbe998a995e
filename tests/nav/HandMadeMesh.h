// A hand-made Detour mesh for the tests of the navigation's own parts: 4 × 4 tiles of 6 m with
// unequal polygon grids per tile (portals clamped at tile borders), holes, a slope on the eastern
// half and a raised deck over one tile, plus its query, filter and search graph.
#pragma once

#include <gtest/gtest.h>

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engine/nav/internal/PolyGraph.h"

namespace Engine::NavTests {

inline constexpr int kTiles = 4;                // tiles per side
inline constexpr float kTileSize = 6;           // metres
inline constexpr int kCellsPerTile = 24;        // cell 0.25 m
inline constexpr float kCell = kTileSize / kCellsPerTile;
inline constexpr float kCellHeight = 0.01f;
inline constexpr float kFloorMinY = -1;
inline constexpr unsigned short kNoNeighbour = 0xffff;
inline constexpr int kNvp = 6;

/// The walkable floor: flat on the western half (where equal distances tie), then a gentle
/// slope, the same on both sides of every tile border.
inline float FloorHeight(float x, float z) { return x <= 12 ? 0.0f : 0.05f * (x - 12) + 0.02f * z; }

/// Polygons per side of tile (tx, ty): neighbours differ, so border edges only partly overlap.
inline int GridOf(int tx, int ty) {
    static const int grids[] = {2, 3, 4, 6};
    return grids[(tx * 3 + ty * 5) % 4];
}

/// A square missing from the floor (about one in seven, never all of a tile).
inline bool IsHole(int tx, int ty, int i, int j) { return (tx * 7 + ty * 13 + i * 5 + j * 11) % 7 == 3; }

/// Builds one tile: a grid of quads on the floor, or (layer 1) a raised deck of three squares.
inline unsigned char* BuildTile(int tx, int ty, int layer, int& size) {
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

/// The mesh of BuildTile's tiles, its query and filter, and the graph copied from it.
class HandMadeMeshTest : public ::testing::Test {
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
    Engine::NavInternal::PolyGraph graph;
    std::mt19937 rng{20240611};
    std::uniform_real_distribution<float> coord{-1.0f, kTiles * kTileSize + 1.0f};
};

}  // namespace Engine::NavTests
