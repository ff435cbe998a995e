// RectTransform: anchor layout. The anchored position, anchors, pivot and size delta are the
// source of truth; the Transform's local position is derived from them and the parent's rectangle.
#include "engine/ui/RectTransform.h"

#include <memory>

#include "engine/core/App.h"
#include "engine/core/Error.h"
#include "engine/core/Object.h"

namespace Engine {

namespace {
// Computes rectangles from anchors, pivot, anchored position and size delta. Setters store their
// values and call Relayout, which reads the parent's rectangle, updates this size and local
// position, then walks down through the children. OnLocalPoseChanged goes the other way,
// recovering the anchored position from a moved transform. Parents must be laid out before
// children, because a child reads its parent's stored size.
Vec2 Lerp2(Vec2 a, Vec2 b, Vec2 t) { return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y}; }
}  // namespace

void RectTransform::SetAnchorMin(Vec2 v) { anchorMin_ = v; Relayout(); }
void RectTransform::SetAnchorMax(Vec2 v) { anchorMax_ = v; Relayout(); }
void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    anchorMin_ = min;
    anchorMax_ = max;
    Relayout();
}
void RectTransform::SetPivot(Vec2 v) { pivot_ = v; Relayout(); }
void RectTransform::SetAnchoredPosition(Vec2 v) { anchoredPosition_ = v; Relayout(); }
void RectTransform::SetSizeDelta(Vec2 v) { sizeDelta_ = v; Relayout(); }

void RectTransform::SetOffsetMin(Vec2 v) {
    // Only the lower-left corner moves. With pivot 0.5, size delta 100 and position 0, going from
    // -50 to -30 shifts by 20: the delta becomes 80, the position 10, and the upper-right offset
    // stays 50.
    Vec2 shift = v - OffsetMin();
    sizeDelta_ -= shift;
    anchoredPosition_ += shift.Scale(Vec2{1, 1} - pivot_);
    Relayout();
}

void RectTransform::SetOffsetMax(Vec2 v) {
    Vec2 shift = v - OffsetMax();
    sizeDelta_ += shift;
    anchoredPosition_ += shift.Scale(pivot_);
    Relayout();
}

// Anchors spanning a parent 200 wide and a wanted width of 150 give a delta of -50. The delta is
// what is kept, so a later parent resize changes the size again.
void RectTransform::SetSize(Vec2 size) {
    UiRect parent = ParentRect();
    Vec2 spanned = (anchorMax_ - anchorMin_).Scale(parent.Size());
    SetSizeDelta(size - spanned);
}

UiRect RectTransform::Rect() const { return {-pivot_.x * size_.x, -pivot_.y * size_.y, size_.x, size_.y}; }

std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
    UiRect r = Rect();
    const Mat4& m = LocalToWorld();
    return {m.MultiplyPoint3x4({r.x, r.y, 0}), m.MultiplyPoint3x4({r.x, r.y + r.height, 0}),
            m.MultiplyPoint3x4({r.x + r.width, r.y + r.height, 0}), m.MultiplyPoint3x4({r.x + r.width, r.y, 0})};
}

Vec2 RectTransform::WorldToLocalPoint(Vec3 world) const { return InverseTransformPoint(world).XY(); }

UiRect RectTransform::ParentRect() const {
    if (!object_) return {};
    auto* parent = dynamic_cast<RectTransform*>(Parent());
    // A zero rectangle makes the anchors contribute nothing, so the anchored position equals the
    // local position.
    return parent ? parent->Rect() : UiRect{};
}

// For a parent from x = -100 to 100 with anchors 0 and 0.5, the span runs from -100 to 0, and
// pivot 0.5 puts the reference at -50.
Vec2 RectTransform::AnchorReference(const UiRect& parent) const {
    Vec2 lo = parent.Min() + anchorMin_.Scale(parent.Size());
    Vec2 hi = parent.Min() + anchorMax_.Scale(parent.Size());
    return Lerp2(lo, hi, pivot_);
}

void RectTransform::LayoutFrom(const UiRect& parent, bool deep) {
    // A root keeps the size and position given by DriveAsRoot, but its children are still laid out
    // from it.
    if (!root_) {
        size_ = (anchorMax_ - anchorMin_).Scale(parent.Size()) + sizeDelta_;
        Vec2 p = AnchorReference(parent) + anchoredPosition_;
        localPosition_ = {p.x, p.y, localPosition_.z};
    }
    if (!deep || !object_) return;
    UiRect own = Rect();
    // A child without a RectTransform ends the walk on its branch.
    for (Object* child : GetObject().Children())
        if (auto* rect = dynamic_cast<RectTransform*>(&child->GetTransform())) rect->LayoutFrom(own, true);
}

void RectTransform::Relayout() {
    // Before the transform belongs to an object, setters only store their values.
    if (!object_) return;
    LayoutFrom(ParentRect(), true);
    MarkWorldDirty();
}

void RectTransform::DriveAsRoot(Vec2 size, Vec3 position, float scale) {
    root_ = true;
    sizeDelta_ = size;
    // Set directly, because LayoutFrom skips the size of a root.
    size_ = size;
    anchorMin_ = anchorMax_ = {0, 0};
    localPosition_ = position;
    localScale_ = {scale, scale, 1};
    Relayout();
}

void RectTransform::OnLocalPoseChanged() {
    // The Transform API moved us (SetLocalPosition, SetPosition, re-parenting): keep the
    // anchored position in step so the next layout pass leaves the element where it was put.
    if (!object_ || root_) return;
    Vec2 local{localPosition_.x, localPosition_.y};
    // Exact inverse of the position step in LayoutFrom: a local x of -30 with a reference of -50
    // gives 20.
    anchoredPosition_ = local - AnchorReference(ParentRect());
}

Object& CreateUiObject(App& app, std::string name, Object* parent) {
    Object& obj = app.CreateObject(std::move(name), parent);
    obj.ReplaceTransform(std::make_unique<RectTransform>(), RectTransform::kTypeName);
    // The cast relies on the replacement just above; this first layout derives size and position
    // from the actual parent.
    static_cast<RectTransform&>(obj.GetTransform()).Relayout();
    return obj;
}

RectTransform& RectOf(Object& obj) {
    auto* rect = dynamic_cast<RectTransform*>(&obj.GetTransform());
    if (!rect)
        throw Error(ErrorKind::MissingObject,
                    "'" + obj.Path() + "' has no RectTransform; create it with CreateUiObject or give it one in its data");
    return *rect;
}

}  // namespace Engine
