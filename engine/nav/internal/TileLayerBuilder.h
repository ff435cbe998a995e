// Recast side of the mesh build: floor boxes become world triangles, and each tile of the grid
// is voxelised into the compressed height layers the Detour tile cache keeps and rebuilds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <DetourTileCacheBuilder.h>
#include <Recast.h>

#include "engine/math/Vec.h"

namespace Engine::NavInternal {

/// The world geometry of every floor box: boxes that lie square to the world axes are kept as
/// boxes (voxelised as solid columns, much faster than rasterising their big triangles); the
/// others become triangles with walkable marks and horizontal bounds.
struct FloorTriangles {
    struct AxisBox {
        Vec3 min, max;
    };
    std::vector<AxisBox> axisBoxes;
    std::vector<float> verts;           ///< x, y, z per vertex
    std::vector<int> tris;              ///< three vertex indices per triangle
    std::vector<unsigned char> areas;   ///< RC_WALKABLE_AREA or RC_NULL_AREA per triangle
    std::vector<float> bounds;          ///< min x, min z, max x, max z per triangle
    Vec3 min{1e30f, 1e30f, 1e30f}, max{-1e30f, -1e30f, -1e30f};

    /// Adds a box given by its 8 world corners (corner i has bits x, y, z).
    void AddBox(const Vec3 (&corners)[8]);
    /// Marks triangles walkable when they face up no steeper than `maxSlopeDegrees`.
    void MarkWalkable(float maxSlopeDegrees);
    int TriangleCount() const { return static_cast<int>(tris.size() / 3); }
};

/// Voxel settings shared by every tile (from NavSettings, in cells).
struct TileVoxelConfig {
    float orig[3];        ///< minimum corner of the tile grid
    float cellSize, cellHeight;
    int tileSize;         ///< cells per tile edge
    int walkableHeight, walkableClimb, walkableRadius;  ///< in cells
    float maxSlope;       ///< degrees
    float maxY;           ///< top of the voxel column
    int BorderSize() const { return walkableRadius + 3; }  ///< erosion reach plus the cells layer portals need
    float TileWorldSize() const { return static_cast<float>(tileSize) * cellSize; }
};

/// One compressed cache layer, allocated with dtAlloc (the tile cache frees it).
struct CompressedLayer {
    unsigned char* data = nullptr;
    int size = 0;
};

/// Tiles voxelised so far in one build, by their voxels: a tile whose voxels match an earlier
/// one's (the inside of a flat floor) gets copies of that tile's layers instead of a new build.
struct TileLayerReuse {
    struct Entry {
        size_t hash;
        std::vector<uint32_t> voxels;
        int tx, tz;
        size_t firstLayer, layerCount;  ///< range of `out` the tile produced
    };
    std::vector<Entry> entries;
};

/// Builds the compressed layers of tile (tx, tz), appending them to `out`; returns false when
/// Recast runs out of memory.
bool BuildTileLayers(rcContext& ctx, dtTileCacheCompressor& compressor, const FloorTriangles& floors,
                     const TileVoxelConfig& cfg, int tx, int tz, std::vector<CompressedLayer>& out,
                     TileLayerReuse& reuse);

}  // namespace Engine::NavInternal
