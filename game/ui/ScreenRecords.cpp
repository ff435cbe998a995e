// The screens' world-snapshot fields, found from the canvases at the scene's root.
#include "game/ui/ScreenRecords.h"

#include <cmath>

#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "game/ui/ScreensSwitcher.h"

namespace Orvekin::UI {

namespace {

// Pixels to a tenth: a script taps at whole pixels anyway.
double Tenth(float v) { return std::round(static_cast<double>(v) * 10.0) / 10.0; }

nlohmann::json Centre(const Engine::Object& obj) {
    const auto* rect = dynamic_cast<const Engine::RectTransform*>(&obj.GetTransform());
    // Gives JSON null, so a control without a rect stays in the list with its name and path.
    if (!rect) return nullptr;
    const auto corners = rect->GetWorldCorners();  // lower-left, upper-left, upper-right, lower-right
    // Opposite corners average to the middle even when the rectangle is rotated: (100, 40) and
    // (301, 90) give [200.5, 65].
    return {Tenth((corners[0].x + corners[2].x) / 2), Tenth((corners[0].y + corners[2].y) / 2)};
}

}  // namespace

void ObserveScreens(nlohmann::json& world) {
    Engine::App* app = Engine::App::Current();
    // Without a running app the snapshot gets neither key; with one, `ui_buttons` is written even
    // when it is an empty array.
    if (!app) return;
    nlohmann::json buttons = nlohmann::json::array();
    const ScreensSwitcher* switcher = nullptr;
    for (const Engine::Object* root : app->ActiveScene().Roots()) {
        // The canvas must sit on the root object itself, and a root that fails this test is
        // skipped with everything below it.
        if (!root->IsActiveInHierarchy() || !root->GetComponent<Engine::Canvas>()) continue;
        // The first switcher found is kept; later canvases are not searched for another.
        if (!switcher) switcher = root->GetComponentInChildren<ScreensSwitcher>(true);
        for (const Engine::Selectable* control : root->GetComponentsInChildren<Engine::Selectable>()) {
            if (!control->IsInteractable()) continue;
            const Engine::Object& obj = control->GetObject();
            buttons.push_back({{"name", obj.Name()}, {"path", obj.Path()}, {"centre", Centre(obj)}});
        }
    }
    if (switcher) {
        const Screen* current = switcher->CurrentScreen();
        world["screen"] = current ? nlohmann::json(Engine::EnumName(current->Type())) : nlohmann::json();
    }
    world["ui_buttons"] = std::move(buttons);
}

}  // namespace Orvekin::UI
