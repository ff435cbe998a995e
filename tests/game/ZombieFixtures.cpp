// Zombie test helpers over the real game.
#include "tests/game/ZombieFixtures.h"

#include <stdexcept>

#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "game/gameplay/LevelLoader.h"
#include "tests/game/RoundFixtures.h"

namespace TestSupport {

namespace {

// Builds small test levels as JSON and gives them to the real game as replaced resource files, so
// they go through the same loading as shipped levels. ArenaGame turns an Arena into a floor, walls
// and standing people, with QuietArena and Pen supplying ready-made pieces for it. LevelObject and
// EventsWhere serve the other end, finding objects and recorded events once the game runs.
nlohmann::json Vec(Engine::Vec3 v) { return {v.x, v.y, v.z}; }

// A human with nothing but its collider and its Human: it stays where the test puts it.
constexpr const char* kStandingHuman = R"({"name": "Standing", "layer": "Humans", "components": [
  {"type": "Engine.MeshRenderer", "mesh": "Humanoid"},
  {"type": "Engine.CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.3, "height": 1.8},
  {"type": "Orvekin.Gameplay.Human"}]})";
// Differs from the standing human only in its last component; the health comes from ArenaGame for
// each boss.
constexpr const char* kStandingBoss = R"({"name": "StandingBoss", "layer": "Humans", "components": [
  {"type": "Engine.MeshRenderer", "mesh": "Humanoid"},
  {"type": "Engine.CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.3, "height": 1.8},
  {"type": "Orvekin.Gameplay.Boss"}]})";

}  // namespace

GameHarness::Options ArenaGame(const Arena& arena) {
    nlohmann::json children = nlohmann::json::array();
    // Centred at -0.5 and one unit high, the floor has its top at y 0, where the walls of Pen
    // stand.
    children.push_back({{"template", "templates/Floor"},
                        {"name", "Floor"},
                        {"transform", {{"position", {0, -0.5, 0}}, {"scale", {arena.floorSize, 1, arena.floorSize}}}}});
    for (const Arena::Wall& w : arena.walls)
        children.push_back({{"template", "templates/Wall"}, {"name", w.name}, {"transform", {{"position", Vec(w.center)}, {"scale", Vec(w.size)}}}});
    for (const Arena::Person& p : arena.humans) {
        // A health above 0 is what makes a person a boss; 0 or less gives a plain human.
        nlohmann::json h = {{"template", p.bossHealth > 0 ? "templates/TestStandingBoss" : "templates/TestStandingHuman"},
                            {"name", p.name},
                            {"transform", {{"position", Vec(p.position)}}}};
        // Set on the instance, so bosses of different health can share one template.
        if (p.bossHealth > 0)
            h["overrides"] = {{"", {{"components", {{"Orvekin.Gameplay.Boss", {{"health", p.bossHealth}}}}}}}};
        children.push_back(std::move(h));
    }
    // The extra braces around the component matter: they make a list holding one object, where one
    // pair fewer would give a bare object.
    nlohmann::json level = {{"name", "Arena"}, {"components", {{{"type", "Orvekin.Gameplay.Level"}}}}, {"children", children}};

    nlohmann::json settings = nlohmann::json::parse(SourceResourceText("Settings/GameSettings.json"));
    // Keys named by the arena replace the shipped ones, a key set to null is removed, and all
    // others keep their source values.
    settings["zombieSettings"].merge_patch(arena.zombieSettings);

    // The level name has to match the file name in the next line, or the game would look for a
    // level that is not there.
    GameHarness::Options o = FixtureGame("TestArena", arena.charges);
    o.replacedFiles["levels/fixtures/TestArena.json"] = level.dump();
    o.replacedFiles["templates/TestStandingHuman.json"] = kStandingHuman;
    o.replacedFiles["templates/TestStandingBoss.json"] = kStandingBoss;
    o.replacedFiles["Settings/GameSettings.json"] = settings.dump();
    return o;
}

Arena QuietArena() {
    Arena a;
    a.zombieSettings = {{"noLifespan", true}};
    return a;
}

// Walls are 0.4 thick and 1.6 high, centred at 0.8 so that they stand on y 0. North and south run
// 0.4 longer to close the corners: with half 2 they are 4.4 long, the other two 4, and the free
// space inside is 3.6 across. PenGate is a wall like the rest, with a name of its own to look it
// up by.
std::vector<Arena::Wall> Pen(float x, float z, float half) {
    return {{"PenNorth", {x, 0.8f, z + half}, {2 * half + 0.4f, 1.6f, 0.4f}},
            {"PenSouth", {x, 0.8f, z - half}, {2 * half + 0.4f, 1.6f, 0.4f}},
            {"PenEast", {x + half, 0.8f, z}, {0.4f, 1.6f, 2 * half}},
            {"PenGate", {x - half, 0.8f, z}, {0.4f, 1.6f, 2 * half}}};
}

// Searches the active scene depth first, taking the last root and the last child first, so use
// unique names: among duplicates the first one met wins. Needs a current App, and throws when
// nothing matches so that callers never hold a null.
Engine::Object& LevelObject(const std::string& name) {
    std::vector<Engine::Object*> stack;
    for (Engine::Object* root : Engine::App::Current()->ActiveScene().Roots()) stack.push_back(root);
    while (!stack.empty()) {
        Engine::Object* o = stack.back();
        stack.pop_back();
        if (o->Name() == name) return *o;
        for (Engine::Object* child : o->Children()) stack.push_back(child);
    }
    throw std::runtime_error("no object " + name);
}

std::vector<nlohmann::json> EventsWhere(const GameHarness& game, const std::string& kind, const std::string& field,
                                        const nlohmann::json& value) {
    std::vector<nlohmann::json> out;
    // The test for the field comes first because indexing a const JSON object with a missing key
    // is undefined. Matches are copied out in recorded order.
    for (const auto& e : game.Events(kind))
        if (e.contains(field) && e[field] == value) out.push_back(e);
    return out;
}

}  // namespace TestSupport
