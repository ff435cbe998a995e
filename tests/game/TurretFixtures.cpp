// Turret test helpers over the real game.
#include "tests/game/TurretFixtures.h"

#include "engine/assets/Template.h"
#include "engine/core/Object.h"
#include "engine/nav/NavAgent.h"
#include "tests/game/RoundFixtures.h"

namespace TestSupport {

using Orvekin::Gameplay::Turret;
using Orvekin::Gameplay::Zombie;

// Sets up turret scenes and reads back what the turrets did. TurretArena describes the ground,
// TurretGame turns it into options with a motionless bolt template added, and once that game runs,
// PlaceTurret and StillZombie put units into its scene. The remaining helpers only read: logged
// events, bolts at the scene's roots and the aiming angle.
Arena TurretArena() {
    Arena a;
    a.floorSize = 24;
    a.humans = {{"Penned", {9, 0, 9}}};
    // The walls stand 1.5 from the human and are 0.4 thick, which leaves a cell 2.6 wide; the 3.4
    // long north and south walls close the corners.
    a.walls = {{"PenNorth", {9, 0.8f, 10.5f}, {3.4f, 1.6f, 0.4f}},
               {"PenSouth", {9, 0.8f, 7.5f}, {3.4f, 1.6f, 0.4f}},
               {"PenEast", {10.5f, 0.8f, 9}, {0.4f, 1.6f, 3}},
               {"PenWest", {7.5f, 0.8f, 9}, {0.4f, 1.6f, 3}}};
    a.zombieSettings = {{"noLifespan", true}};
    return a;
}

GameHarness::Options TurretGame(const Arena& arena) {
    GameHarness::Options o = ArenaGame(arena);
    nlohmann::json bolt = nlohmann::json::parse(SourceResourceText("templates/hazards/Bolt.json"));
    // Edits a parsed copy of the shipped bolt, so everything but its speed stays as shipped.
    bolt["components"][0]["velocity"] = 0;
    o.replacedFiles[std::string(kStillBolt) + ".json"] = bolt.dump();
    return o;
}

Turret& PlaceTurret(Engine::Vec3 at, float yaw, const nlohmann::json& fields) {
    // As a level places it: the template with overrides of its Turret's fields.
    const nlohmann::json instance = {{"template", "templates/hazards/Turret"},
                                     {"overrides", {{"Head", {{"components", {{"Orvekin.Gameplay.Turret", fields}}}}}}}};
    std::vector<std::string> stack;
    Engine::TemplateLibrary& library = Engine::App::Current()->GetService<Engine::TemplateLibrary>();
    const Engine::Template placed("tests/PlacedTurret", library.Expand(instance, "tests/PlacedTurret.json", stack));
    Engine::Object& root = Engine::Instantiate(placed, at, Engine::Quat::Euler(0, yaw, 0));
    // The Turret component sits on the "Head" child, not on the root, hence the search below it.
    return *root.GetComponentInChildren<Turret>(true);
}

Zombie& StillZombie(Engine::Vec3 at) {
    Zombie& zombie = SpawnZombie(at);
    zombie.Agent().SetEnabled(false);
    return zombie;
}

std::vector<nlohmann::json> TurretEvents(const GameHarness& game, const Turret& turret, const std::string& event) {
    std::vector<nlohmann::json> out;
    // Events are matched by object path, so turrets told apart here need different paths.
    for (const nlohmann::json& e : EventsWhere(game, "turret", "name", turret.GetObject().Path()))
        if (e["event"] == event) out.push_back(e);
    return out;
}

std::vector<Orvekin::Gameplay::Projectile*> Bolts() {
    std::vector<Orvekin::Gameplay::Projectile*> out;
    for (Engine::Object* root : Engine::App::Current()->ActiveScene().Roots())
        if (auto* bolt = root->GetComponent<Orvekin::Gameplay::Projectile>(); bolt && !root->IsDestroying()) out.push_back(bolt);
    return out;
}

float AngleToTarget(const Turret& turret) {
    const Engine::Transform& t = turret.GetTransform();
    // The turret must have a target when this is called.
    Engine::Vec3 forward = t.Forward(), to = turret.Target()->GetTransform().Position() - t.Position();
    // Dropping the height of both vectors leaves only the turn around the vertical axis.
    forward.y = to.y = 0;
    return Engine::Angle(forward, to);
}

}  // namespace TestSupport
