// The private state of NavWorld, shared by its mesh/obstacle/query file and its crowd file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <Recast.h>

#include "engine/core/App.h"
#include "engine/nav/NavSettings.h"
#include "engine/nav/NavWorld.h"
#include "engine/nav/internal/Crowd.h"
#include "engine/nav/internal/ObstacleBoxes.h"
#include "engine/nav/internal/PolyGraph.h"
#include "engine/nav/internal/PolyLocator.h"
#include "engine/nav/internal/PortalSearch.h"
#include "engine/nav/internal/TileCacheSupport.h"

namespace Engine {

namespace NavInternal {
struct DetourDeleter {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
    void operator()(dtTileCache* p) const { dtFreeTileCache(p); }
};
template <class T>
using DetourPtr = std::unique_ptr<T, DetourDeleter>;

/// A registered obstacle and the tile-cache boxes that carve for it now.
struct ObstacleEntry {
    NavObstacle* obstacle = nullptr;
    bool carving = false;
    WorldBox applied;
    std::vector<dtObstacleRef> boxes;
    bool reportedFull = false;
};

/// A path end snapped to the surface as FindPath snaps it (ref 0: off the surface).
struct PathEnd {
    dtPolyRef ref = 0;
    Vec3 point;
    bool over = false;  ///< right above or below its polygon
};

/// Most polygons a path may cross and most corners it may have.
inline constexpr int kMaxPathPolygons = 1024;
inline constexpr int kMaxCorners = 256;
/// Frames between two visibility shortcut tries of one agent.
inline constexpr unsigned kVisibilityPeriod = 4;
}  // namespace NavInternal

struct NavWorld::Impl {
    explicit Impl(App& a) : app(a) {}

    App& app;
    NavSettings settings;
    bool settingsChanged = true;
    bool surfacesChanged = false;
    rcContext ctx{false};
    NavInternal::PassThroughCompressor compressor;
    NavInternal::LinearTileAlloc tileAlloc;
    NavInternal::WalkableMeshProcess meshProcess;
    NavInternal::DetourPtr<dtNavMesh> mesh;
    NavInternal::DetourPtr<dtTileCache> cache;
    NavInternal::DetourPtr<dtNavMeshQuery> query;
    std::unique_ptr<NavInternal::Crowd> crowd;
    dtQueryFilter filter;
    NavInternal::PolyGraph graph;  ///< adjacency for path searches, copied from the mesh
    NavInternal::PortalSearch paths;   ///< FindPath's and FindPaths' searches over the graph
    NavInternal::PolyLocator locator;  ///< polygon bounds for nearest-polygon look-ups, copied with the graph
    bool graphStale = true;        ///< tiles changed since the graph (and locator) was copied
    bool cacheRequested = false;   ///< obstacle requests sent since the last drain
    std::vector<dtPolyRef> scratchPolys;  ///< FindPath's corridor, kept to save an allocation per query
    std::vector<float> scratchPortals;    ///< the corridor's portals, likewise
    std::vector<NavInternal::PathEnd> scratchEnds;      ///< FindPaths' snapped targets
    std::vector<NavInternal::SearchGoal> scratchGoals;  ///< FindPaths' search goals
    float tileWorldSize = 0;
    Vec3 gridMin, gridMax;  ///< horizontal extent of the tile grid

    std::vector<NavSurface*> surfaces;
    std::vector<NavInternal::ObstacleEntry> obstacles;
    std::vector<NavAgent*> agents;

    std::vector<float> builtSignature;  ///< floor corners of the last build
    std::string buildError;             ///< why the last build gave no mesh
    uint32_t meshVersion = 0;
    uint32_t surfaceVersion = 0;  ///< grows with every build and every tile-cache update that changed tiles
    int requestsSinceDrain = 0;
    unsigned stepCount = 0;  ///< navigation steps so far (staggers per-agent work)

    // ---- mesh (NavWorld.cpp) ----
    std::vector<float> SurfaceSignature() const;
    void TearDown();
    void Rebuild();
    void BuildMesh();
    std::string NoFloorMessage() const;
    void RequireMesh();
    std::string SceneName() const;

    // ---- obstacles (NavWorld.cpp) ----
    NavInternal::WorldBox WorldBoxOf(const NavObstacle& o) const;
    void SyncObstacle(NavInternal::ObstacleEntry& entry);
    void AddBoxes(NavInternal::ObstacleEntry& entry, const NavInternal::WorldBox& box);
    void RemoveBoxes(NavInternal::ObstacleEntry& entry);
    void CountRequest();
    void Drain();

    // ---- queries (NavWorld.cpp) ----
    /// `over` (when given) tells whether `nearest` lies right above or below the polygon.
    dtPolyRef NearestPoly(Vec3 p, const float* halfExtents, float maxSideways, Vec3& nearest,
                          bool* over = nullptr) const;
    void RefreshGraph();
    bool PlanPolygons(dtPolyRef startRef, Vec3 start, dtPolyRef endRef, Vec3 goal, std::vector<dtPolyRef>& polys,
                      Vec3& end, bool& partial, std::vector<float>* portals = nullptr);
    /// Where a searched corridor ends (the goal, or the point of its last polygon nearest the
    /// goal when it stops short) and whether it is partial; false when there is no corridor.
    bool EndOfCorridor(const NavInternal::PolySearchResult& found, dtPolyRef endRef, Vec3 goal,
                       const std::vector<dtPolyRef>& polys, Vec3& end, bool& partial) const;
    /// `p` snapped as path ends are: within 2 × agentRadius sideways and agentHeight up or down.
    NavInternal::PathEnd SnapPathEnd(Vec3 p) const;
    /// The first corner of every path from `start`; false when it cannot be clamped.
    bool StartCorner(const NavInternal::PathEnd& start, Vec3& first) const;
    /// Fills `path` from a searched corridor `polys` toward `goal`: status, cost and the corners
    /// from `first` (StartCorner's) to where the corridor ends.
    void WritePath(Vec3 first, const NavInternal::PathEnd& goal, const NavInternal::PolySearchResult& found,
                   const std::vector<dtPolyRef>& polys, const std::vector<float>& portals, NavPath& path) const;

    // ---- agents (NavWorldAgents.cpp) ----
    NavInternal::CrowdParams ParamsOf(const NavAgent& a) const;
    void InitCrowd();
    bool PlaceAgent(NavAgent& a, Vec3 position);
    void PlacePendingAgents();
    void LeaveCrowd(NavAgent& a);
    void ReplaceAfterMove(NavAgent& a, Vec3 position);
    void SyncParams(NavAgent& a);
    void ApplyCorridor(NavAgent& a, const std::vector<dtPolyRef>& polys, Vec3 end);
    bool PlanAgentTo(NavAgent& a, Vec3 target);
    void CheckArrival(NavAgent& a, float dt);
    void WriteBack(NavAgent& a, float dt);

    // ---- what NavAgent asks (NavWorldAgents.cpp) ----
    bool AgentSetDestination(NavAgent& a, Vec3 target);
    bool AgentSetPath(NavAgent& a, const NavPath& path);
    void AgentResetPath(NavAgent& a);
    bool AgentWarp(NavAgent& a, Vec3 position);
    Vec3 AgentVelocity(const NavAgent& a) const;
    float AgentRemainingDistance(const NavAgent& a) const;
    bool AgentReplanned(const NavAgent& a) const;
};

}  // namespace Engine
