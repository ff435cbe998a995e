// Registration of the tween player and of the tween bindings of user-interface and renderer
// components; the transform's own properties are built into engine/tween.
#include "engine/registry/TweenTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Object.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/WorldSprite.h"
#include "engine/tween/TweenBinding.h"
#include "engine/tween/TweenPlayer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/HandlerRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiGraphic.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiTweens.h"

namespace Engine {

namespace {

// Makes component properties reachable for tween steps: a binding joins a property to a component
// lookup, a direct setter and a function that starts a tween. RegisterTweenTypes registers the
// player and its handler, then adds the interface bindings, then the renderer ones. Values travel
// as bare float pointers without a length, so the caller must supply four floats for a colour, two
// for a position and one for an alpha or fill amount.
Rgba ColorOf(const float* v) { return {v[0], v[1], v[2], v[3]}; }

/// A binding to a component C found on the target.
template <class C>
TweenBinding On(TweenProperty property, std::string needs, void (*set)(C&, const float*), Tween (*start)(C&, const float*, float)) {
    TweenBinding b;
    b.property = property;
    b.needs = std::move(needs);
    b.find = [](Object& target) -> Component* { return target.GetComponent<C>(); };
    // The cast is unchecked, so `set` and `start` may only be given a component that this
    // binding's own `find` returned. The function pointers are copied into the closures, which is
    // why the lambdas handed to On must capture nothing.
    b.set = [set](Component& c, const float* v) { set(static_cast<C&>(c), v); };
    b.start = [start](Component& c, const float* to, float duration) { return start(static_cast<C&>(c), to, duration); };
    return b;
}

void AddUiBindings() {
    TweenBinding anchored;
    anchored.property = TweenProperty::AnchoredPosition;
    anchored.needs = "RectTransform (a \"rect\")";
    // A rectangle is the object's transform itself, so it is reached through GetTransform and not
    // through the component search that On uses. The dynamic_cast gives null for an object with a
    // plain transform, which makes the static_casts below valid once the lookup has succeeded.
    anchored.find = [](Object& target) -> Component* { return dynamic_cast<RectTransform*>(&target.GetTransform()); };
    anchored.set = [](Component& c, const float* v) { static_cast<RectTransform&>(c).SetAnchoredPosition({v[0], v[1]}); };
    anchored.start = [](Component& c, const float* to, float duration) {
        return TweenAnchorPos(static_cast<RectTransform&>(c), {to[0], to[1]}, duration);
    };
    AddTweenBinding(std::move(anchored));

    // A canvas group fades everything under it, so it comes before the object's own graphic.
    AddTweenBinding(On<CanvasGroup>(
        TweenProperty::Alpha, "CanvasGroup", [](CanvasGroup& g, const float* v) { g.SetAlpha(v[0]); },
        [](CanvasGroup& g, const float* to, float duration) { return TweenFade(g, to[0], duration); }));
    // Bound to the base class, so one binding serves images and labels alike.
    AddTweenBinding(On<UiGraphic>(
        TweenProperty::Alpha, "UiGraphic (image or text)", [](UiGraphic& g, const float* v) { g.SetAlpha(v[0]); },
        [](UiGraphic& g, const float* to, float duration) { return TweenFade(g, to[0], duration); }));
    AddTweenBinding(On<UiGraphic>(
        TweenProperty::Color, "UiGraphic (image or text)", [](UiGraphic& g, const float* v) { g.SetColor(ColorOf(v)); },
        [](UiGraphic& g, const float* to, float duration) {
            // The getter and setter run after this function has returned and hold the component by
            // plain pointer. That pointer does not keep the component alive, so it must stay valid
            // for as long as the tween uses it. The other starters here that build their tween
            // with Tween::To follow the same pattern.
            UiGraphic* p = &g;
            return Tween::To<Rgba>([p] { return p->Color(); }, [p](Rgba c) { p->SetColor(c); }, ColorOf(to), duration).SetTarget(g);
        }));
    AddTweenBinding(On<UiImage>(
        TweenProperty::FillAmount, "UiImage", [](UiImage& i, const float* v) { i.SetFillAmount(v[0]); },
        [](UiImage& i, const float* to, float duration) {
            UiImage* p = &i;
            return Tween::To<float>([p] { return p->FillAmount(); }, [p](float f) { p->SetFillAmount(f); }, to[0], duration).SetTarget(i);
        }));
}

// These bindings write public fields directly, with no setter in between, so values arrive exactly
// as the tween produces them. No alpha binding is added here for mesh renderers: fading one goes
// through the fourth channel of its tint.
void AddRenderBindings() {
    // The renderer's own tint, not its material's colour: materials are shared by many renderers.
    AddTweenBinding(On<MeshRenderer>(
        TweenProperty::Color, "MeshRenderer", [](MeshRenderer& r, const float* v) { r.tint = ColorOf(v); },
        [](MeshRenderer& r, const float* to, float duration) {
            MeshRenderer* p = &r;
            return Tween::To<Rgba>([p] { return p->tint; }, [p](Rgba c) { p->tint = c; }, ColorOf(to), duration).SetTarget(r);
        }));
    // A bar or badge over a unit: its colour, its opacity alone and its fill.
    AddTweenBinding(On<WorldSprite>(
        TweenProperty::Color, "WorldSprite", [](WorldSprite& w, const float* v) { w.color = ColorOf(v); },
        [](WorldSprite& w, const float* to, float duration) {
            WorldSprite* p = &w;
            return Tween::To<Rgba>([p] { return p->color; }, [p](Rgba c) { p->color = c; }, ColorOf(to), duration).SetTarget(w);
        }));
    // Writes the alpha channel alone and leaves red, green and blue as they are. The Color binding
    // above writes all four channels, so when both run on one sprite, the last to write decides
    // its opacity.
    AddTweenBinding(On<WorldSprite>(
        TweenProperty::Alpha, "WorldSprite", [](WorldSprite& w, const float* v) { w.color.a = v[0]; },
        [](WorldSprite& w, const float* to, float duration) {
            WorldSprite* p = &w;
            return Tween::To<float>([p] { return p->color.a; }, [p](float a) { p->color.a = a; }, to[0], duration).SetTarget(w);
        }));
    AddTweenBinding(On<WorldSprite>(
        TweenProperty::FillAmount, "WorldSprite", [](WorldSprite& w, const float* v) { w.fillAmount = v[0]; },
        [](WorldSprite& w, const float* to, float duration) {
            WorldSprite* p = &w;
            return Tween::To<float>([p] { return p->fillAmount; }, [p](float f) { p->fillAmount = f; }, to[0], duration).SetTarget(w);
        }));
}

}  // namespace

void RegisterTweenTypes() {
    RegisterComponent<TweenPlayer>("Engine.TweenPlayer");
    // "Play" is the name a handler binding gives as its "method", so changing it breaks data files
    // that use it.
    RegisterHandler<TweenPlayer>("Play", &TweenPlayer::Play);  // a button may start a player
    AddUiBindings();
    AddRenderBindings();
}

}  // namespace Engine
