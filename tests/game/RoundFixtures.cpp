// Round test helpers over the real game.
#include "tests/game/RoundFixtures.h"

#include <stdexcept>

#include "game/gameplay/UnitsRoster.h"
#include "game/settings/GameSettings.h"

namespace TestSupport {

using namespace Orvekin::Gameplay;

nlohmann::json FixtureCatalogue(const std::string& level, int charges) {
    // The outer braces are the array's list and the next pair its one entry, which becomes an
    // object because each innermost pair starts with a string key.
    return nlohmann::json::array({{{"prefab", "levels/fixtures/" + level}, {"charges", charges}}});
}

GameHarness::Options FixtureGame(const std::string& level, int charges) {
    GameHarness::Options o;
    o.levels = FixtureCatalogue(level, charges);
    return o;
}

std::vector<Human*> LiveHumans() {
    std::vector<Human*> out;
    // Copies plain pointers and skips refs that hold no human, so a caller such as TurnEveryHuman
    // does not walk the roster's own container while its humans turn.
    for (const Engine::Ref<Human>& h : UnitsRoster::Instance()->Humans())
        if (h) out.push_back(h.Get());
    return out;
}

Human& HumanNamed(const std::string& name) {
    for (Human* h : LiveHumans())
        if (h->GetObject().Name() == name) return *h;
    throw std::runtime_error("no live human " + name);
}

size_t ZombieCount() { return UnitsRoster::Instance()->Zombies().size(); }

Zombie& SpawnZombie(Engine::Vec3 position) {
    return Orvekin::Settings::GameSettings::Instance()->ZombiePrefab().Instantiate(position, Engine::Quat::Identity());
}

void TurnEveryHuman() {
    for (Human* h : LiveHumans()) h->TurnToZombie();
}

size_t CountEvents(const GameHarness& game, const std::string& kind, const std::string& field, const nlohmann::json& value) {
    size_t n = 0;
    // The field is looked for first, since reading an absent key of a const json value is
    // undefined; a match adds 1, anything else 0.
    for (const auto& e : game.Events(kind)) n += e.contains(field) && e[field] == value;
    return n;
}

std::vector<std::string> EventTrail(GameHarness& game, size_t from) {
    std::vector<std::string> out;
    const auto& events = game.App().GetService<Engine::EventLog>().Events();
    for (size_t i = from; i < events.size(); ++i) {
        const auto& e = events[i];
        std::string kind = e["kind"];
        if (kind == "log") continue;
        // The first of the three that holds a string wins: a save whose key is Progression_Level
        // becomes save:Progression_Level, while a record with none keeps its bare kind.
        for (const char* detail : {"state", "event", "key"})
            if (e.contains(detail) && e[detail].is_string()) {
                kind += ':';  // appended: ":" + std::string trips GCC 12's -O3 -Wrestrict false positive
                kind += e[detail].get<std::string>();
                break;
            }
        out.push_back(kind);
    }
    return out;
}

}  // namespace TestSupport
