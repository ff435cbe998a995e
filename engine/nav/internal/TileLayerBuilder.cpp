// Tile voxelisation: rasterise the floor triangles that touch a tile (plus its border), filter
// ledges and low ceilings, erode by the agent radius and split into height layers.
#include "engine/nav/internal/TileLayerBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

namespace Engine::NavInternal {

namespace {
// Overloads let one deleter serve all three Recast types, so each early return in BuildTileLayers
// frees what it holds.
struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcHeightfieldLayerSet* p) const { rcFreeHeightfieldLayerSet(p); }
};

Vec3 Cross3(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

/// Every span of the heightfield, column by column, as (count, then min, max, area per span).
std::vector<uint32_t> VoxelsOf(const rcHeightfield& hf) {
    std::vector<uint32_t> v;
    // A column needs one word for its count and two per span, so this is an estimate that holds
    // for columns of one span; fuller ones may make the vector grow.
    v.reserve(static_cast<size_t>(hf.width * hf.height) * 4);
    for (int i = 0; i < hf.width * hf.height; ++i) {
        const size_t countAt = v.size();
        v.push_back(0);
        for (const rcSpan* s = hf.spans[i]; s; s = s->next) {
            // Bottom in the low 16 bits, top in the high 16: a span from 2 to 5 becomes 5 * 65536
            // + 2 = 327682.
            v.push_back(s->smin | (static_cast<uint32_t>(s->smax) << 16));
            v.push_back(s->area);
            // Reached by index because the push_backs above may have moved the storage. The count
            // also keeps columns apart, so different columns can't flatten to the same words.
            ++v[countAt];
        }
    }
    return v;
}

size_t HashOf(const std::vector<uint32_t>& v) {
    // FNV-1a mixing, one 32-bit word at a time. A collision costs only time, because
    // BuildTileLayers compares the voxels themselves before it reuses a tile.
    size_t h = 1469598103934665603ull;
    for (uint32_t x : v) h = (h ^ x) * 1099511628211ull;
    return h;
}

/// Copies the layers of an earlier tile, moved to tile (tx, tz).
bool CopyLayers(const TileLayerReuse::Entry& from, int tx, int tz, float tileWorld, std::vector<CompressedLayer>& out) {
    // Going from tile 2 to tile 5 with tiles 10 wide gives a shift of 30. Height needs no shift,
    // as every tile's voxels start at cfg.orig[1].
    const float dx = static_cast<float>(tx - from.tx) * tileWorld, dz = static_cast<float>(tz - from.tz) * tileWorld;
    for (size_t i = 0; i < from.layerCount; ++i) {
        // This reference points into the vector that push_back below may reallocate, so it is
        // fetched anew each round and not used after the push.
        const CompressedLayer& src = out[from.firstLayer + i];
        CompressedLayer copy{static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(src.size), DT_ALLOC_PERM)), src.size};
        // Copies appended before the failure remain in `out` and still need freeing with it.
        if (!copy.data) return false;
        std::memcpy(copy.data, src.data, static_cast<size_t>(src.size));
        // The header sits uncompressed at the front of the layer data, so a copy can be moved by
        // patching its grid position and bounds; the height data is relative to them.
        auto* header = reinterpret_cast<dtTileCacheLayerHeader*>(copy.data);
        header->tx = tx;
        header->ty = tz;
        header->bmin[0] += dx, header->bmax[0] += dx;
        header->bmin[2] += dz, header->bmax[2] += dz;
        out.push_back(copy);
    }
    return true;
}
}  // namespace

void FloorTriangles::AddBox(const Vec3 (&c)[8]) {
    Vec3 lo = c[0], hi = c[0];
    for (const Vec3& p : c) lo = Min(lo, p), hi = Max(hi, p);
    // Grown before the square test, so the total bounds cover both kinds of box.
    min = Min(min, lo);
    max = Max(max, hi);
    // Square to the axes when every corner sits on the bounds in each axis.
    const float eps = 1e-4f * std::max(1.0f, (hi - lo).Length());
    bool square = true;
    for (const Vec3& p : c)
        for (int k = 0; k < 3; ++k) square = square && (std::fabs(p[k] - lo[k]) <= eps || std::fabs(p[k] - hi[k]) <= eps);
    // Quarter turns pass as well, since their corners still sit on the bounds. Such a box gets no
    // entry in tris or areas; BuildTileLayers marks its columns walkable itself, so MarkWalkable
    // has no effect on it.
    if (square) {
        axisBoxes.push_back({lo, hi});
        return;
    }
    // Taken before the insert below, so that base + k is the index of corner k.
    const int base = static_cast<int>(verts.size() / 3);
    Vec3 mid{};
    for (const Vec3& p : c) {
        verts.insert(verts.end(), {p.x, p.y, p.z});
        mid += p * 0.125f;
    }
    // Faces as corner quads; each is wound so its normal points out of the box, whatever the
    // transform's handedness, because Recast reads walkability from the winding.
    static constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& f : kFaces) {
        int q[4] = {f[0], f[1], f[2], f[3]};
        Vec3 normal = Cross3(c[q[1]] - c[q[0]], c[q[2]] - c[q[0]]);
        Vec3 faceMid = (c[q[0]] + c[q[1]] + c[q[2]] + c[q[3]]) * 0.25f;
        // Swapping the second and fourth corners reverses the loop, turning 0, 1, 3, 2 into 0, 2,
        // 3, 1, which flips the normal and keeps the same quad.
        if (Dot(normal, faceMid - mid) < 0) std::swap(q[1], q[3]);
        // Both triangles share the diagonal from q[0] to q[2] and keep the quad's winding.
        for (const auto& t : {std::array<int, 3>{q[0], q[1], q[2]}, std::array<int, 3>{q[0], q[2], q[3]}}) {
            float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
            for (int k : t) {
                tris.push_back(base + k);
                lo[0] = std::min(lo[0], c[k].x), lo[1] = std::min(lo[1], c[k].z);
                hi[0] = std::max(hi[0], c[k].x), hi[1] = std::max(hi[1], c[k].z);
            }
            bounds.insert(bounds.end(), {lo[0], lo[1], hi[0], hi[1]});
        }
    }
}

void FloorTriangles::MarkWalkable(float maxSlopeDegrees) {
    // Starts over for all triangles, so call this after the last AddBox: BuildTileLayers reads one
    // area per triangle.
    areas.assign(static_cast<size_t>(TriangleCount()), RC_NULL_AREA);
    // Recast's own test (normal.y above the slope's cosine, counter-clockwise seen from above in
    // its convention) matches our out-facing winding: with +y up both read "cross(b-a, c-a).y > 0".
    const float minUp = std::cos(maxSlopeDegrees * 3.14159265f / 180.0f);
    for (int i = 0; i < TriangleCount(); ++i) {
        const float* a = &verts[tris[i * 3] * 3];
        const float* b = &verts[tris[i * 3 + 1] * 3];
        const float* c = &verts[tris[i * 3 + 2] * 3];
        Vec3 n = Cross3({b[0] - a[0], b[1] - a[1], b[2] - a[2]}, {c[0] - a[0], c[1] - a[1], c[2] - a[2]});
        float len = n.Length();
        // With a limit of 45 degrees minUp is about 0.707: a 30 degree slope (0.866) passes, a 60
        // degree one (0.5) does not. Triangles without area stay null and skip the division.
        if (len > 0 && n.y / len > minUp) areas[i] = RC_WALKABLE_AREA;
    }
}

bool BuildTileLayers(rcContext& ctx, dtTileCacheCompressor& compressor, const FloorTriangles& floors,
                     const TileVoxelConfig& cfg, int tx, int tz, std::vector<CompressedLayer>& out,
                     TileLayerReuse& reuse) {
    // The margin lets floor beyond the tile's edge take part in filtering and erosion, so a tile
    // seam isn't mistaken for a ledge. With tileSize 48 and radius 2 the border is 5 and the field
    // 58 cells wide.
    const int border = cfg.BorderSize();
    const int cells = cfg.tileSize + border * 2;
    const float tileWorld = cfg.TileWorldSize();
    float bmin[3] = {cfg.orig[0] + tx * tileWorld - border * cfg.cellSize, cfg.orig[1],
                     cfg.orig[2] + tz * tileWorld - border * cfg.cellSize};
    float bmax[3] = {cfg.orig[0] + (tx + 1) * tileWorld + border * cfg.cellSize, cfg.maxY,
                     cfg.orig[2] + (tz + 1) * tileWorld + border * cfg.cellSize};

    std::unique_ptr<rcHeightfield, HeightfieldDeleter> hf(rcAllocHeightfield());
    if (!hf || !rcCreateHeightfield(&ctx, *hf, cells, cells, bmin, bmax, cfg.cellSize, cfg.cellHeight)) return false;
    bool any = false;
    const float ics = 1.0f / cfg.cellSize, ich = 1.0f / cfg.cellHeight;
    for (const auto& box : floors.axisBoxes) {
        // The cells the box covers (any overlap counts, as in Recast's rasteriser), as one solid
        // walkable column each from its bottom to its top.
        const int x0 = std::max(0, static_cast<int>(std::floor((box.min.x - bmin[0]) * ics + 1e-3f)));
        // The slack of a thousandth of a cell keeps rounding noise from claiming a neighbour:
        // edges at 3.0 and 7.0 cells give floor(3.001) = 3 and ceil(6.999) - 1 = 6, so cells 3 to
        // 6.
        const int x1 = std::min(cells - 1, static_cast<int>(std::ceil((box.max.x - bmin[0]) * ics - 1e-3f)) - 1);
        const int z0 = std::max(0, static_cast<int>(std::floor((box.min.z - bmin[2]) * ics + 1e-3f)));
        const int z1 = std::min(cells - 1, static_cast<int>(std::ceil((box.max.z - bmin[2]) * ics - 1e-3f)) - 1);
        if (x0 > x1 || z0 > z1) continue;
        const int smin = std::clamp(static_cast<int>(std::floor((box.min.y - bmin[1]) * ich)), 0, RC_SPAN_MAX_HEIGHT);
        // A box without thickness still gets a span: at 1.0 above the grid's floor with cells 0.25
        // high, smin is 4 and smax is raised from 4 to 5.
        const int smax = std::clamp(static_cast<int>(std::ceil((box.max.y - bmin[1]) * ich)), smin + 1, RC_SPAN_MAX_HEIGHT);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                if (!rcAddSpan(&ctx, *hf, x, z, static_cast<unsigned short>(smin), static_cast<unsigned short>(smax),
                               RC_WALKABLE_AREA, cfg.walkableClimb))
                    return false;
        any = true;
    }
    for (int i = 0; i < floors.TriangleCount(); ++i) {
        const float* b = &floors.bounds[i * 4];
        // Bounds are stored as min x, min z, max x, max z, so b[1] and b[3] are tested against
        // index 2 of the tile's corners.
        if (b[0] > bmax[0] || b[2] < bmin[0] || b[1] > bmax[2] || b[3] < bmin[2]) continue;
        const int* t = &floors.tris[i * 3];
        // Triangles with a null area are rasterised too, so steep faces and undersides still fill
        // space and can block the floor below them.
        if (!rcRasterizeTriangle(&ctx, &floors.verts[t[0] * 3], &floors.verts[t[1] * 3], &floors.verts[t[2] * 3],
                                 floors.areas[i], *hf, cfg.walkableClimb))
            return false;
        any = true;
    }
    if (!any) return true;  // no floor over this tile

    // Taken before the filters, which change span areas in place. The later steps depend only on
    // these voxels and cfg, so equal voxels give equal layers apart from the tile's position.
    std::vector<uint32_t> voxels = VoxelsOf(*hf);
    const size_t hash = HashOf(voxels);
    for (const auto& e : reuse.entries)
        if (e.hash == hash && e.voxels == voxels) return CopyLayers(e, tx, tz, tileWorld, out);
    // Entries refer to layers by index, so one `reuse` belongs to one `out` and one cfg, and `out`
    // may only be appended to while it is in use.
    const size_t firstLayer = out.size();
    // Runs first because it can turn spans walkable again; the ledge and headroom filters must
    // then be able to reject them.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

    std::unique_ptr<rcCompactHeightfield, HeightfieldDeleter> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf)) return false;
    // The compact field holds all that the later steps read, so the spans are freed early to lower
    // peak memory.
    hf.reset();
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return false;

    std::unique_ptr<rcHeightfieldLayerSet, HeightfieldDeleter> lset(rcAllocHeightfieldLayerSet());
    // Passing the border makes Recast cut the margin off again, so the layers cover just the tile.
    if (!lset || !rcBuildHeightfieldLayers(&ctx, *chf, border, cfg.walkableHeight, *lset)) return false;

    for (int i = 0; i < lset->nlayers && i < 255; ++i) {
        const rcHeightfieldLayer& layer = lset->layers[i];
        dtTileCacheLayerHeader header{};
        header.magic = DT_TILECACHE_MAGIC;
        header.version = DT_TILECACHE_VERSION;
        header.tx = tx;
        // The tile cache's second grid axis is called y but runs along world z.
        header.ty = tz;
        header.tlayer = i;
        std::copy(layer.bmin, layer.bmin + 3, header.bmin);
        std::copy(layer.bmax, layer.bmax + 3, header.bmax);
        // The header keeps cell sizes and ranges in single bytes, so tileSize must not exceed 255.
        header.width = static_cast<unsigned char>(layer.width);
        header.height = static_cast<unsigned char>(layer.height);
        header.minx = static_cast<unsigned char>(layer.minx);
        header.maxx = static_cast<unsigned char>(layer.maxx);
        header.miny = static_cast<unsigned char>(layer.miny);
        header.maxy = static_cast<unsigned char>(layer.maxy);
        header.hmin = static_cast<unsigned short>(layer.hmin);
        header.hmax = static_cast<unsigned short>(layer.hmax);
        CompressedLayer compressed;
        if (dtStatusFailed(dtBuildTileCacheLayer(&compressor, &header, layer.heights, layer.areas, layer.cons,
                                                 &compressed.data, &compressed.size)))
            return false;
        out.push_back(compressed);
    }
    // Recorded only once all layers are built, so an entry never names a partial range. Tiles made
    // by CopyLayers return earlier and add no entry, as the one they matched already serves.
    reuse.entries.push_back({hash, std::move(voxels), tx, tz, firstLayer, out.size() - firstLayer});
    return true;
}

}  // namespace Engine::NavInternal
