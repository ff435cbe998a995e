// Canvas, CanvasGroup and UiClip: scale factor from the screen, root layout, and the
// bookkeeping that tells the UiService when its element list must be rebuilt.
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/ui/UiService.h"

namespace Engine {

float Canvas::ScaleFor(Vec2 reference, float match, float width, float height) {
    // Zero or negative sizes would break the divisions and logarithms below, so they give the
    // neutral scale 1.
    if (reference.x <= 0 || reference.y <= 0 || width <= 0 || height <= 0) return 1;
    // Blend in log space so that a screen twice as wide and half as tall keeps scale 1 at 0.5.
    float logWidth = std::log2(width / reference.x);
    float logHeight = std::log2(height / reference.y);
    float t = std::clamp(match, 0.0f, 1.0f);
    // For a 1080×1920 reference on a 2160×1920 screen the logs are 1 and 0; match 0.5 gives 2^0.5,
    // about 1.41, while match 0 gives 2 and match 1 gives 1.
    return std::exp2(logWidth + (logHeight - logWidth) * t);
}

RectTransform& Canvas::Rect() const { return RectOf(GetObject()); }

void Canvas::SetReferenceResolution(Vec2 r) { referenceResolution_ = r; Refresh(); }
void Canvas::SetMatchWidthOrHeight(float match) { match_ = match; Refresh(); }
void Canvas::SetSortingOrder(int order) { sortingOrder_ = order; Ui().MarkStructureChanged(); }

bool Canvas::IsNested() const {
    // The search starts at the parent, otherwise the canvas would find itself and always count as
    // nested.
    Object* parent = GetObject().Parent();
    return parent && parent->GetComponentInParent<Canvas>(true) != nullptr;
}

void Canvas::ApplyScreen(const Screen& screen) {
    if (IsNested()) return;
    float w = static_cast<float>(screen.Width()), h = static_cast<float>(screen.Height());
    scaleFactor_ = ScaleFor(referenceResolution_, match_, w, h);
    // The size is divided by the scale so that size times scale fills the screen exactly; the
    // position is the screen centre in pixels.
    Rect().DriveAsRoot({w / scaleFactor_, h / scaleFactor_}, {w * 0.5f, h * 0.5f, 0}, scaleFactor_);
}

void Canvas::Refresh() {
    // Without an object there is no rectangle to lay out yet; the stored settings take effect when
    // OnCreate refreshes.
    if (object_) ApplyScreen(Ui().GetScreen());
}

void Canvas::OnCreate() { Refresh(); }
void Canvas::OnEnable() {
    Ui().RegisterCanvas(*this);
    Refresh();
}
void Canvas::OnDisable() { Ui().UnregisterCanvas(*this); }
void Canvas::OnDestroy() { Ui().UnregisterCanvas(*this); }

// Needs no structure mark, because GroupsAllowInteraction reads this flag afresh on every call.
void CanvasGroup::SetInteractable(bool on) { interactable_ = on; }
void CanvasGroup::SetBlocksRaycasts(bool on) {
    if (blocksRaycasts_ != on) Ui().MarkStructureChanged();
    blocksRaycasts_ = on;
}
void CanvasGroup::OnEnable() { Ui().MarkStructureChanged(); }
void CanvasGroup::OnDisable() { Ui().MarkStructureChanged(); }

void UiClip::OnEnable() { Ui().MarkStructureChanged(); }
void UiClip::OnDisable() { Ui().MarkStructureChanged(); }

bool GroupsAllowInteraction(const Object& obj) {
    // Begins with the object itself. One enabled group that is switched off blocks everything
    // below it, and an inner group cannot turn interaction back on.
    for (const Object* o = &obj; o; o = o->Parent())
        for (auto* g : o->GetComponents<CanvasGroup>())
            if (g->IsEnabled() && !g->Interactable()) return false;
    return true;
}

}  // namespace Engine
