// Registration of the Sandbox demo components; numeric fields are range-checked as they load,
// so a bad value is reported with its file, object and field.
#include "engine/demo/SandboxTypes.h"

#include <sstream>
#include <string>

#include "engine/assets/Template.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/demo/BurstEveryInterval.h"
#include "engine/demo/FrameTimeLabel.h"
#include "engine/demo/OutlinePulse.h"
#include "engine/demo/UnitSpawner.h"
#include "engine/demo/Wanderer.h"

namespace Engine::Demo {

namespace {

// Streaming gives the short form of a number: 0.0f becomes "0" and 0.5f becomes "0.5", where
// std::to_string would write "0.000000".
template <class V>
std::string Text(V v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

/// A numeric field whose value must pass `ok`; `range` says which values do ("above 0").
template <class T, class V, class Ok>
void Checked(TypeBuilder<T>& type, std::string name, V T::*member, std::string range, Ok ok) {
    // The captures are copies because the reader runs when a field is loaded, after this call and
    // its arguments are gone.
    type.Reader(std::move(name), [member, range, ok](T& owner, const nlohmann::json& j, LoadContext& ctx) {
        // The value is decoded into a local, so the check sees it before the owner's member is
        // written.
        V v{};
        FieldCodec<V>::Read(v, j, ctx);
        // With Above(..., 0.0f), a loaded -2 gives "expects a value above 0, got -2".
        if (!ok(v)) ctx.Fail("expects a value " + range + ", got " + Text(v));
        owner.*member = v;
    });
}

// The limit itself passes. V is deduced from both the member and the limit, so the literal needs
// the field's exact type: 0.0f for a float, 0 for an int.
template <class T, class V>
void AtLeast(TypeBuilder<T>& type, std::string name, V T::*member, V min) {
    Checked(type, std::move(name), member, "of at least " + Text(min), [min](V v) { return v >= min; });
}

template <class T, class V>
void Above(TypeBuilder<T>& type, std::string name, V T::*member, V min) {
    // The comparison is strict, so 0 is refused for a limit of 0. NaN fails it too, as it does in
    // AtLeast and Between.
    Checked(type, std::move(name), member, "above " + Text(min), [min](V v) { return v > min; });
}

// Both ends pass: with 0 and 1, the values 0 and 1 load and 1.5 is refused.
template <class T, class V>
void Between(TypeBuilder<T>& type, std::string name, V T::*member, V min, V max) {
    Checked(type, std::move(name), member, "from " + Text(min) + " to " + Text(max), [min, max](V v) { return v >= min && v <= max; });
}

}  // namespace

void RegisterSandboxTypes() {
    // The builder gets a name because the helpers take it by non-const reference and add one field
    // per call.
    auto wanderer = RegisterComponent<Wanderer>("Engine.Demo.Wanderer");
    Above(wanderer, "radius", &Wanderer::radius, 0.0f);
    AtLeast(wanderer, "minTrip", &Wanderer::minTrip, 0.0f);
    Above(wanderer, "walkSpeed", &Wanderer::walkSpeed, 0.0f);
    Above(wanderer, "runSpeed", &Wanderer::runSpeed, 0.0f);
    Between(wanderer, "runChance", &Wanderer::runChance, 0.0f, 1.0f);
    // Each pause is tested alone here; that pauseMax is not below pauseMin is checked in
    // Wanderer::OnStart, once both are loaded.
    AtLeast(wanderer, "pauseMin", &Wanderer::pauseMin, 0.0f);
    AtLeast(wanderer, "pauseMax", &Wanderer::pauseMax, 0.0f);

    auto spawner = RegisterComponent<UnitSpawner>("Engine.Demo.UnitSpawner").Field("unit", &UnitSpawner::unit);
    // UnitSpawner::OnStart casts this to size_t for reserve, where a negative count would turn
    // into an enormous size. Zero is allowed and spawns nothing.
    AtLeast(spawner, "count", &UnitSpawner::count, 0);
    Above(spawner, "radius", &UnitSpawner::radius, 0.0f);
    AtLeast(spawner, "outlined", &UnitSpawner::outlined, 0);
    spawner.Field("helmet", &UnitSpawner::helmet);
    AtLeast(spawner, "helmeted", &UnitSpawner::helmeted, 0);
    spawner.Field("bar", &UnitSpawner::bar);
    AtLeast(spawner, "barred", &UnitSpawner::barred, 0);

    auto burst = RegisterComponent<BurstEveryInterval>("Engine.Demo.BurstEveryInterval")
.Field("effect", &BurstEveryInterval::effect);
    Above(burst, "interval", &BurstEveryInterval::interval, 0.0f);
    AtLeast(burst, "delay", &BurstEveryInterval::delay, 0.0f);

    auto frameTime = RegisterComponent<FrameTimeLabel>("Engine.Demo.FrameTimeLabel");
    Between(frameTime, "frames", &FrameTimeLabel::frames, 1, 10000);

    auto pulse = RegisterComponent<OutlinePulse>("Engine.Demo.OutlinePulse");
    AtLeast(pulse, "minWidth", &OutlinePulse::minWidth, 0.0f);
    AtLeast(pulse, "maxWidth", &OutlinePulse::maxWidth, 0.0f);
    Above(pulse, "period", &OutlinePulse::period, 0.0f);
}

}  // namespace Engine::Demo
