// FadeLoop: fades its object's CanvasGroup out and back in for as long as it is enabled, the way
// panels are shown and hidden — interaction goes off as a fade out begins and comes back only
// once a fade in has finished. Needs a CanvasGroup on the same object.
#pragma once

#include "engine/core/Component.h"

namespace Engine {
class CanvasGroup;
}

namespace Engine::Demo {

/// Endless fade out / fade in of a panel through its canvas group.
class FadeLoop : public Component {
public:
    /// Seconds of one fade, out or in.
    float fadeDuration = 0.8f;
    /// Seconds the panel rests fully shown and fully hidden between fades.
    float hold = 1.2f;
    /// Opacity at the bottom of a fade.
    float minAlpha = 0;

    /// The group being faded; throws a missing-object error naming the object when there is none.
    CanvasGroup& Group() const;
    /// True from the start of a fade out until the end of the following fade in.
    bool Hiding() const { return hiding_; }

    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Resume();
    void FadeOut();
    void FadeIn();

    bool hiding_ = false;
};

}  // namespace Engine::Demo
