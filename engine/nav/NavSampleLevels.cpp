// Sample navigation levels: the gated yard and the random walled field.
#include "engine/nav/NavSampleLevels.h"

#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/math/Quat.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavObstacle.h"
#include "engine/nav/NavSurface.h"

namespace Engine {

namespace {
// Builds two sample levels, each under one root object: a floor carrying a NavSurface, and box
// walls and a gate carrying NavObstacles. Both builders lay the floor, then the perimeter, then
// the inner walls and gate through AddFloor and AddWall, and return pointers to what they made.
// Agents are added separately.
constexpr float kWallHeight = 2.0f;
constexpr float kWallThickness = 0.4f;


/// Four walls standing on the edges of a width × depth floor.
void AddPerimeter(App& app, Object* parent, float width, float depth, std::vector<Object*>& out) {
    const float y = kWallHeight * 0.5f, t = kWallThickness;
    // Centres sit half a thickness inside the edge: for depth 12 the north wall spans z 5.6 to 6,
    // its outer face flush with the floor.
    out.push_back(&AddWall(app, parent, "WallNorth", {0, y, depth * 0.5f - t * 0.5f}, {width, kWallHeight, t}));
    out.push_back(&AddWall(app, parent, "WallSouth", {0, y, -depth * 0.5f + t * 0.5f}, {width, kWallHeight, t}));
    out.push_back(&AddWall(app, parent, "WallEast", {width * 0.5f - t * 0.5f, y, 0}, {t, kWallHeight, depth}));
    out.push_back(&AddWall(app, parent, "WallWest", {-width * 0.5f + t * 0.5f, y, 0}, {t, kWallHeight, depth}));
}
}  // namespace

Object& AddFloor(App& app, Object* parent, std::string name, Vec3 top, float width, float depth) {
    Object& floor = app.CreateObject(std::move(name), parent);
    // The slab is 0.5 thick, so its centre goes 0.25 down to put the upper face at top.y.
    floor.GetTransform().SetLocalPosition({top.x, top.y - 0.25f, top.z});
    floor.AddComponent<NavSurface>().size = {width, 0.5f, depth};
    return floor;
}

Object& AddWall(App& app, Object* parent, std::string name, Vec3 center, Vec3 size, float yawDegrees) {
    Object& wall = app.CreateObject(std::move(name), parent);
    wall.GetTransform().SetLocalPosition(center);
    wall.GetTransform().SetLocalRotation(Quat::Euler(0, yawDegrees, 0));
    wall.AddComponent<NavObstacle>().size = size;
    return wall;
}

NavAgent& AddAgent(App& app, std::string name, Vec3 position, Object* parent) {
    Object& obj = app.CreateObject(std::move(name), parent);
    // Placed before the component is added, so the agent starts from its final position.
    obj.GetTransform().SetPosition(position);
    return obj.AddComponent<NavAgent>();
}

// The gate must come from AddWall, which gives it the obstacle fetched here.
NavObstacle& GatedYard::GateObstacle() const { return *gate->GetComponent<NavObstacle>(); }

void GatedYard::SetGateClosed(bool closed) const { GateObstacle().SetEnabled(closed); }

GatedYard BuildGatedYard(App& app, GatedYardOptions options) {
    constexpr float kWidth = 20, kDepth = 12;
    GatedYard yard;
    yard.root = &app.CreateObject("Level");
    yard.floor = &AddFloor(app, yard.root, "Floor", {0, 0, 0}, kWidth, kDepth);
    AddPerimeter(app, yard.root, kWidth, kDepth, yard.walls);

    // The divider runs along x = 0 from the south wall to the gate and from the gate north,
    // stopping short of the north wall when the passage is wanted.
    const float y = kWallHeight * 0.5f, t = kWallThickness, g = GatedYard::kGateHalfWidth;
    const float south = -kDepth * 0.5f, north = options.northPassage ? GatedYard::kNorthGapStart : kDepth * 0.5f;
    // Each half spans from its outer end to the gate's edge; with g at 1, south -6 gives centre
    // -3.5 and length 5.
    yard.walls.push_back(&AddWall(app, yard.root, "DividerSouth", {0, y, (south - g) * 0.5f}, {t, kWallHeight, -g - south}));
    yard.walls.push_back(&AddWall(app, yard.root, "DividerNorth", {0, y, (north + g) * 0.5f}, {t, kWallHeight, north - g}));
    yard.gate = &AddWall(app, yard.root, "Gate", {0, y, 0}, {t, kWallHeight, 2 * g});
    yard.SetGateClosed(options.gateClosed);
    return yard;
}

WalledField BuildWalledField(App& app, float size, int wallCount, uint64_t seed) {
    WalledField field;
    field.size = size;
    field.root = &app.CreateObject("Field");
    field.floor = &AddFloor(app, field.root, "Floor", {0, 0, 0}, size, size);
    AddPerimeter(app, field.root, size, size, field.walls);
    RandomSource rng(seed);
    // Centres keep 4 from the edge, half the longest wall, so size must be above 8 to leave a
    // range.
    const float reach = size * 0.5f - 4;
    for (int i = 0; i < wallCount; ++i) {
        // Braces evaluate left to right, so x is drawn before z and a seed repeats its field.
        const Vec3 center{rng.Range(-reach, reach), kWallHeight * 0.5f, rng.Range(-reach, reach)};
        const float length = rng.Range(2.0f, 8.0f);
        // A first draw of 0 allows a slanted wall; otherwise the yaw is a multiple of 90 degrees.
        const float yaw = rng.Range(0, 3) == 0 ? rng.Range(0.0f, 180.0f) : 90.0f * static_cast<float>(rng.Range(0, 2));
        field.walls.push_back(&AddWall(app, field.root, "Wall" + std::to_string(i), center,
                                       {length, kWallHeight, kWallThickness}, yaw));
    }
    // Fixed at the centre, whatever the seed.
    field.gate = &AddWall(app, field.root, "Gate", {0, kWallHeight * 0.5f, 0}, {4, kWallHeight, kWallThickness});
    return field;
}

}  // namespace Engine
