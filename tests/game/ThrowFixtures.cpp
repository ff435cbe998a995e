// Throw test helpers over the real game.
#include "tests/game/ThrowFixtures.h"

#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/assets/Template.h"
#include "game/gameplay/PlayerAim.h"
#include "tests/game/RoundFixtures.h"

namespace TestSupport {

using Orvekin::Gameplay::AimObject;
using Orvekin::Gameplay::Flask;
using Orvekin::Gameplay::PlayerAim;

// Builds game options for throw tests and drives the aim through the harness's pointer. The aim's
// push is subtracted from a target to find where to press; AimAt leaves the pointer held there,
// DropAt adds the release, and StepUntilLanded can then count frames until the aim has no
// projectile in the air. The pointer helpers and Marker go through PlayerAim::Instance(), so the
// game scene must already be loaded.
GameHarness::Options ThrowGame(int charges) {
    GameHarness::Options o = FixtureGame("Throw", charges);
    o.platform = "iphone";  // haptics play on an iPhone only
    return o;
}

GameHarness::Options UnitsGame(const std::vector<PlacedUnit>& units, int charges) {
    std::string crowd;
    for (size_t i = 0; i < units.size(); ++i) {
        const Engine::Vec3 p = units[i].position;
        // The comma goes before each unit but the first, which keeps the joined JSON array valid;
        // an empty list leaves an empty array. Names count from 1, so units[0] becomes "Unit1".
        crowd += std::string(i ? ",\n" : "\n") + "{\"template\": \"" + units[i].templatePath + "\", \"name\": \"Unit" + std::to_string(i + 1) +
                 "\", \"transform\": {\"position\": [" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + "]}}";
    }
    GameHarness::Options o = FixtureGame("TestUnits", charges);
    o.platform = "iphone";
    o.replacedFiles["levels/fixtures/TestUnits.json"] = R"({"name": "TestUnits", "components": [{"type": "Orvekin.Gameplay.Level"}],
      "children": [
        {"template": "templates/Floor", "name": "Floor", "transform": {"position": [0, -0.5, 0], "scale": [16, 1, 16]}},
        {"template": "templates/Wall", "name": "WallNorth", "transform": {"position": [0, 0.8, 8.5], "scale": [18, 1.6, 1]}},
        {"template": "templates/Wall", "name": "WallSouth", "transform": {"position": [0, 0.8, -8.5], "scale": [18, 1.6, 1]}},
        {"name": "Crowd", "children": [)" + crowd + "]}]}";
    return o;
}

void SetGameSetting(GameHarness& game, const std::string& field, const std::string& value) {
    game.App().GetService<Engine::AssetCache>().SetField("Settings/GameSettings", field, value);
}

Engine::Vec3 PressPointFor(Engine::Vec3 target) { return target - PlayerAim::Instance()->AimPush(); }

void AimAt(GameHarness& game, Engine::Vec3 target) {
    const Engine::Vec3 at = PressPointFor(target);
    // The press starts half a unit short on z, so the move that follows is a real drag: with no
    // push, a target at z = 2 is pressed at 1.5 and dragged to 2. The step between them puts press
    // and drag in separate frames.
    game.PointerDownAt(at - Engine::Vec3{0, 0, 0.5f});
    game.Step();
    game.PointerMoveAt(at);
    game.Step();
}

void DropAt(GameHarness& game, Engine::Vec3 target) {
    AimAt(game, target);
    game.PointerUpAt(PressPointFor(target));
    game.Step();
}

AimObject* Marker() { return PlayerAim::Instance()->Marker(); }

Flask& LaunchFlask(GameHarness& game, Engine::Vec3 spawn, float groundHeight) {
    Engine::TemplateRef<Flask> flask{game.App().GetService<Engine::TemplateLibrary>().Get("templates/aim/Flask")};
    Flask& f = flask.Instantiate(spawn, Engine::Quat::Identity());
    // The landing point keeps the spawn's x and z, so the flask falls straight down.
    f.FallToPosition({spawn.x, groundHeight, spawn.z});
    return f;
}

int StepUntilLanded(GameHarness& game, int maxFrames) {
    for (int frames = 1; frames <= maxFrames; ++frames) {
        game.Step();
        // Checked after the step, so the result is at least 1, even if nothing was in the air to
        // begin with.
        if (PlayerAim::Instance()->ProjectilesInAir() == 0) return frames;
    }
    ADD_FAILURE() << "a flask is still in the air after " << maxFrames << " frames";
    return maxFrames;
}

}  // namespace TestSupport
