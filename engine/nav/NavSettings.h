// NavSettings: the plain build and crowd settings of the walkable-surface navigation.
// Defaults suit the game's human-sized units; Validate() names the bad field and the fix.
#pragma once

namespace Engine {

/// How the walkable mesh is built and how agents are simulated.
struct NavSettings {
    float agentRadius = 0.4f;       ///< clearance kept from walls and floor edges, metres
    float agentHeight = 2.0f;       ///< headroom a walkable cell needs, metres
    float maxClimb = 0.4f;          ///< highest step an agent walks up, metres
    float maxSlope = 45.0f;         ///< steepest walkable slope, degrees
    float cellSize = 0.2f;          ///< horizontal voxel size, metres
    float cellHeight = 0.1f;        ///< vertical voxel size, metres
    int tileSize = 32;              ///< tile edge in cells (tiles are what obstacles rebuild)
    int maxAgents = 256;            ///< agents the crowd can hold at once
    float maxAgentRadius = 0.5f;    ///< typical largest agent radius; an agent whose polygon vanished looks for surface within 2 × it
    int maxObstacles = 1024;        ///< obstacle boxes the tile cache holds (long walls take several)
    int avoidanceQuality = 0;       ///< 0 (cheapest) … 3 (best) velocity sampling of agent avoidance
    float separationWeight = 0.0f;  ///< > 0: agents also push apart within their query range (keeps them off close destinations)
    int maxNeighbours = 6;          ///< nearest agents within its query range each agent steers round (1–16)
    /// How far, in its own body radii, an agent looks for other agents to avoid and walls to
    /// keep off (2 m for the default 0.5 m body). At 4, agents meeting head-on still step aside,
    /// and a dense crowd brushes more often than at 6 but overlaps as seldom (docs/nav.md).
    float collisionQueryRadii = 4.0f;
    float arriveDistance = 0.05f;   ///< an agent this close to its path end has arrived, metres
    float destinationSearch = 10.0f;///< how far SetDestination looks for surface around its point, metres

    /// Throws Engine::Error (Argument) naming the first bad field and how to fix it.
    void Validate() const;
};

}  // namespace Engine
