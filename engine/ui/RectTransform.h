// RectTransform: the placement of a user-interface element inside its parent's rectangle —
// anchors, pivot, anchored position and size delta — kept in step with the Transform's local
// position. Under a screen-overlay canvas a rectangle's world position is in screen pixels.
#pragma once

#include <array>
#include <string>

#include "engine/core/Transform.h"
#include "engine/math/Vec.h"

namespace Engine {

class App;
class Object;

/// A rectangle in local units: its lower-left corner and size.
struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;
    Vec2 Min() const { return {x, y}; }
    Vec2 Max() const { return {x + width, y + height}; }
    Vec2 Size() const { return {width, height}; }
    Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
};

/// The transform of a user-interface element.
class RectTransform : public Transform {
public:
    /// The registered type name used with Object::ReplaceTransform.
    static constexpr const char* kTypeName = "Engine.RectTransform";

    Vec2 AnchorMin() const { return anchorMin_; }
    void SetAnchorMin(Vec2 v);
    Vec2 AnchorMax() const { return anchorMax_; }
    void SetAnchorMax(Vec2 v);
    /// Sets both anchors at once (one layout pass).
    void SetAnchors(Vec2 min, Vec2 max);
    /// Pivot in the rectangle's own normalised space: (0, 0) lower-left, (1, 1) upper-right.
    Vec2 Pivot() const { return pivot_; }
    void SetPivot(Vec2 v);
    /// Offset of the pivot from the anchor reference point, in parent units.
    Vec2 AnchoredPosition() const { return anchoredPosition_; }
    void SetAnchoredPosition(Vec2 v);
    /// The x of the anchored position alone (tweened by slide-ins).
    float AnchoredX() const { return anchoredPosition_.x; }
    void SetAnchoredX(float x) { SetAnchoredPosition({x, anchoredPosition_.y}); }
    /// Size minus the size spanned by the anchors.
    Vec2 SizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vec2 v);
    /// Lower-left corner's offset from the lower-left anchor.
    Vec2 OffsetMin() const { return anchoredPosition_ - sizeDelta_.Scale(pivot_); }
    void SetOffsetMin(Vec2 v);
    /// Upper-right corner's offset from the upper-right anchor.
    Vec2 OffsetMax() const { return anchoredPosition_ + sizeDelta_.Scale(Vec2{1, 1} - pivot_); }
    void SetOffsetMax(Vec2 v);
    /// Sets the size delta so that the rectangle is exactly `size` inside its current parent.
    void SetSize(Vec2 size);

    /// The rectangle in local units, relative to the pivot.
    UiRect Rect() const;
    /// Width and height in local units.
    Vec2 Size() const { return size_; }
    /// World corners: lower-left, upper-left, upper-right, lower-right.
    std::array<Vec3, 4> GetWorldCorners() const;
    /// Local point (relative to the pivot) of a world point, in the rectangle's plane.
    Vec2 WorldToLocalPoint(Vec3 world) const;

    /// Recomputes this rectangle and every rectangle below it from the parent's rectangle.
    void Relayout();
    /// Used by Canvas: places a root rectangle of `size` local units at `position` with `scale`.
    void DriveAsRoot(Vec2 size, Vec3 position, float scale);

protected:
    void OnLocalPoseChanged() override;

private:
    /// Parent's rectangle (a zero rectangle when the parent is not a RectTransform).
    UiRect ParentRect() const;
    /// Where the anchors put the pivot when the anchored position is zero, in parent units.
    Vec2 AnchorReference(const UiRect& parent) const;
    /// Applies the layout from a known parent rectangle; recurses into children when `deep`.
    void LayoutFrom(const UiRect& parent, bool deep);

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_;
    Vec2 sizeDelta_{100, 100};
    Vec2 size_{100, 100};
    bool root_ = false;
};

/// Creates an object with a RectTransform under `parent` (or at the root).
Object& CreateUiObject(App& app, std::string name, Object* parent = nullptr);

/// The RectTransform of an object; throws a missing-object error naming it when it has none.
RectTransform& RectOf(Object& obj);

}  // namespace Engine
