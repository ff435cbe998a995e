// ScreensSwitcher: on the parent of every screen panel. Before its first frame it shows the
// designer's default screen at once, hides the others at once, and from then on follows the
// round: its start shows the game screen (unless that is the default, already up), its win the
// completed screen, its loss the failed screen. The outgoing screen always fades out.
#pragma once

#include <vector>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Ref.h"
#include "game/enums/ScreenType.h"
#include "game/ui/Screen.h"

namespace Orvekin::UI {

/// Shows one screen at a time; needs a GameState in the scene that has not started its round yet
/// (the scene's startOrder puts this component first).
class ScreensSwitcher : public Engine::Component {
public:
    /// The screen last made visible, or nullptr (before start-up, or when it is gone).
    Screen* CurrentScreen() const { return currentScreen.Get(); }
    /// The screens found at start-up, in hierarchy order.
    const std::vector<Engine::Ref<Screen>>& Screens() const { return screens; }

    /// Collects the active screens below, shows the default one and subscribes to the round.
    void OnStart() override;

    static void Describe(Engine::TypeBuilder<ScreensSwitcher>& t) { t.Field("defaultScreen", &ScreensSwitcher::defaultScreen); }

private:
    /// Fades the current screen out and shows the first screen of `newActiveScreenType`; an
    /// out-of-range error when there is none (the old one is fading out by then).
    void ChangeScreen(Enums::ScreenType newActiveScreenType, bool instant);
    void ShowGame() { ChangeScreen(Enums::ScreenType::Game, false); }
    void ShowCompleted() { ChangeScreen(Enums::ScreenType::Completed, false); }
    void ShowFailed() { ChangeScreen(Enums::ScreenType::Failed, false); }

    Enums::ScreenType defaultScreen = Enums::ScreenType::Start;  ///< designer
    std::vector<Engine::Ref<Screen>> screens;
    Engine::Ref<Screen> currentScreen;
};

}  // namespace Orvekin::UI
