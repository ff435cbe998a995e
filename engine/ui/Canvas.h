// Canvas: a screen-overlay user-interface root. It scales a reference resolution (1080×1920
// portrait) to the screen, matching width, height or a blend of both, and lays its rectangles
// out whenever the screen changes. Its world space is screen pixels, origin bottom-left.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vec.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

class Screen;

/// A screen-overlay canvas on an object with a RectTransform at the root of the scene.
class Canvas : public Component {
public:
    /// The resolution the layout is authored for, in canvas units.
    Vec2 ReferenceResolution() const { return referenceResolution_; }
    void SetReferenceResolution(Vec2 r);
    /// 0 keeps the reference width on screen, 1 the reference height; between blends the two.
    float MatchWidthOrHeight() const { return match_; }
    void SetMatchWidthOrHeight(float match);
    /// Canvases with a higher order draw over lower ones (and are hit first).
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order);

    /// Screen pixels per canvas unit.
    float ScaleFactor() const { return scaleFactor_; }
    /// Width and height of the canvas in canvas units.
    Vec2 Size() const { return Rect().Size(); }
    /// The canvas's own rectangle.
    RectTransform& Rect() const;

    /// Recomputes scale and size for a screen and lays every rectangle out again.
    void ApplyScreen(const Screen& screen);
    /// True under another canvas: then it is laid out and drawn as a plain part of that one.
    bool IsNested() const;
    /// The scale factor a screen of `width` × `height` pixels gets.
    static float ScaleFor(Vec2 reference, float match, float width, float height);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Refresh();

    Vec2 referenceResolution_{1080, 1920};
    float match_ = 0;
    int sortingOrder_ = 0;
    float scaleFactor_ = 1;
};

/// Opacity, interaction and pointer blocking for an object and everything below it.
class CanvasGroup : public Component {
public:
    /// Multiplied into the opacity of every graphic below.
    float Alpha() const { return alpha_; }
    void SetAlpha(float a) { alpha_ = a; }
    /// Buttons and dropdowns below react only while every group above them is interactable.
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool on);
    /// Graphics below can be hit by the pointer only while every group above them blocks it.
    bool BlocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool on);

    void OnEnable() override;
    void OnDisable() override;

private:
    float alpha_ = 1;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
};

/// Clips the drawing and the pointer hits of everything below to this object's rectangle.
class UiClip : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;
};

/// True when every enabled CanvasGroup on `obj` and its parents is interactable.
bool GroupsAllowInteraction(const Object& obj);

}  // namespace Engine
