// TimeButton: the on-screen game-speed switch. Hidden (inactive, transparent, parked at
// horizontalOffset) until the time burst starts; then it slides in and fades in with the
// increased-speed look. A tap switches the speed between the level's burst value and normal
// through the time-scale manager, and the look follows the speed. At the round's end it becomes
// untouchable at once and slides out.
#pragma once

#include <array>
#include <string>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Ref.h"
#include "engine/registry/SpriteField.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiImage.h"
#include "game/gameplay/TimeManager.h"

namespace Orvekin::UI {

/// The game-speed button; needs a Button (whose target graphic is a UiImage), a RectTransform
/// and a CanvasGroup on its own object.
class TimeButton : public Engine::Component {
public:
    /// Seconds the slide and the fades take, on scaled time.
    static constexpr float kSlideDuration = 0.25f;
    /// Wait before the fade out when hiding.
    static constexpr float kHideFadeDelay = 0.15f;

    /// Bound to the button's press: flips between the two speeds and shows the matching look.
    void Click();
    /// Index of the look shown: 1 the increased speed, 0 normal.
    int Look() const { return shownLook; }

    /// Finds the button, its image, its rectangle and its canvas group.
    void OnCreate() override;
    /// Follows the round's end and the burst's start, then hides itself.
    void OnStart() override;

    static void Describe(Engine::TypeBuilder<TimeButton>& t) {
        t.Field("timeText", &TimeButton::timeText)
            .Field("timeButtonSprites", &TimeButton::timeButtonSprites)
            .Field("timeTexts", &TimeButton::timeTexts)
            .Field("horizontalOffset", &TimeButton::horizontalOffset)
            .Field("timeManager", &TimeButton::timeManager);
    }

private:
    /// Puts up look 1 (increased speed) when `isPressed`, else look 0.
    void ToggleTimeButtonState(bool isPressed);
    /// Slides in and fades in with the increased-speed look.
    void Show();
    /// Untouchable at once, slides out and is deactivated at the end of the slide.
    void Hide();
    /// Stops the slide and the fade where they are.
    void KillTweens();
    void Emit(const char* event) const;

    Engine::Ref<Engine::TextLabel> timeText;                ///< designer: the label
    std::array<Engine::ImageRegion, 2> timeButtonSprites;   ///< designer: normal, increased
    std::array<std::string, 2> timeTexts;                   ///< designer: normal, increased
    float horizontalOffset = 0;                             ///< designer: anchored x when hidden
    Engine::Ref<Gameplay::TimeManager> timeManager;         ///< designer: whose speed a tap switches
    Engine::Ref<Engine::Button> button;
    Engine::Ref<Engine::UiImage> image;
    Engine::Ref<Engine::RectTransform> buttonTransform;
    Engine::Ref<Engine::CanvasGroup> canvasGroup;
    bool increasedTimescale = true;
    int shownLook = 1;
};

}  // namespace Orvekin::UI
