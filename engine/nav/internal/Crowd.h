// Crowd: the agents' step over Detour's pieces (path corridor, local boundary, velocity sampling,
// surface moves) with DetourCrowd's steering, separation, avoidance and collision rules, on
// per-agent arrays. Its own parts: a flat neighbour grid rebuilt every frame with agents sorted
// by cell, corners kept between frames while they are still the funnel's, corridor checks only
// after tiles were rebuilt, and paths planned at once by the caller's planner.
// Limits: ground polygons only (no off-mesh links), no velocity-driven agents.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <DetourLocalBoundary.h>
#include <DetourNavMeshQuery.h>
#include <DetourObstacleAvoidance.h>
#include <DetourPathCorridor.h>

#include "engine/math/Vec.h"
#include "engine/nav/internal/PolyGraph.h"

namespace Engine::NavInternal {

/// Steering behaviours an agent uses (bits of CrowdParams::flags).
enum CrowdFlag : uint8_t {
    kAnticipateTurns = 1,     ///< steer round the next corner instead of straight at it
    kAvoidAgents = 2,         ///< sample velocities that keep off neighbours and walls
    kSeparate = 4,            ///< push away from neighbours within the query range
    kOptimizeVisibility = 8,  ///< shortcut the corridor by a raycast toward the corner after next
    kOptimizeTopology = 16,   ///< now and then re-search the corridor's start
};

/// One agent's body and steering settings.
struct CrowdParams {
    float radius = 0.5f;
    float height = 2.0f;
    float maxAcceleration = 8.0f;
    float maxSpeed = 3.5f;
    float collisionQueryRange = 2.0f;    ///< how far neighbours and walls are looked for
    float pathOptimizationRange = 15.0f; ///< reach of the visibility shortcut
    float separationWeight = 0.0f;
    uint8_t flags = 0;                   ///< CrowdFlag bits
    uint8_t avoidanceLevel = 0;          ///< index of the avoidance sampling, 0 … kAvoidanceLevels − 1
    uint8_t avoidancePriority = 50;      ///< 0 most important: neighbours with a larger number are not avoided
};

/// Counts since the crowd began, for benchmarks and tests.
struct CrowdStats {
    uint64_t cornersFound = 0;  ///< funnels run for an agent's corners
    uint64_t cornersKept = 0;   ///< frames an agent's corners were still exact and kept
    uint64_t replans = 0;       ///< corridors planned anew by the crowd itself
};

/// Where an agent's move request stands.
enum class CrowdTarget : uint8_t { None, Failed, Valid };

/// Plans a corridor from `start` on `startRef` toward `goal` on `goalRef`: the polygons from the
/// start and the end point (on the last polygon). False when no corridor exists.
using CrowdPlanner = std::function<bool(dtPolyRef startRef, const float* start, dtPolyRef goalRef,
                                        const float* goal, std::vector<dtPolyRef>& polys, float* end)>;

class Crowd {
public:
    static constexpr int kNeighbourLimit = 16;  ///< most neighbours an agent may steer around
    static constexpr int kMaxCorners = 3;     ///< corners of the corridor ahead kept for steering
    static constexpr int kAvoidanceLevels = 4;

    Crowd();
    ~Crowd();
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;

    /// Room for `maxAgents`, each steering round its `maxNeighbours` nearest (1 to
    /// kNeighbourLimit); `maxAgentRadius` sizes the search for a lost agent's polygon. `query`,
    /// `graph` and `filter` must outlive the crowd. False when memory runs out or
    /// `maxNeighbours` is out of range. The avoidance levels are the four documented in
    /// docs/nav.md, cheapest first.
    bool Init(int maxAgents, int maxNeighbours, float maxAgentRadius, dtNavMeshQuery& query, const PolyGraph& graph,
              const dtQueryFilter& filter, CrowdPlanner planner);

    /// Adds an agent standing at `pos` on polygon `ref`; its slot, or -1 when the crowd is full.
    int Add(dtPolyRef ref, const float* pos, const CrowdParams& params);
    void Remove(int slot);
    CrowdParams& Params(int slot) { return params_[slot]; }

    /// Hands the agent a corridor ending at `end` on its last polygon; `targetRef` is the polygon
    /// of the requested end (the last polygon unless the corridor stops short).
    void SetCorridor(int slot, dtPolyRef targetRef, const float* end, const dtPolyRef* polys, int count);
    /// Plans from where the agent stands to `pos` on `ref` now.
    void RequestTarget(int slot, dtPolyRef ref, const float* pos);
    /// Drops the move request; the agent brakes.
    void ResetTarget(int slot);
    /// Tiles were rebuilt (and the graph with them): polygon references may have died, so the
    /// next step checks every corridor, and kept corners are recomputed.
    void MarkTilesChanged();

    /// Moves every agent by `dt` seconds (> 0).
    void Step(float dt);

    const float* Position(int slot) const { return &pos_[slot].x; }
    const float* Velocity(int slot) const { return &vel_[slot].x; }
    /// True when the agent lost the surface (its polygon died and none is near).
    bool Lost(int slot) const { return !walking_[slot]; }
    CrowdTarget Target(int slot) const { return target_[slot]; }
    /// The last re-plan could not reach the requested polygon.
    bool Partial(int slot) const { return partial_[slot] != 0; }
    const dtPathCorridor& Corridor(int slot) const { return corridors_[slot]; }
    /// Corners ahead (the start dropped), as of the last step.
    int CornerCount(int slot) const { return corners_[slot].count; }
    const float* Corner(int slot, int i) const { return &corners_[slot].verts[i * 3]; }
    /// The last corner is the corridor's end.
    bool CornersReachEnd(int slot) const { return corners_[slot].end; }
    const CrowdStats& Stats() const { return stats_; }

private:
    static constexpr int kKeptPortals = 16;
    /// The corners of one agent and what tells whether they still hold.
    struct Corners {
        float verts[kMaxCorners * 3];
        uint8_t count = 0;
        bool end = false;
        bool kept = false;      ///< may be reused while still exact
        int8_t turn = 0;        ///< side of the path's turn at the first corner
        int8_t cornerSide = 0;  ///< the first corner is the left (1) or right (-1) end of portals[portalCount]
        uint8_t portalCount = 0;
        int pathCount = 0;      ///< corridor length they were found on
        dtPolyRef firstPoly = 0;
        const float* portals[kKeptPortals];  ///< portals the way to the first corner crosses, then the one it ends
    };

    void CheckCorridors(float dt);
    void Replan(int slot);
    void OptimizeTopology(float dt);
    void BuildGrid();
    void FindNeighbours(int slot);
    void UpdateCorners(int slot);
    bool CornersStillHold(int slot) const;
    void FindCorners(int slot);
    void OptimizeVisibility(int slot);
    void Steer(int slot);
    void Avoid(int slot);
    void Integrate(int slot, float dt);
    void ResolveCollisions();
    void MoveOnSurface(int slot);

    dtNavMeshQuery* query_ = nullptr;
    const PolyGraph* graph_ = nullptr;
    const dtQueryFilter* filter_ = nullptr;
    CrowdPlanner planner_;
    int maxNeighbours_ = 6;
    float placementExtents_[3] = {};
    bool tilesChanged_ = false;
    unsigned frame_ = 0;
    CrowdStats stats_;
    dtObstacleAvoidanceQuery* avoidance_ = nullptr;
    dtObstacleAvoidanceParams levels_[kAvoidanceLevels] = {};

    // Per slot.
    std::vector<uint8_t> used_, walking_, partial_;
    std::vector<Vec3> pos_, vel_, dvel_, nvel_, disp_;
    std::vector<float> desiredSpeed_, replanTime_, topologyTime_;
    std::vector<CrowdParams> params_;
    std::vector<CrowdTarget> target_;
    std::vector<dtPolyRef> targetRef_;
    std::vector<Vec3> targetPos_;
    std::unique_ptr<dtPathCorridor[]> corridors_;
    std::unique_ptr<dtLocalBoundary[]> boundaries_;
    std::vector<Corners> corners_;
    std::vector<uint8_t> neighbourCount_;
    std::vector<int> neighbours_;  ///< maxNeighbours_ per slot
    std::vector<int> freeSlots_;
    std::vector<int> active_;      ///< slots in use, in slot order (the step's order)

    // The neighbour grid: walking agents sorted by cell, their positions copied alongside.
    float cellSize_ = 1, gridMin_[2] = {};
    int gridSize_[2] = {};
    std::vector<uint32_t> cellStart_;
    std::vector<Vec3> gridPos_;
    std::vector<float> gridHeight_;
    std::vector<int> gridSlot_;
    std::vector<uint32_t> cellOf_;    ///< per entry of active_: its cell
    std::vector<uint32_t> cellFill_;  ///< per cell: the next free place while sorting
    std::vector<dtPolyRef> scratchPolys_;
};

}  // namespace Engine::NavInternal
