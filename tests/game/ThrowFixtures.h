// Helpers of the throw tests: games on the Throw fixture or on a small level of chosen units,
// presses that put the aim marker on a chosen point, flasks launched from the shipped template
// and the frames a fall takes.
#pragma once

#include <string>
#include <vector>

#include "engine/math/Vec.h"
#include "game/gameplay/AimObject.h"
#include "game/gameplay/Flask.h"
#include "tests/game/GameHarness.h"

namespace TestSupport {

/// One unit of a test level: its template and where it stands.
struct PlacedUnit {
    std::string templatePath;  ///< "templates/units/Human"
    Engine::Vec3 position;
};

/// The Throw fixture (two tight groups, 3 charges by default), haptics on as on an iPhone.
GameHarness::Options ThrowGame(int charges = 3);
/// A walled 16 × 16 floor with `units` on it (the Throw fixture's geometry), haptics on.
GameHarness::Options UnitsGame(const std::vector<PlacedUnit>& units, int charges = 3);

/// Sets a field of Settings/GameSettings for this game ("aimOffset", "0").
void SetGameSetting(GameHarness& game, const std::string& field, const std::string& value);

/// Where a press puts the marker on `target`: the target less the aim's push.
Engine::Vec3 PressPointFor(Engine::Vec3 target);
/// Presses a little short of `target` and drags onto it, so the marker has moved and outlined
/// who is in reach; leaves the pointer held.
void AimAt(GameHarness& game, Engine::Vec3 target);
/// AimAt, then a release there: a flask is dropped on `target`.
void DropAt(GameHarness& game, Engine::Vec3 target);
/// The marker of the player aim, or nullptr.
Orvekin::Gameplay::AimObject* Marker();

/// A flask of the shipped flask template created at `spawn`, falling to `groundHeight`.
Orvekin::Gameplay::Flask& LaunchFlask(GameHarness& game, Engine::Vec3 spawn, float groundHeight = 0);
/// Steps until no flask is in the air; the frames it took (a failure past `maxFrames`).
int StepUntilLanded(GameHarness& game, int maxFrames = 240);

}  // namespace TestSupport
