// NavWorld: the navigation service. It builds the walkable mesh (Recast into a Detour tile cache)
// from NavSurface floors, carves NavObstacle boxes through the tile cache, answers path (one
// target or many), island and nearest-point queries and moves NavAgents (our crowd step over
// Detour's pieces) on scaled time.
// Limits: one mesh for one agent size (NavSettings); a tilted obstacle carves the floor-plane
// rectangle round its shadow (the tile cache takes boxes turned about y only).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/math/Vec.h"
#include "engine/nav/NavPath.h"
#include "engine/nav/NavSettings.h"

namespace Engine {

class NavSurface;
class NavObstacle;
class NavAgent;

/// Counts that describe the current mesh, for tools and tests.
struct NavStats {
    int tiles = 0;          ///< mesh tiles with polygons
    int polygons = 0;       ///< walkable polygons
    int obstacles = 0;      ///< obstacles registered (enabled or not, carving or not)
    int obstacleBoxes = 0;  ///< tile-cache boxes carving now (a long wall is several)
    int agents = 0;         ///< agents on the surface
    uint32_t meshVersion = 0;     ///< grows with every build
    uint32_t surfaceVersion = 0;  ///< grows with every build and every carve or uncarve (SurfaceVersion)
};

/// The walkable-surface service: `App::GetService<NavWorld>()`.
class NavWorld : public Service {
public:
    /// Farthest a floor corner may lie from the world origin on any axis, metres.
    static constexpr float kMaxCoordinate = 100000.0f;
    /// Most tiles the floors' bounds may cover (more leave too few bits for polygon references).
    static constexpr double kMaxTiles = 16384;

    explicit NavWorld(App& app);
    ~NavWorld() override;

    /// Replaces the settings (validated; throws an argument error naming the field); the mesh is
    /// rebuilt before the next start pass or query.
    void Configure(const NavSettings& settings);
    const NavSettings& Settings() const;

    /// The cheapest path over the surface by NavPath::cost; Invalid when either end is off it
    /// (farther than 2 × agentRadius sideways or agentHeight up or down), Partial when the goal
    /// cannot be reached. Throws a data error when there is no usable floor.
    NavPath FindPath(Vec3 from, Vec3 to);
    /// One path per target, in order, from one shared search: each what FindPath(from, target)
    /// gives (status and cost to the bit), except that of two corridors of exactly equal cost it
    /// may give the other. Throws as FindPath does.
    std::vector<NavPath> FindPaths(Vec3 from, std::span<const Vec3> targets);
    /// True when `a` and `b` snap onto the surface as FindPath's ends do and lie on one island:
    /// false exactly when FindPath(a, b) would not be Complete (but for ways of more than 1024
    /// polygons, which FindPath cuts short). Two snaps, no search.
    bool SameIsland(Vec3 a, Vec3 b);
    /// The island label of the surface point FindPath would snap `p` to, or none when `p` is off
    /// the surface (one snap): SameIsland(a, b) is exactly both labels present and equal. Labels
    /// are numbered afresh whenever SurfaceVersion() changes, so compare only labels of one version.
    std::optional<uint32_t> IslandAt(Vec3 p);
    /// The surface point nearest `p` within `maxDistance`, or none.
    std::optional<Vec3> NearestSurfacePoint(Vec3 p, float maxDistance);

    /// Builds the mesh when floors (or settings) changed since the last build; runs before every
    /// start pass. Queries rebuild first only for floors added, removed, enabled or disabled
    /// (a moved or resized floor waits for the next frame).
    void RebuildIfChanged();
    /// Builds the mesh now from the enabled floors and obstacles; throws a data error naming the
    /// scene or object when the floors give no walkable surface.
    void Rebuild();
    /// Applies obstacle changes and updates the tile cache until paths see them.
    void UpdateObstacles();
    /// Moves every agent by `dt` seconds and writes their poses back (the navigation phase).
    void StepAgents(float dt);
    /// Current counts.
    NavStats Stats() const;
    /// Grows whenever paths may come out differently: with every build and every carve or
    /// uncarve the tile cache applies (an obstacle enabled, disabled, moved or resized). Game
    /// code may keep what it learnt of the surface while this stays the same.
    uint32_t SurfaceVersion() const;

    // Registration by the components.
    void RegisterSurface(NavSurface& surface);
    void UnregisterSurface(NavSurface& surface);
    /// A floor was enabled or disabled: the next query rebuilds without waiting for the frame.
    void MarkSurfacesChanged();
    void RegisterObstacle(NavObstacle& obstacle);
    void UnregisterObstacle(NavObstacle& obstacle);
    void AddAgent(NavAgent& agent);
    void RemoveAgent(NavAgent& agent);

private:
    friend class NavAgent;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Engine
