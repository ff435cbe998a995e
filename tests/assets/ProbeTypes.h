// Test types with a field of every kind the loaders read, registered for the asset tests.
#pragma once

#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/Template.h"
#include "engine/assets/TypeRegistry.h"

namespace ProbeTypes {

// Supplies the asset tests with an enum, a record, an asset, a component and a derived component,
// whose members Register() binds to the names used in JSON. A test calls Register() before it
// loads anything, so that those type and field names can be found. The counters edits and created
// are not registered, so data cannot set them by name; they count the calls to OnEdited and
// OnCreate.
enum class Mood { Calm = 0, Angry = 1 };

struct Entry {
    ORVEKIN_RECORD;
    std::string label;
    int count = 0;
};

struct ProbeSettings : Engine::Asset {
    float speed = 1;
    std::vector<Entry> entries;
    int edits = 0;
    void OnEdited() override { ++edits; }
};

struct Probe : Engine::Component {
    float speed = 0;
    int count = 0;
    bool flag = false;
    std::string text;
    Engine::Vec2 v2;
    Engine::Vec3 v3;
    Engine::Vec2i v2i;
    Engine::Quat rotation;
    Engine::Rgba colour;
    Mood mood = Mood::Calm;
    std::vector<int> numbers;
    Engine::Ref<Engine::Object> target;
    Engine::Ref<Probe> other;
    Engine::TemplateRef<Probe> spawn;
    ProbeSettings* settings = nullptr;
    Entry entry;
    int created = 0;
    void OnCreate() override { ++created; }
};

struct DerivedProbe : Probe {
    float extra = 0;
};

// Tests call this in their own setup, so the same types may be registered many times in one
// process, and the registry has to accept that. A member added to a type above stays unknown to
// JSON until it is bound here.
inline void Register() {
    using namespace Engine;
    RegisterEnum<Mood>("Tests.Mood", {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}});
    RegisterRecord<Entry>("Tests.Entry").Field("label", &Entry::label).Field("count", &Entry::count);
    RegisterAsset<ProbeSettings>("Tests.ProbeSettings").Field("speed", &ProbeSettings::speed).Field("entries", &ProbeSettings::entries);
    RegisterComponent<Probe>("Tests.Probe")
        .Field("speed", &Probe::speed)
        .Field("count", &Probe::count)
        .Field("flag", &Probe::flag)
        .Field("text", &Probe::text)
        .Field("v2", &Probe::v2)
        .Field("v3", &Probe::v3)
        .Field("v2i", &Probe::v2i)
        .Field("rotation", &Probe::rotation)
        .Field("colour", &Probe::colour)
        .Field("mood", &Probe::mood)
        .Field("numbers", &Probe::numbers)
        .Field("target", &Probe::target)
        .Field("other", &Probe::other)
        .Field("spawn", &Probe::spawn)
        .Field("settings", &Probe::settings)
        .Field("entry", &Probe::entry);
    // Names Probe as the base and lists just the field that this type adds.
    RegisterComponent<DerivedProbe>("Tests.DerivedProbe").Base<Probe>().Field("extra", &DerivedProbe::extra);
}

}  // namespace ProbeTypes
