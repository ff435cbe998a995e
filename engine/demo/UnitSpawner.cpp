// UnitSpawner: random surface placement of unit templates.
#include "engine/demo/UnitSpawner.h"

#include <cmath>
#include <numbers>

#include "engine/core/Error.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/math/Quat.h"
#include "engine/nav/NavWorld.h"
#include "engine/render/Outline.h"

namespace Engine::Demo {

namespace {
// Random points inside walls or past the floor are drawn again; a spawner that misses this
// often in a row stands where there is (almost) no surface.
constexpr int kAttemptsPerUnit = 16;
// How far a drawn point may lie from the surface and still be moved onto it; beyond that the draw
// counts as a miss.
constexpr float kSnapDistance = 0.5f;
}  // namespace

// Extras go out by spawn index in consecutive bands. With outlined 2, helmeted 3 and barred 1,
// units 0 and 1 are outlined, 2 to 4 get helmets, 5 gets a bar and the rest stay plain. A small
// `count` cuts the later bands short.
void UnitSpawner::OnStart() {
    if (!unit) throw Error(ErrorKind::Data, "UnitSpawner on '" + GetObject().Path() + "': field 'unit' is not set; name a template such as \"templates/SandboxUnit\"");
    units_.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Object* placed = SpawnOne();
        if (!placed)
            throw Error(ErrorKind::Data, "UnitSpawner on '" + GetObject().Path() + "' found no walkable surface within radius " +
                                             std::to_string(radius) + " of it; move it over the floor or widen 'radius'");
        // A template without an Outline is no error; its units are simply left as they are.
        if (i < outlined)
            if (Outline* outline = placed->GetComponent<Outline>()) outline->SetEnabled(true);
        if (helmet && i >= outlined && i < outlined + helmeted) helmet.Instantiate(placed);
        if (bar && i >= outlined + helmeted && i < outlined + helmeted + barred) bar.Instantiate(placed);
        // Added only after SpawnOne returns, since SpawnOne numbers the new unit by the current
        // size: the first is 0.
        units_.emplace_back(placed);
    }
}

Object* UnitSpawner::SpawnOne() {
    NavWorld& nav = App::Current()->GetService<NavWorld>();
    const Vec3 centre = GetTransform().Position();
    for (int attempt = 0; attempt < kAttemptsPerUnit; ++attempt) {
        const float angle = Random::Range(0.0f, 2 * std::numbers::pi_v<float>);
        // The square root spreads units evenly over the disc: with radius 18, a draw of 0.25 gives
        // 9, so a quarter of them fall within half the radius, which holds a quarter of the area.
        const float reach = radius * std::sqrt(Random::Value());
        const Vec3 wanted{centre.x + std::cos(angle) * reach, centre.y, centre.z + std::sin(angle) * reach};
        std::optional<Vec3> spot = nav.NearestSurfacePoint(wanted, kSnapDistance);
        if (!spot) continue;
        const Quat facing = Quat::Euler(0, Random::Range(0.0f, 360.0f), 0);
        Object& obj = unit.Instantiate(*spot, facing, &GetObject());
        obj.SetName(obj.Name() + " " + std::to_string(units_.size()));
        return &obj;
    }
    // Every draw missed; OnStart turns this null into an error that names the spawner.
    return nullptr;
}

}  // namespace Engine::Demo
