// Sample levels built in code that show the navigation pieces together: a walled yard split by
// a divider with a gate, and a large field of random walls. Tests, benchmarks and docs use them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/math/Vec.h"

namespace Engine {

class NavAgent;
class NavObstacle;

/// Options of the gated yard.
struct GatedYardOptions {
    bool gateClosed = false;    ///< the gate starts closed
    bool northPassage = false;  ///< the divider also leaves a gap by the north wall
};

/// A 20 × 12 m floor (top at y = 0) with walls around it, split at x = 0 by a divider whose 2 m
/// opening at z ∈ [-1, 1] holds a gate.
struct GatedYard {
    Object* root = nullptr;
    Object* floor = nullptr;
    Object* gate = nullptr;
    std::vector<Object*> walls;  ///< perimeter and divider pieces (the gate not included)

    static constexpr Vec3 kWest{-6, 0, 0};   ///< a point west of the divider
    static constexpr Vec3 kEast{6, 0, 0};    ///< its mirror east of the divider
    static constexpr float kGateHalfWidth = 1.0f;
    static constexpr float kNorthGapStart = 4.0f;  ///< the north passage spans z from here to the wall

    /// The gate's obstacle component.
    NavObstacle& GateObstacle() const;
    /// Closes (enables) or opens (disables) the gate.
    void SetGateClosed(bool closed) const;
};

/// Builds the yard under a root object named "Level".
GatedYard BuildGatedYard(App& app, GatedYardOptions options = {});

/// A square floor of `size` metres (top at y = 0, centred on the origin) with perimeter walls,
/// `wallCount` walls of 2 to 8 m at seeded random places and headings, and one gate.
struct WalledField {
    Object* root = nullptr;
    Object* floor = nullptr;
    Object* gate = nullptr;
    std::vector<Object*> walls;
    float size = 0;
};

/// Builds the field under a root object named "Field".
WalledField BuildWalledField(App& app, float size, int wallCount, uint64_t seed);

/// Adds a floor object: a NavSurface box 0.5 m deep whose top centre is at `top` (local to
/// `parent`), `width` along x and `depth` along z.
Object& AddFloor(App& app, Object* parent, std::string name, Vec3 top, float width, float depth);

/// Adds an object carrying a box obstacle of `size` (its y-rotation `yawDegrees`).
Object& AddWall(App& app, Object* parent, std::string name, Vec3 center, Vec3 size, float yawDegrees = 0);

/// Adds an object with a NavAgent at `position`.
NavAgent& AddAgent(App& app, std::string name, Vec3 position, Object* parent = nullptr);

}  // namespace Engine
