// NavSettings validation: every field checked against the range Recast and Detour accept.
#include "engine/nav/NavSettings.h"

#include <cmath>
#include <string>

#include "engine/core/Error.h"
#include "engine/core/Format.h"
#include "engine/nav/internal/Crowd.h"

namespace Engine {

namespace {
// Throws an Argument error built from the field, its value and the fix. The first failed check
// ends Validate(), so a later check can rely on the earlier ones having passed.
void Require(bool ok, const char* field, const std::string& value, const char* fix) {
    if (!ok) throw Error(ErrorKind::Argument, Format("NavSettings.{0} is {1}: {2}", field, value, fix));
}
// NaN fails every comparison, so these also refuse it.
bool Within(float v, float lo, float hi) { return v >= lo && v <= hi; }
// Unlike Within with a lower end of 0, this refuses zero, which matters for cellSize and
// cellHeight because they are divided by below.
bool Positive(float v, float hi) { return v > 0 && v <= hi; }
}  // namespace

// The plain ranges come first and the relations between fields after them, so the quotients below
// are taken with cell sizes already known to be positive and finite. Moving a relation up would
// let it divide by zero.
void NavSettings::Validate() const {
    using detail::ToText;
    // Lengths stay at sizes a walking body has: beyond them cell and tile counts overflow.
    constexpr float kBody = 100, kReach = 1000;
    Require(Positive(agentRadius, kBody), "agentRadius", ToText(agentRadius), "give a radius above 0 and at most 100, such as 0.4");
    Require(Positive(agentHeight, kBody), "agentHeight", ToText(agentHeight), "give a height above 0 and at most 100, such as 2");
    Require(Within(maxClimb, 0, kBody), "maxClimb", ToText(maxClimb), "give a step height from 0 to 100, such as 0.4");
    // Written out because the upper end is open: 90 itself is refused, while 0 (flat floors only)
    // passes.
    Require(maxSlope >= 0 && maxSlope < 90, "maxSlope", ToText(maxSlope), "give an angle from 0 to below 90 degrees, such as 45");
    Require(Positive(cellSize, kBody), "cellSize", ToText(cellSize), "give a cell size above 0 and at most 100, such as 0.2");
    Require(Positive(cellHeight, kBody), "cellHeight", ToText(cellHeight), "give a cell height above 0 and at most 100, such as 0.1");
    // With the default cellSize of 0.2 the radius must be at least 0.1.
    Require(agentRadius >= cellSize * 0.5f, "agentRadius", ToText(agentRadius),
            "keep it at least half of cellSize, or lower cellSize");
    Require(agentHeight >= cellHeight * 3, "agentHeight", ToText(agentHeight),
            "keep it at least three times cellHeight, or lower cellHeight");
    // BuildMesh rounds this quotient up to whole cells, so staying below 255 gives at most 255.
    // The defaults give 2 / 0.1, or 20 cells.
    Require(agentHeight / cellHeight < 255, "agentHeight", ToText(agentHeight),
            "keep agentHeight / cellHeight below 255: raise cellHeight");
    Require(maxClimb / cellHeight < 255, "maxClimb", ToText(maxClimb), "keep maxClimb / cellHeight below 255: raise cellHeight");
    // In floating point: a radius of many cells must not overflow the count before it is refused.
    const double borderCells = std::ceil(static_cast<double>(agentRadius) / cellSize) + 3;
    // The defaults give ceil(0.4 / 0.2) + 3 = 5 border cells, so tileSize may run from 8 to 255 -
    // 10 = 245. The limit shrinks as the radius grows: above 120 cells of radius it falls below 8
    // and no tileSize passes.
    Require(tileSize >= 8 && tileSize <= 255 - 2 * borderCells, "tileSize", ToText(tileSize),
            "give 8 to about 240 cells (layers hold at most 255 cells with their border), such as 32");
    Require(maxAgents >= 1 && maxAgents <= 65536, "maxAgents", ToText(maxAgents), "give 1 to 65536 agents");
    Require(Positive(maxAgentRadius, kBody), "maxAgentRadius", ToText(maxAgentRadius), "give a radius above 0 and at most 100, such as 1");
    Require(maxObstacles >= 1 && maxObstacles <= 65535, "maxObstacles", ToText(maxObstacles), "give 1 to 65535 boxes");
    Require(avoidanceQuality >= 0 && avoidanceQuality <= 3, "avoidanceQuality", ToText(avoidanceQuality),
            "give 0, 1, 2 or 3");
    Require(Within(separationWeight, 0, kReach), "separationWeight", ToText(separationWeight),
            "give 0 to 1000, such as 2");
    // The limit is the crowd's own constant, while the 16 in the text is typed by hand: change
    // both together.
    Require(maxNeighbours >= 1 && maxNeighbours <= NavInternal::Crowd::kNeighbourLimit, "maxNeighbours",
            ToText(maxNeighbours), "give 1 to 16 agents, such as 6");
    Require(Within(collisionQueryRadii, 1, 20), "collisionQueryRadii", ToText(collisionQueryRadii),
            "give 1 to 20 body radii, such as 4");
    Require(Positive(arriveDistance, kBody), "arriveDistance", ToText(arriveDistance),
            "give a distance above 0 and at most 100, such as 0.05");
    Require(Positive(destinationSearch, kReach), "destinationSearch", ToText(destinationSearch),
            "give a distance above 0 and at most 1000, such as 10");
}

}  // namespace Engine
