// Screen test helpers over the real Game scene.
#include "tests/game/ScreenFixtures.h"

#include <cmath>
#include <stdexcept>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace TestSupport {

Engine::Object& SceneObject(GameHarness& game, const std::string& path) {
    Engine::Object* found = game.App().ActiveScene().Find(path);
    if (!found) throw std::runtime_error("the scene has no object " + path);
    return *found;
}

Orvekin::UI::Screen& ScreenPanel(GameHarness& game, const std::string& name) {
    auto* screen = SceneObject(game, "ScreensCanvas/Screens/" + name).GetComponent<Orvekin::UI::Screen>();
    if (!screen) throw std::runtime_error(name + " carries no Screen");
    return *screen;
}

float Opacity(const Orvekin::UI::Screen& screen) { return screen.GetComponent<Engine::CanvasGroup>()->Alpha(); }

bool Touchable(const Orvekin::UI::Screen& screen) {
    const auto* group = screen.GetComponent<Engine::CanvasGroup>();
    // Both flags are needed, so a panel with just one of them set counts as not touchable. The
    // panel must carry a CanvasGroup.
    return group->Interactable() && group->BlocksRaycasts();
}

Engine::Vec2 CentreOf(GameHarness& game, const std::string& path) {
    // The cast yields null for an object with a plain transform, which has no rectangle to tap.
    auto* rect = dynamic_cast<Engine::RectTransform*>(&SceneObject(game, path).GetTransform());
    if (!rect) throw std::runtime_error(path + " has no rect");
    const auto corners = rect->GetWorldCorners();
    // Corners 0 and 2 lie on a diagonal, so their midpoint is the centre: (100, 200) and (300,
    // 260) give (200, 230).
    return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
}

void Tap(GameHarness& game, const std::string& path) {
    const Engine::Vec2 at = CentreOf(game, path);
    game.PointerDown(at);
    game.PointerUp(at);
}

// The small margin keeps float noise from adding a frame: 0.25 s stays at 15 even if the product
// lands just above it, while 0.26 s, 15.6, becomes 16.
int Frames(float seconds) { return static_cast<int>(std::ceil(seconds * 60.0f - 1e-3f)); }

}  // namespace TestSupport
