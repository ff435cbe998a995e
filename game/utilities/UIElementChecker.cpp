// Pointer queries through the App's event system and pointer.
#include "game/utilities/UIElementChecker.h"

#include <algorithm>

#include "engine/core/App.h"
#include "engine/input/Pointer.h"
#include "engine/ui/EventSystem.h"

namespace Orvekin::Utilities {

namespace {

// Both queries cast a ray at the pointer's position at the time of the call and keep nothing
// between calls; one tests for any hit, the other for a hit on a listed object.
std::vector<Engine::UiHit> HitsUnderPointer() {
    Engine::App& app = *Engine::App::Current();
    return app.GetService<Engine::EventSystem>().RaycastAll(app.GetService<Engine::Pointer>().Position());
}

}  // namespace

bool UIElementChecker::IsPointerOverUIObject() { return !HitsUnderPointer().empty(); }

bool UIElementChecker::IsPointerOverSpecificUIObjects(std::span<const Engine::Object* const> objects) {
    const std::vector<Engine::UiHit> hits = HitsUnderPointer();
    return std::any_of(hits.begin(), hits.end(), [&](const Engine::UiHit& hit) {
        // Compares addresses, so an empty list, or a null entry beside a real hit, matches
        // nothing.
        return std::find(objects.begin(), objects.end(), hit.object) != objects.end();
    });
}

}  // namespace Orvekin::Utilities
