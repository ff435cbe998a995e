// Screen: one full-canvas panel of the user interface (start, game, completed or failed). It is
// shown and hidden through the canvas group on its own object: fades on scaled time, interaction
// off at once when hiding and on only once showing has finished, the object deactivated at the
// end of a fade out. Not the engine's Engine::Screen, which is the display's size in pixels.
#pragma once

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/enums/ScreenType.h"

namespace Orvekin::UI {

/// A screen panel; needs a rect and a CanvasGroup on its own object.
class Screen : public Engine::Component {
public:
    /// Which screen this panel is.
    Enums::ScreenType Type() const { return type; }
    /// Seconds the fade in and the fade out take.
    float FadeDuration() const { return fadeDuration; }
    /// Seconds before the fade in starts.
    float AppearDelay() const { return appearDelay; }

    /// Shows the panel (brought onto its anchor, active, faded in after its delay, touchable at
    /// the end) or hides it (untouchable at once, faded out, deactivated at the end); `instant`
    /// skips the fades.
    void ToggleVisibility(bool isVisible, bool instant);
    /// Sets the canvas group's interactable and blocks-touches flags both to `isActive`.
    void ToggleInteraction(bool isActive);

    /// Finds the panel's rectangle and canvas group.
    void OnCreate() override;

    // In data the type is "screenType": "type" names the component's class there.
    static void Describe(Engine::TypeBuilder<Screen>& t) {
        t.Field("screenType", &Screen::type).Field("fadeDuration", &Screen::fadeDuration).Field("appearDelay", &Screen::appearDelay);
    }

private:
    Enums::ScreenType type = Enums::ScreenType::Start;  ///< designer
    float fadeDuration = 0;                             ///< designer, seconds
    float appearDelay = 0;                              ///< designer, seconds; not used when hiding
    Engine::Ref<Engine::RectTransform> screenTransform;
    Engine::Ref<Engine::CanvasGroup> canvasGroup;
};

}  // namespace Orvekin::UI
