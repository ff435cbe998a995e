// Tweens of user-interface values: anchored position, anchored x and opacity. Each tween's
// target key is the component it animates, so Tweens::Kill(component) stops it and the
// component's destruction kills it silently.
#pragma once

#include "engine/math/Vec.h"
#include "engine/tween/Tween.h"

namespace Engine {

class CanvasGroup;
class RectTransform;
class UiGraphic;

/// Anchored position of a rectangle.
Tween TweenAnchorPos(RectTransform& rect, Vec2 endValue, float duration);
/// The x of a rectangle's anchored position; y stays as it is each frame.
Tween TweenAnchorX(RectTransform& rect, float endValue, float duration);
/// Opacity of a canvas group.
Tween TweenFade(CanvasGroup& group, float endValue, float duration);
/// Opacity of a single graphic's colour.
Tween TweenFade(UiGraphic& graphic, float endValue, float duration);

}  // namespace Engine
