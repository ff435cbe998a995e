// UI tweens through the tween service's getter/setter tweens.
#include "engine/ui/UiTweens.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiGraphic.h"

namespace Engine {

// Builds each tween from a getter and a setter that reach the component through a captured raw
// pointer. The pointer does not keep the component alive, so SetTarget must stay on every tween:
// it is what ties the tween to the component's lifetime.
Tween TweenAnchorPos(RectTransform& rect, Vec2 endValue, float duration) {
    RectTransform* r = &rect;
    return Tween::To<Vec2>([r] { return r->AnchoredPosition(); }, [r](Vec2 v) { r->SetAnchoredPosition(v); }, endValue,
                           duration)
        .SetTarget(rect);
}

Tween TweenAnchorX(RectTransform& rect, float endValue, float duration) {
    RectTransform* r = &rect;
    return Tween::To<float>([r] { return r->AnchoredX(); }, [r](float x) { r->SetAnchoredX(x); }, endValue, duration)
        .SetTarget(rect);
}

Tween TweenFade(CanvasGroup& group, float endValue, float duration) {
    CanvasGroup* g = &group;
    return Tween::To<float>([g] { return g->Alpha(); }, [g](float a) { g->SetAlpha(a); }, endValue, duration).SetTarget(group);
}

// Animates the graphic's own alpha, separate from the group opacity that UiService multiplies in.
Tween TweenFade(UiGraphic& graphic, float endValue, float duration) {
    UiGraphic* g = &graphic;
    return Tween::To<float>([g] { return g->Alpha(); }, [g](float a) { g->SetAlpha(a); }, endValue, duration)
        .SetTarget(graphic);
}

}  // namespace Engine
