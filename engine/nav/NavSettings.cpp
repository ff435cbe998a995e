// NavSettings validation: every field checked against the range Recast and Detour accept.
#include "engine/nav/NavSettings.h"

#include <cmath>
#include <string>

#include "engine/core/Error.h"
#include "engine/core/Format.h"

namespace Engine {

namespace {
void Require(bool ok, const char* field, const std::string& value, const char* fix) {
    if (!ok) throw Error(ErrorKind::Argument, Format("NavSettings.{0} is {1}: {2}", field, value, fix));
}
bool Positive(float v) { return std::isfinite(v) && v > 0; }
}  // namespace

void NavSettings::Validate() const {
    using detail::ToText;
    Require(Positive(agentRadius), "agentRadius", ToText(agentRadius), "give a radius above 0, such as 0.4");
    Require(Positive(agentHeight), "agentHeight", ToText(agentHeight), "give a height above 0, such as 2");
    Require(std::isfinite(maxClimb) && maxClimb >= 0, "maxClimb", ToText(maxClimb), "give a step height of 0 or more, such as 0.4");
    Require(std::isfinite(maxSlope) && maxSlope >= 0 && maxSlope < 90, "maxSlope", ToText(maxSlope),
            "give an angle from 0 to below 90 degrees, such as 45");
    Require(Positive(cellSize), "cellSize", ToText(cellSize), "give a cell size above 0, such as 0.2");
    Require(Positive(cellHeight), "cellHeight", ToText(cellHeight), "give a cell height above 0, such as 0.1");
    Require(agentRadius >= cellSize * 0.5f, "agentRadius", ToText(agentRadius),
            "keep it at least half of cellSize, or lower cellSize");
    Require(agentHeight >= cellHeight * 3, "agentHeight", ToText(agentHeight),
            "keep it at least three times cellHeight, or lower cellHeight");
    Require(agentHeight / cellHeight < 255, "agentHeight", ToText(agentHeight),
            "keep agentHeight / cellHeight below 255: raise cellHeight");
    Require(tileSize >= 8 && tileSize <= 255 - 2 * (static_cast<int>(std::ceil(agentRadius / cellSize)) + 3), "tileSize",
            ToText(tileSize), "give 8 to about 240 cells (layers hold at most 255 cells with their border), such as 32");
    Require(maxAgents >= 1 && maxAgents <= 65536, "maxAgents", ToText(maxAgents), "give 1 to 65536 agents");
    Require(Positive(maxAgentRadius), "maxAgentRadius", ToText(maxAgentRadius), "give a radius above 0, such as 1");
    Require(maxObstacles >= 1 && maxObstacles <= 65535, "maxObstacles", ToText(maxObstacles), "give 1 to 65535 boxes");
    Require(avoidanceQuality >= 0 && avoidanceQuality <= 3, "avoidanceQuality", ToText(avoidanceQuality),
            "give 0, 1, 2 or 3");
    Require(std::isfinite(separationWeight) && separationWeight >= 0, "separationWeight", ToText(separationWeight),
            "give 0 or more, such as 2");
    Require(Positive(arriveDistance), "arriveDistance", ToText(arriveDistance), "give a distance above 0, such as 0.05");
    Require(Positive(destinationSearch), "destinationSearch", ToText(destinationSearch),
            "give a distance above 0, such as 10");
}

}  // namespace Engine
