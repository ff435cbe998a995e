// Unit ids, kinds and the fields units show in events and world snapshots.
#include "game/gameplay/UnitRecords.h"

#include <cmath>

#include "engine/assets/TypeRegistry.h"
#include "engine/events/EventLog.h"
#include "game/gameplay/Boss.h"
#include "game/gameplay/Human.h"
#include "game/gameplay/HumanBehaviour.h"
#include "game/gameplay/HumanBonus.h"
#include "game/gameplay/UnitsRoster.h"
#include "game/gameplay/Zombie.h"

namespace Orvekin::Gameplay {

namespace {

// Millimetres are plenty to follow a unit, and keep the lines short.
double Millimetres(float metres) { return std::round(static_cast<double>(metres) * 1000.0) / 1000.0; }

nlohmann::json Position(const Engine::Component& unit) { return EventPosition(unit.GetTransform().Position()); }

// The fields humans and zombies share in a snapshot; UnitSnapshots adds those of each kind to the
// returned object.
nlohmann::json Basics(const Engine::Component& unit) {
    return {{"id", ObjectId(unit.GetObject())}, {"unit", UnitKind(unit)}, {"position", Position(unit)}};
}

}  // namespace

// An array of x, y and z, each rounded to three decimals: 1.23456 becomes 1.235.
nlohmann::json EventPosition(Engine::Vec3 p) { return {Millimetres(p.x), Millimetres(p.y), Millimetres(p.z)}; }

// Index 12 with generation 3 gives "12:3". Both parts are needed, since handles that differ only
// in generation would otherwise read as the same object.
std::string ObjectId(const Engine::Object& object) {
    Engine::HandleId id = object.Handle();
    return std::to_string(id.index) + ":" + std::to_string(id.generation);
}

const char* ZombieStateName(Zombie::State state) {
    switch (state) {
        case Zombie::State::Registered: return "registered";
        case Zombie::State::Chasing: return "chasing";
        case Zombie::State::Confused: return "confused";
        case Zombie::State::Celebrating: return "celebrating";
        case Zombie::State::Dead: return "dead";
    }
    // Reached only by a value outside the cases above. With no default label, compilers that check
    // switches can point out a state added without a name.
    return "unknown";
}

const char* UnitKind(const Engine::Component& unit) {
    // Bosses also turn up among the roster's humans, so this test must come before the Human one,
    // or they would read as "human".
    if (dynamic_cast<const Boss*>(&unit)) return "boss";
    if (dynamic_cast<const Human*>(&unit)) return "human";
    // The fallback for every component that is neither, not a test for Zombie.
    return "zombie";
}

void EmitUnitEvent(const char* event, const Engine::Component& unit, const nlohmann::json& extra) {
    nlohmann::json fields = {{"event", event}, {"unit", UnitKind(unit)}, {"id", ObjectId(unit.GetObject())},
                             {"name", unit.GetObject().Name()}, {"position", Position(unit)}};
    // Written last, so a key in extra replaces a standard field of the same name. It has to be a
    // JSON object or null: null adds nothing, while an array has no keys to read.
    for (auto it = extra.begin(); it != extra.end(); ++it) fields[it.key()] = it.value();
    Engine::EmitEvent("unit", std::move(fields));
}

nlohmann::json UnitSnapshots(const UnitsRoster& roster) {
    nlohmann::json units = nlohmann::json::array();
    for (const Engine::Ref<Human>& ref : roster.Humans()) {
        const Human* human = ref.Get();
        // A reference whose human is gone is skipped, so the list can be shorter than the roster.
        if (!human) continue;
        nlohmann::json u = Basics(*human);
        u["immune"] = human->ImmuneToFlask();
        const HumanBehaviour* behaviour = human->GetComponent<HumanBehaviour>();
        // A human without the behaviour component reads as not fleeing, so the key is there for
        // every human.
        u["fleeing"] = behaviour && behaviour->IsFleeing();
        u["outlined"] = human->Highlight() && human->Highlight()->IsOutlined();
        // Unlike the fields above, health and bonus are left out where they do not apply, so
        // readers must allow for a missing key.
        if (const auto* boss = dynamic_cast<const Boss*>(human)) u["health"] = boss->Health();
        if (const HumanBonus* bonus = human->GetComponent<HumanBonus>(); bonus && bonus->HasBonus()) u["bonus"] = Engine::EnumName(bonus->BonusType());
        units.push_back(std::move(u));
    }
    for (const Engine::Ref<Zombie>& ref : roster.Zombies()) {
        const Zombie* zombie = ref.Get();
        if (!zombie) continue;
        nlohmann::json u = Basics(*zombie);
        u["state"] = ZombieStateName(zombie->CurrentState());
        const Human* target = zombie->TargetHuman();
        u["target"] = target ? nlohmann::json(ObjectId(target->GetObject())) : nlohmann::json(nullptr);
        // Borrows the position rounding for its three decimals. An immortal zombie shows null,
        // which keeps the key present as with target.
        u["lifespan"] = zombie->Immortal() ? nlohmann::json(nullptr) : nlohmann::json(Millimetres(zombie->Lifespan()));
        units.push_back(std::move(u));
    }
    return units;
}

}  // namespace Orvekin::Gameplay
