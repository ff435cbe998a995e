// Tutorial: the first level's hint overlay, on the root of its template (placed on the main canvas
// by the level loader on level number 0 until the tutorial is completed). It fades out when the
// player starts to aim, fades back in whenever the charge count goes up (a missed flask's charge
// coming back), and stores the tutorial as completed when the round is won. At the round's end it
// fades out for good, so no hint to aim stays under the completed or failed screen.
#pragma once

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"

namespace Orvekin::Gameplay {

/// The overlay's visibility; needs a CanvasGroup on its own object.
class Tutorial : public Engine::Component {
public:
    /// Seconds a fade in or out takes, on scaled time.
    static constexpr float kFadeDuration = 0.3f;

    /// The overlay's opacity now.
    float Opacity() const { return canvasGroup ? canvasGroup->Alpha() : 0.0f; }

    /// Finds the overlay's canvas group.
    void OnCreate() override;
    /// Takes the current charge count and follows aiming, the charges and the round's end.
    void OnStart() override;

    static void Describe(Engine::TypeBuilder<Tutorial>&) {}

private:
    /// Kills the running fade where it is, then fades to 1 (visible) or 0 over 0.3 s.
    void ToggleVisibility(bool isVisible);
    /// The player's charge count after every change: a rise shows the overlay.
    void CheckCharges(int charges);
    /// The round was won: the tutorial is never placed again.
    void CompleteTutorial();
    /// The player started to aim.
    void HideOnAim();
    /// The round was won or lost: fades out, and later charges (a win's bonus) show nothing.
    void HideForGood();

    Engine::Ref<Engine::CanvasGroup> canvasGroup;
    int chargesCount = 0;  ///< the charge count last seen
    bool visible = true;     ///< where the last fade goes (the authored opacity until the first)
    bool roundOver = false;  ///< the round has ended: the overlay stays hidden
};

}  // namespace Orvekin::Gameplay
