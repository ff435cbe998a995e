// The obstacle tests' yard and lookups.
#include "tests/game/ObstacleFixtures.h"

#include <stdexcept>

#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "engine/nav/NavWorld.h"
#include "game/gameplay/Level.h"
#include "tests/game/RoundFixtures.h"

namespace TestSupport {

using Orvekin::Gameplay::InteractiveObstacle;
using Orvekin::Gameplay::ObstaclesButton;

namespace {

// Positions are centres: the floor, 1 high at y = -0.5, has its top at 0, and a wall 1.6 high at y
// = 0.8 stands on it.
nlohmann::json Piece(const char* kind, const char* name, Engine::Vec3 position, Engine::Vec3 scale) {
    return {{"template", std::string("templates/") + kind}, {"name", name},
            {"transform", {{"position", {position.x, position.y, position.z}}, {"scale", {scale.x, scale.y, scale.z}}}}};
}

// Searches below the level in play, so a scene must be loaded. The first match wins when names
// repeat. The reference points into the scene and must not be kept across a reload.
template <class T>
T& Named(const std::string& name) {
    for (T* found : Orvekin::Gameplay::Level::Instance()->GetObject().GetComponentsInChildren<T>(true))
        if (found->GetObject().Name() == name) return *found;
    throw std::runtime_error("the level has nothing called " + name);
}

}  // namespace

nlohmann::json Hazard(const std::string& kind, const std::string& name, Engine::Vec3 position, const nlohmann::json& fields) {
    // Any kind other than FloorButton is taken to be an obstacle, so a new template with another
    // component needs its own case here.
    const char* type = kind == "FloorButton" ? "Orvekin.Gameplay.ObstaclesButton" : "Orvekin.Gameplay.InteractiveObstacle";
    nlohmann::json hazard = {{"template", "templates/obstacles/" + kind}, {"name", name}, {"id", name},
                             {"transform", {{"position", {position.x, position.y, position.z}}}}};
    // With no fields the key is left out altogether, and the instance keeps the template's values.
    if (!fields.empty()) hazard["overrides"] = {{"", {{"components", {{type, fields}}}}}};
    return hazard;
}

// Each divider is 4.5 wide and centred 3.75 from the middle, so it spans 1.5 to 6 and leaves the
// opening between them. The outer walls, 1 thick and centred at 6.5, have their inner faces at 6,
// the edge of the 12 by 12 floor.
GameHarness::Options YardGame(const nlohmann::json& hazards) {
    const nlohmann::json geometry = nlohmann::json::array({
        Piece("Floor", "Floor", {0, -0.5f, 0}, {12, 1, 12}),
        Piece("Wall", "WallNorth", {0, 0.8f, 6.5f}, {14, 1.6f, 1}),
        Piece("Wall", "WallSouth", {0, 0.8f, -6.5f}, {14, 1.6f, 1}),
        Piece("Wall", "WallEast", {6.5f, 0.8f, 0}, {1, 1.6f, 12}),
        Piece("Wall", "WallWest", {-6.5f, 0.8f, 0}, {1, 1.6f, 12}),
        Piece("Wall", "DividerWest", {-3.75f, 0.8f, 0}, {4.5f, 1.6f, 0.6f}),
        Piece("Wall", "DividerEast", {3.75f, 0.8f, 0}, {4.5f, 1.6f, 0.6f}),
    });
    const nlohmann::json level = {
        {"name", "TestYard"},
        {"components", {{{"type", "Orvekin.Gameplay.Level"}}}},
        {"children",
         {{{"name", "Geometry"}, {"children", geometry}},
          {{"name", "Hazards"}, {"children", hazards}},
          {{"name", "Units"},
           {"children", {{{"template", "templates/units/Human"}, {"name", "Human"}, {"transform", {{"position", {4, 0, 4}}}}}}}}}}};
    // The name given here and the path of the replaced file below must agree, as the level exists
    // only as this generated text.
    GameHarness::Options options = FixtureGame("TestYard");
    options.replacedFiles["levels/fixtures/TestYard.json"] = level.dump();
    return options;
}

InteractiveObstacle& ObstacleNamed(const std::string& name) { return Named<InteractiveObstacle>(name); }
ObstaclesButton& ButtonNamed(const std::string& name) { return Named<ObstaclesButton>(name); }

// Asks the running app's navigation world, so a GameHarness must be alive. The answer reflects the
// surface as last updated; after pressing a button, step the game before asking.
Engine::NavPathStatus PathStatus(Engine::Vec3 from, Engine::Vec3 to) {
    return Engine::App::Current()->GetService<Engine::NavWorld>().FindPath(from, to).status;
}

}  // namespace TestSupport
