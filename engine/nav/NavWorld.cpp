// NavWorld: service hooks, floor collection and mesh build, obstacle carving through the tile
// cache, and the path / nearest-point queries. The crowd lives in NavWorldAgents.cpp.
#include "engine/nav/NavWorld.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <DetourCommon.h>

#include "engine/core/Error.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavObstacle.h"
#include "engine/nav/NavSurface.h"
#include "engine/nav/internal/NavWorldImpl.h"
#include "engine/nav/internal/StraightPath.h"
#include "engine/nav/internal/TileLayerBuilder.h"

namespace Engine {

using namespace NavInternal;

// The switch has no default label, so a compiler can warn when a new status is left out here.
const char* ToString(NavPathStatus status) {
    switch (status) {
        case NavPathStatus::Complete: return "Complete";
        case NavPathStatus::Partial: return "Partial";
        case NavPathStatus::Invalid: return "Invalid";
    }
    // Reached for a value outside the named ones, such as a bad cast.
    return "?";
}

namespace {
std::string VecText(Vec3 v) { return Format("({0}, {1}, {2})", v.x, v.y, v.z); }

// Gives the smallest power of two not below v: 5 gives 8, 8 stays 8, and 1 or less gives 1. v must
// not exceed 2^30, or the shift overflows.
int NextPow2(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

// Gives the bits needed to number pow2 things: 8 gives 3 and 1 gives 0.
int Log2(int pow2) {
    int bits = 0;
    while ((1 << bits) < pow2) ++bits;
    return bits;
}

/// The 8 world corners of a local box (corner i has bits x, y, z).
void BoxCorners(const Transform& t, Vec3 center, Vec3 size, Vec3 (&out)[8]) {
    // Corner 5 (binary 101), for example, lies at +x, -y, +z. The signature and the floor
    // triangles both take their corners from here, so they see the same box.
    for (int i = 0; i < 8; ++i) {
        Vec3 local{center.x + size.x * ((i & 1) ? 0.5f : -0.5f), center.y + size.y * ((i & 2) ? 0.5f : -0.5f),
                   center.z + size.z * ((i & 4) ? 0.5f : -0.5f)};
        // Corners are transformed one by one, so a tilted floor keeps its true shape instead of
        // becoming an axis-aligned bound.
        out[i] = t.TransformPoint(local);
    }
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

// ---------------------------------------------------------------- service

NavWorld::NavWorld(App& app) : impl_(std::make_unique<Impl>(app)) {
    // Detour's filter passes a polygon that has at least one of the include flags and none of the
    // exclude flags.
    impl_->filter.setIncludeFlags(kWalkFlag);
    impl_->filter.setExcludeFlags(0);
    // Both hooks capture this, so the world must live as long as the app runs these phases.
    app.AddPhaseHook(Phase::BeforeStart, [this] {
        // A broken floor is built (and so reported) once per change; obstacles and agents still
        // get their turn before the phase reports it (the runner stops on a data error).
        std::exception_ptr failed;
        try {
            RebuildIfChanged();
        } catch (const std::exception&) {
            // Impl::Rebuild clears the change flags and stores the signature before it builds,
            // which is why the same failure does not come back next frame. Its message stays in
            // buildError for RequireMesh to throw.
            failed = std::current_exception();
        }
        UpdateObstacles();
        impl_->PlacePendingAgents();
        if (failed) std::rethrow_exception(failed);
    });
    app.AddPhaseHook(Phase::Navigation, [this] {
        // Obstacles that moved since BeforeStart are carved before the agents step, so the agents
        // move on a mesh that matches them.
        UpdateObstacles();
        StepAgents(impl_->app.Clock().delta);
    });
}

NavWorld::~NavWorld() {
    // Agents point back at the world. Clearing the pointer and the index keeps an agent that
    // outlives the world from using a dead one.
    for (NavAgent* a : impl_->agents) a->world_ = nullptr, a->crowdIndex_ = -1;
    impl_->TearDown();
}

// Validation comes before the copy, so a refused set leaves the old settings in place. The new
// ones take effect at the next BeforeStart phase or the next query that needs the mesh, whichever
// comes first.
void NavWorld::Configure(const NavSettings& settings) {
    settings.Validate();
    impl_->settings = settings;
    impl_->settingsChanged = true;
}

const NavSettings& NavWorld::Settings() const { return impl_->settings; }

// Rises with each rebuild and also whenever obstacle changes reach the mesh, while meshVersion
// rises with rebuilds alone.
uint32_t NavWorld::SurfaceVersion() const { return impl_->surfaceVersion; }

NavStats NavWorld::Stats() const {
    NavStats s;
    s.meshVersion = impl_->meshVersion;
    s.surfaceVersion = impl_->surfaceVersion;
    if (const dtNavMesh* mesh = impl_->mesh.get()) {
        for (int i = 0; i < mesh->getMaxTiles(); ++i) {
            const dtMeshTile* tile = mesh->getTile(i);
            // Unused slots have no header, and a tile without polygons adds no surface; neither is
            // counted.
            if (!tile || !tile->header || tile->header->polyCount == 0) continue;
            ++s.tiles;
            s.polygons += tile->header->polyCount;
        }
    }
    s.obstacles = static_cast<int>(impl_->obstacles.size());
    for (const auto& e : impl_->obstacles) s.obstacleBoxes += static_cast<int>(e.boxes.size());
    // Counts the agents that have a place in the crowd; registered agents still waiting for
    // surface have index -1.
    for (const NavAgent* a : impl_->agents) s.agents += a->crowdIndex_ >= 0 ? 1 : 0;
    return s;
}

// ---------------------------------------------------------------- registration

void NavWorld::RegisterSurface(NavSurface& surface) {
    // The list keeps a plain pointer and does not look for duplicates. The surface must unregister
    // before it dies, as NavSurface::OnDestroy does.
    impl_->surfaces.push_back(&surface);
    impl_->surfacesChanged = true;
}

// Erases each entry for this surface and does nothing when there is none; the rebuild is asked for
// either way.
void NavWorld::UnregisterSurface(NavSurface& surface) {
    std::erase(impl_->surfaces, &surface);
    impl_->surfacesChanged = true;
}

// The flag forces a rebuild even when the corners match the built ones, and repeated calls before
// that rebuild cost nothing more.
void NavWorld::MarkSurfacesChanged() { impl_->surfacesChanged = true; }

// Nothing is carved yet: the entry starts without boxes, and the next UpdateObstacles or BuildMesh
// syncs it.
void NavWorld::RegisterObstacle(NavObstacle& obstacle) {
    ObstacleEntry entry;
    entry.obstacle = &obstacle;
    impl_->obstacles.push_back(entry);
}

void NavWorld::UnregisterObstacle(NavObstacle& obstacle) {
    auto& list = impl_->obstacles;
    auto it = std::find_if(list.begin(), list.end(), [&](const ObstacleEntry& e) { return e.obstacle == &obstacle; });
    if (it == list.end()) return;
    // The boxes must leave the cache while the entry still holds their references. Erasing first
    // would keep the hole in the mesh with nothing left to remove it by. The mesh itself follows
    // at the next Drain.
    impl_->RemoveBoxes(*it);
    list.erase(it);
}

// ---------------------------------------------------------------- mesh

std::string NavWorld::Impl::SceneName() const {
    const std::string& name = app.ActiveScene().Name();
    return name.empty() ? std::string("(unnamed)") : name;
}

std::string NavWorld::Impl::NoFloorMessage() const {
    return Format("Navigation of scene '{0}' has no floor: no enabled NavSurface exists; add a NavSurface to the "
                  "level's floor object",
                  SceneName());
}

// Holds 24 floats (8 world corners) for each enabled surface. Comparing it with the built one
// notices a floor that was moved, turned, scaled or resized without any call to the world. An
// empty result means no enabled floor, which Rebuild relies on.
std::vector<float> NavWorld::Impl::SurfaceSignature() const {
    std::vector<float> sig;
    for (const NavSurface* s : surfaces) {
        if (!s->IsActiveAndEnabled()) continue;
        Vec3 corners[8];
        BoxCorners(s->GetTransform(), s->center, s->size, corners);
        for (const Vec3& c : corners) sig.insert(sig.end(), {c.x, c.y, c.z});
    }
    return sig;
}

void NavWorld::RebuildIfChanged() {
    Impl& m = *impl_;
    // The flags are tested first, so the corners are computed only when nothing is flagged. The
    // comparison is exact: even a tiny move of a floor rebuilds the whole mesh.
    if (!m.settingsChanged && !m.surfacesChanged && m.SurfaceSignature() == m.builtSignature) return;
    Rebuild();
}

// Returns to the state before a build but keeps the registered surfaces, obstacles and agents. It
// can run on a half-built world, as Rebuild does after a failure.
void NavWorld::Impl::TearDown() {
    for (NavAgent* a : agents) a->crowdIndex_ = -1;
    // The box references belong to the cache about to go. With carving off, SyncObstacle adds the
    // boxes again to the next cache.
    for (auto& e : obstacles) e.boxes.clear(), e.carving = false;
    // Users go before what they use: the crowd and the query work on the mesh, so the mesh is
    // released last.
    crowd.reset();
    query.reset();
    cache.reset();
    mesh.reset();
    requestsSinceDrain = 0;
    // Keeps NearestPoly from answering out of the locator's copy of the mesh just released.
    graphStale = true;
    cacheRequested = false;
}

void NavWorld::Rebuild() { impl_->Rebuild(); }

void NavWorld::Impl::Rebuild() {
    Impl& m = *this;
    std::vector<std::pair<NavAgent*, Vec3>> replan;
    // Destinations are noted now because hasPath_ is cleared on each way through this method.
    for (NavAgent* a : m.agents)
        if (a->hasPath_) replan.emplace_back(a, a->destination_);
    m.TearDown();
    m.settingsChanged = false;
    m.surfacesChanged = false;
    // Stored before the build, so a floor that fails is not tried again until something changes.
    m.builtSignature = m.SurfaceSignature();
    m.buildError.clear();
    // Both versions rise even when the build then fails, so a path kept from the old mesh can be
    // told apart.
    ++m.meshVersion;
    ++m.surfaceVersion;
    if (m.builtSignature.empty()) {
        // No floor: only an error once an agent or a query needs the surface.
        m.buildError = m.NoFloorMessage();
        // Missing floor is not thrown here. The message waits in buildError until RequireMesh
        // needs a mesh.
        for (NavAgent* a : m.agents) a->hasPath_ = false;
        return;
    }
    try {
        m.BuildMesh();
    } catch (const std::exception& e) {
        m.buildError = e.what();
        // A failure can come after the cache or mesh was created; tearing down again leaves no
        // half-built mesh for RequireMesh to accept.
        m.TearDown();
        for (NavAgent* a : m.agents) a->hasPath_ = false;
        throw;
    }
    // The new mesh may have surface where the old one had none, so each agent may be reported
    // afresh.
    for (NavAgent* a : m.agents) a->reportedOffSurface_ = false, a->hasPath_ = false;
    // TearDown took the agents out of the crowd, so they must be placed before they can plan. One
    // that finds no place keeps index -1 and loses its old route.
    m.PlacePendingAgents();
    for (auto& [agent, destination] : replan)
        if (agent->crowdIndex_ >= 0) m.PlanAgentTo(*agent, destination);
}

// Floors become triangles, then compressed layers tile by tile, then a tile cache and a mesh that
// obstacles carve. It expects a torn-down world and throws on failure, leaving the cleanup of
// cache, mesh and query to Rebuild.
void NavWorld::Impl::BuildMesh() {
    // Floors become triangles; a floor that cannot give area is reported by name.
    FloorTriangles floors;
    std::vector<std::string> floorNames;
    for (const NavSurface* s : surfaces) {
        if (!s->IsActiveAndEnabled()) continue;
        const Transform& t = s->GetTransform();
        Vec3 scale = t.LossyScale();
        Vec3 worldSize = s->size.Scale(scale);
        // The negated tests also catch NaN. A mirrored (negative) scale is fine because the
        // absolute size counts, and a flat floor with y = 0 is allowed.
        if (!Finite(s->size) || !Finite(s->center) || !Finite(scale) || !(std::fabs(worldSize.x) > 0) ||
            !(std::fabs(worldSize.z) > 0) || s->size.y < 0)
            throw Error(ErrorKind::Data,
                        Format("NavSurface on '{0}' in scene '{1}' is degenerate: size {2} at world scale {3} gives no "
                               "floor area; give it a positive width (x) and depth (z) and a height of 0 or more",
                               s->GetObject().Path(), SceneName(), VecText(s->size), VecText(scale)));
        Vec3 corners[8];
        BoxCorners(t, s->center, s->size, corners);
        // Tested on world corners, since rotation and the parents' scale can carry a modest local
        // box far out.
        for (const Vec3& c : corners)
            if (!Finite(c) || std::fabs(c.x) > kMaxCoordinate || std::fabs(c.y) > kMaxCoordinate || std::fabs(c.z) > kMaxCoordinate)
                throw Error(ErrorKind::Data,
                            Format("NavSurface on '{0}' in scene '{1}' reaches {2}, beyond the {3} m from the origin the "
                                   "walkable mesh covers; move or shrink the floor (or its parents' scale)",
                                   s->GetObject().Path(), SceneName(), VecText(c), static_cast<int>(kMaxCoordinate)));
        floors.AddBox(corners);
        floorNames.push_back(s->GetObject().Path());
    }
    // Rebuild already handles an empty signature, so this guards a direct call.
    if (floorNames.empty()) throw Error(ErrorKind::Data, NoFloorMessage());
    floors.MarkWalkable(settings.maxSlope);

    const NavSettings& st = settings;
    TileVoxelConfig cfg{};
    cfg.cellSize = st.cellSize;
    cfg.cellHeight = st.cellHeight;
    cfg.tileSize = st.tileSize;
    // Rounding goes to the cautious side: headroom and clearance up, climb down. The defaults give
    // 20, 4 and 2 cells; a maxClimb of 0.45 would still give 4.
    cfg.walkableHeight = static_cast<int>(std::ceil(st.agentHeight / st.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(st.maxClimb / st.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(st.agentRadius / st.cellSize));
    cfg.maxSlope = st.maxSlope;
    // The origin sits just under a cell boundary below the lowest floor, so floor tops that lie a
    // whole number of cells above it voxelise to their own height rather than one cell higher.
    cfg.orig[0] = floors.min.x;
    // With cellHeight 0.1 and the lowest corner at 0, the origin is -0.099. A top at 0.5 then lies
    // 5.99 cells up and rounds up to 6, where an exact 6 could tip to 7 through float error.
    cfg.orig[1] = floors.min.y - st.cellHeight * 0.99f;
    cfg.orig[2] = floors.min.z;
    // Leaves an agent's height plus two cells above the highest floor.
    cfg.maxY = floors.max.y + st.agentHeight + st.cellHeight * 2;
    // Recast stores span heights in a fixed number of bits, so a taller volume cannot be
    // represented.
    if ((cfg.maxY - cfg.orig[1]) / st.cellHeight > RC_SPAN_MAX_HEIGHT)
        throw Error(ErrorKind::Data, Format("Floors of scene '{0}' span {1} m in height, more than the {2} cells of "
                                            "cellHeight {3} the mesh can hold; raise NavSettings.cellHeight",
                                            SceneName(), floors.max.y - floors.min.y, RC_SPAN_MAX_HEIGHT, st.cellHeight));
    // These three are kept after the build because AddBoxes uses them to split obstacles and to
    // skip pieces off the grid, so they must be set before obstacles are synced.
    tileWorldSize = cfg.TileWorldSize();
    gridMin = floors.min;
    gridMax = floors.max;
    // Counted in double: floors far apart must not overflow the tile count they are refused for.
    const double spanX = floors.max.x - floors.min.x, spanZ = floors.max.z - floors.min.z;
    // A floor of 20 × 12 m with tiles of 6.4 m gives ceil(3.125) = 4 by ceil(1.875) = 2 tiles. The
    // lower limit of 1 keeps a row for a span of zero.
    const double gridX = std::max(1.0, std::ceil(spanX / tileWorldSize)), gridZ = std::max(1.0, std::ceil(spanZ / tileWorldSize));
    if (gridX * gridZ > kMaxTiles)
        throw Error(ErrorKind::Data, Format("Floors of scene '{0}' span {1} × {2} m, {3} tiles of {4} m; the walkable mesh holds at "
                                            "most {5}: bring the floors closer or raise NavSettings.cellSize or tileSize",
                                            SceneName(), spanX, spanZ, gridX * gridZ, tileWorldSize, kMaxTiles));
    const int tilesX = static_cast<int>(gridX), tilesZ = static_cast<int>(gridZ);

    std::vector<CompressedLayer> layers;
    TileLayerReuse reuse;
    for (int tz = 0; tz < tilesZ; ++tz)
        for (int tx = 0; tx < tilesX; ++tx)
            if (!BuildTileLayers(ctx, compressor, floors, cfg, tx, tz, layers, reuse)) {
                // The layer data still belongs to this method, so it must be freed before
                // throwing.
                for (auto& l : layers) dtFree(l.data);
                throw Error(ErrorKind::Data, Format("Navigation build of scene '{0}' ran out of memory at tile ({1}, {2}); "
                                                    "raise NavSettings.cellSize",
                                                    SceneName(), tx, tz));
            }

    // Counts layers rather than grid squares, as one square can give several (a bridge over a
    // floor) or none. At least 1 keeps the sizes below valid.
    const int tileCount = std::max(1, static_cast<int>(layers.size()));
    const int tileBits = Log2(NextPow2(tileCount));
    // Detour's 32-bit references keep 10 bits to tell reused tiles apart, leaving 22 for tile and
    // polygon. 8 layers take 3 bits and leave the full 16; 1024 take 10 and leave 12. Above 16384
    // layers fewer than 8 remain, which is refused below.
    const int polyBits = std::min(16, 22 - tileBits);
    // Frees each layer still in the list, so it may run only while the list owns its data.
    auto fail = [&](const std::string& why) {
        for (auto& l : layers) dtFree(l.data);
        throw Error(ErrorKind::Data, Format("Navigation build of scene '{0}' failed: {1}", SceneName(), why));
    };
    if (polyBits < 8)
        fail(Format("{0} tiles are too many for polygon references; raise NavSettings.tileSize or cellSize", tileCount));

    dtTileCacheParams tcp{};
    dtVcopy(tcp.orig, cfg.orig);
    tcp.cs = st.cellSize;
    tcp.ch = st.cellHeight;
    tcp.width = st.tileSize;
    tcp.height = st.tileSize;
    // These three are in metres, where cfg held them in cells. The cache uses them when it
    // rebuilds tiles later, so both must come from the same settings.
    tcp.walkableHeight = st.agentHeight;
    tcp.walkableRadius = st.agentRadius;
    tcp.walkableClimb = st.maxClimb;
    tcp.maxSimplificationError = 1.3f;
    tcp.maxTiles = tileCount;
    tcp.maxObstacles = st.maxObstacles;
    cache.reset(dtAllocTileCache());
    // The cache keeps pointers to the allocator, compressor and mesh process, so they must outlive
    // it.
    if (!cache || dtStatusFailed(cache->init(&tcp, &tileAlloc, &compressor, &meshProcess))) fail("tile cache init");

    dtNavMeshParams nmp{};
    dtVcopy(nmp.orig, cfg.orig);
    nmp.tileWidth = tileWorldSize;
    nmp.tileHeight = tileWorldSize;
    // Rounded up to a power of two so that the tile numbers fill exactly the tileBits counted
    // above.
    nmp.maxTiles = NextPow2(tileCount);
    nmp.maxPolys = 1 << polyBits;
    mesh.reset(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(&nmp))) fail("mesh init");
    query.reset(dtAllocNavMeshQuery());
    if (!query || dtStatusFailed(query->init(mesh.get(), 4096))) fail("query init");

    for (size_t i = 0; i < layers.size(); ++i) {
        // With this flag the cache owns the data once addTile succeeds, and frees it itself.
        if (dtStatusFailed(cache->addTile(layers[i].data, layers[i].size, DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
            // Tiles before i already belong to the cache, so only the rest is freed here. The list
            // is then cleared, or fail would free the same data again.
            for (size_t k = i; k < layers.size(); ++k) dtFree(layers[k].data);
            layers.clear();
            fail("adding a cache tile");
        }
    }

    // Carve every obstacle first, then build the tiles no obstacle touched, so most tiles are
    // built once.
    for (auto& e : obstacles) SyncObstacle(e);
    // Works through the queued boxes and builds the tiles they touch, which the loop below then
    // finds in the mesh and skips.
    Drain();
    for (int i = 0; i < cache->getTileCount(); ++i) {
        const dtCompressedTile* tile = cache->getTile(i);
        if (!tile->header || mesh->getTileAt(tile->header->tx, tile->header->ty, tile->header->tlayer)) continue;
        cache->buildNavMeshTile(cache->getTileRef(tile), mesh.get());
    }

    int polygons = 0;
    const dtNavMesh& built = *mesh;
    for (int i = 0; i < built.getMaxTiles(); ++i)
        if (const dtMeshTile* tile = built.getTile(i); tile && tile->header) polygons += tile->header->polyCount;
    // Counted after carving, so obstacles that cover the whole floor end here too. With the
    // default radius of 0.4, a strip 0.8 m wide loses all its area to clearance.
    if (polygons == 0) {
        std::string names;
        for (const auto& n : floorNames) names += (names.empty() ? "'" : ", '") + n + "'";
        throw Error(ErrorKind::Data,
                    Format("Floors {0} of scene '{1}' give no walkable area: a floor must be wider than 2 x agentRadius "
                           "({2} m) where walls leave it free, flatter than maxSlope ({3} degrees) and have agentHeight "
                           "({4} m) of headroom",
                           names, SceneName(), st.agentRadius * 2, st.maxSlope, st.agentHeight));
    }
    // Comes last, once the mesh is known to have polygons.
    InitCrowd();
}

void NavWorld::Impl::RequireMesh() {
    // Called from queries: a floor added this frame is built now rather than at the next start pass.
    if (settingsChanged || surfacesChanged) Rebuild();
    // Rebuild returns without a mesh when there is no floor, and an earlier failure leaves none
    // either, so the mesh is tested again. A floor that merely moved is not noticed here but by
    // the signature check in BeforeStart.
    if (mesh) return;
    throw Error(ErrorKind::Data, buildError.empty() ? NoFloorMessage() : buildError);
}

// ---------------------------------------------------------------- obstacles

WorldBox NavWorld::Impl::WorldBoxOf(const NavObstacle& o) const {
    const Transform& t = o.GetTransform();
    const Vec3 scale = t.LossyScale();
    // Absolute values keep the half size positive under a mirrored scale. It is measured along the
    // obstacle's own axes, with the rotation passed on separately.
    const Vec3 half{std::fabs(o.size.x * scale.x) * 0.5f, std::fabs(o.size.y * scale.y) * 0.5f,
                    std::fabs(o.size.z * scale.z) * 0.5f};
    return FootprintOf(t.TransformPoint(o.center), half, t.Rotation());
}

void NavWorld::Impl::SyncObstacle(ObstacleEntry& e) {
    const bool wanted = e.obstacle->IsActiveAndEnabled() && e.obstacle->carve;
    WorldBox box = wanted ? WorldBoxOf(*e.obstacle) : WorldBox{};
    // Nothing to do when the obstacle stays off, or stays on close to where it was carved. The
    // comparison is with the box last carved, not last frame's, so a slow drift adds up until it
    // counts.
    if (wanted == e.carving && (!wanted || box.Near(e.applied))) return;
    // A moved obstacle is taken out and added anew.
    RemoveBoxes(e);
    if (wanted) AddBoxes(e, box);
}

void NavWorld::Impl::AddBoxes(ObstacleEntry& e, const WorldBox& box) {
    // Set before the early returns below, so a box that cannot be carved is not tried again each
    // frame, only when it changes.
    e.carving = true;
    e.applied = box;
    if (!Finite(box.center) || !Finite(box.half)) return;
    const std::vector<CacheBox> pieces = SplitForTileCache(box, settings.agentRadius, settings.maxClimb, tileWorldSize * 0.5f);
    if (pieces.empty() && !e.reportedFull)
        Log::Warning(Format("NavObstacle on '{0}' is too large to carve ({1} m wide, {2} m deep): it would take more than {3} "
                            "tile-cache boxes; make it smaller",
                            e.obstacle->GetObject().Path(), box.half.x * 2, box.half.z * 2, kMaxObstaclePieces));
    // Stays set once true and is shared by both warnings, so an obstacle is reported once rather
    // than at each move.
    e.reportedFull = e.reportedFull || pieces.empty();
    for (const CacheBox& piece : pieces) {
        // A box off the grid touches no tile, and the cache never frees such a box once removed.
        const float reach = piece.axisAligned ? 0.0f : 1.42f * std::max(piece.half.x, piece.half.z);
        // 1.42 is just above the square root of 2, so the reach covers the piece at any yaw: half
        // sizes of 2 and 0.5 give 2.84, more than the 2.06 to its corner. This may keep a piece
        // that just misses the grid but drops none that touches it.
        const float rx = piece.axisAligned ? piece.half.x : reach, rz = piece.axisAligned ? piece.half.z : reach;
        if (piece.center.x + rx < gridMin.x || piece.center.x - rx > gridMax.x || piece.center.z + rz < gridMin.z ||
            piece.center.z - rz > gridMax.z)
            continue;
        dtObstacleRef ref = 0;
        dtStatus status = 0;
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (piece.axisAligned) {
                Vec3 lo = piece.Min(), hi = piece.Max();
                // Detour reads three floats from each pointer, so Vec3 must hold x, y and z side
                // by side.
                status = cache->addBoxObstacle(&lo.x, &hi.x, &ref);
            } else {
                status = cache->addBoxObstacle(&piece.center.x, &piece.half.x, piece.yaw, &ref);
            }
            // This detail bit means the request queue is full, which a drain cures. Running out of
            // obstacle slots gives another one and goes straight to the warning.
            if (!dtStatusDetail(status, DT_BUFFER_TOO_SMALL)) break;
            Drain();  // the request queue is full: let the cache work through it
        }
        if (dtStatusFailed(status)) {
            if (!e.reportedFull)
                Log::Warning(Format("NavObstacle on '{0}' could not carve all of its box: the tile cache holds {1} boxes; "
                                    "raise NavSettings.maxObstacles",
                                    e.obstacle->GetObject().Path(), settings.maxObstacles));
            e.reportedFull = true;
            // Pieces added so far stay in e.boxes: the obstacle carves in part, and RemoveBoxes
            // can still take them out.
            return;
        }
        e.boxes.push_back(ref);
        CountRequest();
    }
}

void NavWorld::Impl::RemoveBoxes(ObstacleEntry& e) {
    e.carving = false;
    if (!cache) {
        // Without a cache the references mean nothing any more, so they are just forgotten.
        e.boxes.clear();
        return;
    }
    for (dtObstacleRef ref : e.boxes) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            // Only a full queue is worth a second try; other results end the loop.
            if (!dtStatusDetail(cache->removeObstacle(ref), DT_BUFFER_TOO_SMALL)) break;
            Drain();
        }
        CountRequest();
    }
    e.boxes.clear();
}

// Must follow each add or remove request. It also marks the mesh as about to change, which Drain
// needs to know to make the graph stale.
void NavWorld::Impl::CountRequest() {
    cacheRequested = true;
    // Each box touches at most four tiles and the cache rebuilds at most 64 per batch of
    // requests (it drops the rest), so batches stay at 16 boxes.
    if (++requestsSinceDrain >= 16) Drain();
}

void NavWorld::Impl::Drain() {
    requestsSinceDrain = 0;
    if (!cache || !mesh) return;
    bool upToDate = false;
    // One update call rebuilds at most one tile, so it repeats until the cache reports it is done.
    // The limit of 65536 rounds keeps a cache that never gets there from hanging the frame.
    for (int i = 0; i < 1 << 16 && !upToDate; ++i) cache->update(0, mesh.get(), &upToDate);
    // Tiles are rebuilt only here (and in BuildMesh): the search graph follows them.
    if (cacheRequested) graphStale = true, ++surfaceVersion;
    // Drain runs in both phases of a frame. Without this flag, quiet frames would also raise
    // surfaceVersion and force a new search graph.
    cacheRequested = false;
}

// Looks at each obstacle instead of waiting for a call, so moves, resizes and switching carve are
// all noticed. Without a cache nothing is lost, since BuildMesh syncs the obstacles itself.
void NavWorld::UpdateObstacles() {
    Impl& m = *impl_;
    if (!m.cache) return;
    for (auto& e : m.obstacles) m.SyncObstacle(e);
    m.Drain();
}

// ---------------------------------------------------------------- queries

dtPolyRef NavWorld::Impl::NearestPoly(Vec3 p, const float* halfExtents, float maxSideways, Vec3& nearest,
                                      bool* over) const {
    // A result of 0 means no polygon: a point that is not finite, nothing in the search box, or a
    // hit too far to the side.
    if (!Finite(p)) return 0;
    dtPolyRef ref = 0;
    // The copied bounds answer as Detour would, without recomputing every polygon's bounds.
    const bool copied = !graphStale && locator.Usable() && Finite({halfExtents[0], halfExtents[1], halfExtents[2]});
    bool isOver = false;
    if (copied)
        ref = locator.Nearest(*query, &p.x, halfExtents, &nearest.x, &isOver);
    else if (dtStatusFailed(query->findNearestPoly(&p.x, halfExtents, &filter, &ref, &nearest.x, &isOver)))
        return 0;
    if (over) *over = isOver;
    if (!ref) return 0;
    const float dx = nearest.x - p.x, dz = nearest.z - p.z;
    // The search box is square, so a hit in its corner can lie 1.41 times too far away; this trims
    // it to a circle. Height is not counted here, and the small term absorbs rounding.
    if (dx * dx + dz * dz > maxSideways * maxSideways + 1e-6f) return 0;
    return ref;
}

// Runs on demand, so many obstacle changes between two queries cost one refresh. Graph, path
// search and locator are all made from the same mesh state and must be renewed together.
void NavWorld::Impl::RefreshGraph() {
    if (!graphStale) return;
    graph.Build(*mesh, filter);
    // Follows graph.Build, as the path search must start over on the new graph.
    paths.Reset(graph);
    locator.Build(*mesh, filter);
    graphStale = false;
    if (crowd) crowd->MarkTilesChanged();  // its kept corners point into the old graph
}

bool NavWorld::Impl::PlanPolygons(dtPolyRef startRef, Vec3 start, dtPolyRef endRef, Vec3 goal,
                                  std::vector<dtPolyRef>& polys, Vec3& end, bool& partial,
                                  std::vector<float>* portals) {
    // Searches through the graph directly, where FindPath and FindPaths go through paths. Both
    // share EndOfCorridor and so agree on where a partial route ends.
    RefreshGraph();
    const PolySearchResult found =
        graph.FindCorridor(startRef, &start.x, endRef, &goal.x, polys, kMaxPathPolygons, portals);
    return EndOfCorridor(found, endRef, goal, polys, end, partial);
}

bool NavWorld::Impl::EndOfCorridor(const PolySearchResult& found, dtPolyRef endRef, Vec3 goal,
                                   const std::vector<dtPolyRef>& polys, Vec3& end, bool& partial) const {
    if (!found.found || polys.empty()) return false;
    end = goal;
    // A corridor that does not end on the goal's polygon counts as partial, whatever the search
    // itself reported.
    partial = found.partial || polys.back() != endRef;
    // A partial route ends at the point of its last polygon closest to the goal.
    if (polys.back() != endRef) query->closestPointOnPoly(polys.back(), &goal.x, &end.x, nullptr);
    return true;
}

PathEnd NavWorld::Impl::SnapPathEnd(Vec3 p) const {
    // The defaults search 0.8 m to the side and 2 m up or down. A point farther off gives ref 0,
    // which callers treat as no path.
    const float r2 = settings.agentRadius * 2;
    const float extents[3] = {r2, settings.agentHeight, r2};
    PathEnd snapped;
    snapped.ref = NearestPoly(p, extents, r2, snapped.point, &snapped.over);
    return snapped;
}

bool NavWorld::Impl::StartCorner(const PathEnd& start, Vec3& first) const {
    // Both ends are clamped onto the corridor's end polygons first, as findStraightPath does;
    // a point right over its polygon (the same inside test) is kept as it is.
    first = start.point;
    return start.over || dtStatusSucceed(query->closestPointOnPolyBoundary(start.ref, &start.point.x, &first.x));
}

void NavWorld::Impl::WritePath(Vec3 first, const PathEnd& goal, const PolySearchResult& found,
                               const std::vector<dtPolyRef>& polys, const std::vector<float>& portals,
                               NavPath& path) const {
    // Each failure returns before path is touched, so the caller's path keeps its initial status.
    Vec3 end;
    bool partial = false;
    if (!EndOfCorridor(found, goal.ref, goal.point, polys, end, partial)) return;
    Vec3 last = end;
    const bool endOver = goal.over && !partial;  // end is the goal, over the corridor's last polygon
    // Needed for partial routes and for goals beside their polygon; a goal right over it is kept
    // as it is.
    if (!endOver && dtStatusFailed(query->closestPointOnPolyBoundary(polys.back(), &end.x, &last.x))) return;
    float verts[kMaxCorners * 3];
    // A corridor of 4 polygons has 3 portals between them, hence the size less one. A single
    // polygon has none and gives a straight line.
    const int count =
        StraightPath(&first.x, &last.x, portals.data(), static_cast<int>(polys.size()) - 1, verts, kMaxCorners);
    if (count == 0) return;
    path.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    path.corners.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) path.corners.push_back({verts[i * 3], verts[i * 3 + 1], verts[i * 3 + 2]});
    path.polygons.assign(polys.begin(), polys.end());
    path.cost = found.cost;
}

NavPath NavWorld::FindPath(Vec3 from, Vec3 to) {
    Impl& m = *impl_;
    m.RequireMesh();
    m.RefreshGraph();
    NavPath path;
    path.meshVersion = m.meshVersion;
    const PathEnd start = m.SnapPathEnd(from);
    // A start off the surface skips the goal's lookup; the empty PathEnd then fails the test
    // below.
    const PathEnd goal = start.ref ? m.SnapPathEnd(to) : PathEnd{};
    Vec3 first;
    if (!goal.ref || !m.StartCorner(start, first)) return path;
    // The scratch lists are reused to save allocations, so two queries on one world must not run
    // at the same time.
    std::vector<dtPolyRef>& polys = m.scratchPolys;
    const PolySearchResult found = m.paths.FindCorridor(start.ref, &start.point.x, goal.ref, &goal.point.x, polys,
                                                        kMaxPathPolygons, &m.scratchPortals);
    m.WritePath(first, goal, found, polys, m.scratchPortals, path);
    return path;
}

std::vector<NavPath> NavWorld::FindPaths(Vec3 from, std::span<const Vec3> targets) {
    Impl& m = *impl_;
    m.RequireMesh();
    m.RefreshGraph();
    std::vector<NavPath> paths(targets.size());
    // Stamped on all results first, so a target that cannot be reached still carries the mesh
    // version. Result i belongs to target i.
    for (NavPath& p : paths) p.meshVersion = m.meshVersion;
    const PathEnd start = m.SnapPathEnd(from);
    Vec3 first;
    if (!start.ref || !m.StartCorner(start, first)) return paths;
    // Every target is snapped as FindPath snaps it; one search then serves them all.
    std::vector<PathEnd>& ends = m.scratchEnds;
    std::vector<SearchGoal>& goals = m.scratchGoals;
    ends.resize(targets.size());
    goals.assign(targets.size(), SearchGoal{});
    for (size_t i = 0; i < targets.size(); ++i) {
        ends[i] = m.SnapPathEnd(targets[i]);
        // A target off the surface goes in with ref 0 rather than being left out, which keeps the
        // goal indices equal to the target indices.
        goals[i].ref = ends[i].ref;
        std::copy_n(&ends[i].point.x, 3, goals[i].pos);
    }
    m.paths.SearchGoals(start.ref, &start.point.x, goals.data(), goals.size());
    for (size_t i = 0; i < targets.size(); ++i) {
        if (!ends[i].ref) continue;
        // The scratch lists are overwritten for each target; WritePath has copied what it needs by
        // then.
        const PolySearchResult found = m.paths.GoalCorridor(i, m.scratchPolys, kMaxPathPolygons, &m.scratchPortals);
        m.WritePath(first, ends[i], found, m.scratchPolys, m.scratchPortals, paths[i]);
    }
    return paths;
}

bool NavWorld::SameIsland(Vec3 a, Vec3 b) {
    Impl& m = *impl_;
    m.RequireMesh();
    m.RefreshGraph();
    const PathEnd start = m.SnapPathEnd(a);
    if (!start.ref) return false;
    const PathEnd goal = m.SnapPathEnd(b);
    // Compares island numbers instead of searching for a route. If either point is off the surface
    // the answer is false, even for two equal points.
    return goal.ref && m.graph.IslandOf(start.ref) == m.graph.IslandOf(goal.ref);
}

std::optional<uint32_t> NavWorld::IslandAt(Vec3 p) {
    Impl& m = *impl_;
    m.RequireMesh();
    m.RefreshGraph();
    const PathEnd end = m.SnapPathEnd(p);
    if (!end.ref) return std::nullopt;
    // The number belongs to the current graph, so compare it only with one taken at the same
    // SurfaceVersion.
    return m.graph.IslandOf(end.ref);
}

std::optional<Vec3> NavWorld::NearestSurfacePoint(Vec3 p, float maxDistance) {
    Impl& m = *impl_;
    m.RequireMesh();
    // The negated test refuses NaN as well as negative distances; 0 is allowed.
    if (!(maxDistance >= 0) || !Finite(p)) return std::nullopt;
    const float extents[3] = {maxDistance, maxDistance, maxDistance};
    Vec3 nearest;
    if (!m.NearestPoly(p, extents, maxDistance, nearest)) return std::nullopt;
    // NearestPoly limits the sideways distance only. With maxDistance 1, a point 0.8 to the side
    // and 0.8 below passes there but is 1.13 away, and is refused here.
    if (Distance(nearest, p) > maxDistance + 1e-4f) return std::nullopt;
    return nearest;
}

}  // namespace Engine
