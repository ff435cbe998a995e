// Helpers of the screen, settings and debug-strip tests: the Game scene's panels and buttons by
// path, taps at a control's centre as a finger would, and frames of the scene's fades.
#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/math/Vec.h"
#include "game/ui/Screen.h"
#include "tests/game/GameHarness.h"

namespace TestSupport {

/// The object at `path` of the active scene; throws naming the path when there is none.
Engine::Object& SceneObject(GameHarness& game, const std::string& path);
/// The screen panel ScreensCanvas/Screens/<name> ("Start", "Game", "Completed", "Failed").
Orvekin::UI::Screen& ScreenPanel(GameHarness& game, const std::string& name);
/// The panel's opacity and whether it takes touches (its group interactable and blocking).
float Opacity(const Orvekin::UI::Screen& screen);
bool Touchable(const Orvekin::UI::Screen& screen);
/// The centre of the rectangle at `path` in screen pixels.
Engine::Vec2 CentreOf(GameHarness& game, const std::string& path);
/// A press and release at the centre of the rectangle at `path`, played in the next frame.
void Tap(GameHarness& game, const std::string& path);
/// Steps until `done()` holds; false after `maxFrames` frames without it.
template <class Pred>
bool StepUntil(GameHarness& game, Pred done, int maxFrames = 600) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        game.Step();
    }
    return done();
}
/// Frames of `seconds` at the harness's 60 frames a second, rounded up.
int Frames(float seconds);

/// Where the Game scene keeps its screens' buttons and the debug strip.
inline constexpr const char* kContinue = "ScreensCanvas/Screens/Completed/Content/Continue";
inline constexpr const char* kRestart = "ScreensCanvas/Screens/Failed/Content/Restart";
inline constexpr const char* kGear = "ScreensCanvas/Screens/Game/HUD/GearBack";
inline constexpr const char* kDebugStrip = "ScreensCanvas/Screens/Game/HUD/DebugStrip";

}  // namespace TestSupport
