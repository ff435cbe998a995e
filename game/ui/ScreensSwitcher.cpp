// The switcher's start-up and its answers to the round's signals.
#include "game/ui/ScreensSwitcher.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "game/gameplay/GameState.h"

namespace Orvekin::UI {

using Enums::ScreenType;

// The outgoing panel is hidden before the search and always with a fade, whatever `instant` says.
// Asking for the type already up therefore hides and then shows the same panel: the second
// ToggleVisibility kills the first one's fade, so the panel stays active.
void ScreensSwitcher::ChangeScreen(ScreenType newActiveScreenType, bool instant) {
    if (currentScreen) currentScreen->ToggleVisibility(false, false);
    // The null test skips panels destroyed since start-up collected them.
    auto found = std::find_if(screens.begin(), screens.end(), [&](const Engine::Ref<Screen>& s) { return s && s->Type() == newActiveScreenType; });
    if (found == screens.end())
        throw Engine::Error(Engine::ErrorKind::OutOfRange, "ScreensSwitcher on '" + GetObject().Path() + "' has no active " +
                                                               Engine::EnumName(newActiveScreenType) +
                                                               " screen below it: every screen panel must be active as authored");
    currentScreen = *found;
    currentScreen->ToggleVisibility(true, instant);
}

void ScreensSwitcher::OnStart() {
    screens.clear();
    for (Screen* screen : GetObject().GetComponentsInChildren<Screen>()) screens.emplace_back(screen);
    ChangeScreen(defaultScreen, true);
    Gameplay::GameState* state = Gameplay::GameState::Instance();
    if (!state) throw Engine::Error(Engine::ErrorKind::MissingObject, "ScreensSwitcher on '" + GetObject().Path() + "' needs a GameState in the scene");
    // Only panels that were found subscribe, so a scene without a failed screen ignores a lost
    // round instead of reaching ChangeScreen's error.
    for (const Engine::Ref<Screen>& screen : screens) {
        switch (screen->Type()) {
            case ScreenType::Failed: state->OnRoundFail.Subscribe(this, &ScreensSwitcher::ShowFailed); break;
            case ScreenType::Completed: state->OnRoundComplete.Subscribe(this, &ScreensSwitcher::ShowCompleted); break;
            case ScreenType::Game:
                // Subscribing with Game as the default would make the round's start fade the
                // visible panel in again from nothing.
                if (defaultScreen != ScreenType::Game) state->OnRoundStart.Subscribe(this, &ScreensSwitcher::ShowGame);
                break;
            case ScreenType::Start: break;  // only ever shown as the default
        }
        // Hiding waits until the list is built, because an inactive panel would not have been
        // collected.
        if (screen->Type() != defaultScreen) screen->ToggleVisibility(false, true);
    }
}

}  // namespace Orvekin::UI
