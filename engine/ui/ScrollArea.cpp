// ScrollArea: content offset clamped to the scroll range.
#include "engine/ui/ScrollArea.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

// Turns drags in screen pixels into vertical movement of the first child. The child's anchored y
// is the only scroll state: it is read back, clamped and written again, so nothing here can drift
// from it.
RectTransform* ScrollArea::Content() const {
    const auto& children = GetObject().Children();
    return children.empty() ? nullptr : dynamic_cast<RectTransform*>(&children.front()->GetTransform());
}

float ScrollArea::Offset() const {
    RectTransform* c = Content();
    return c ? c->AnchoredPosition().y : 0;
}

float ScrollArea::MaxOffset() const {
    RectTransform* c = Content();
    auto* view = dynamic_cast<RectTransform*>(&GetTransform());
    if (!c || !view) return 0;
    return std::max(0.0f, c->Size().y - view->Size().y);
}

void ScrollArea::ScrollBy(float screenPixels) {
    RectTransform* c = Content();
    if (!c) return;
    float scale = GetTransform().LossyScale().y;
    float units = scale != 0 ? screenPixels / scale : 0;
    // MaxOffset is never negative, so the clamp bounds stay ordered; content 300 high in a 200
    // view stops at 100.
    c->SetAnchoredPosition({c->AnchoredPosition().x, std::clamp(Offset() + units, 0.0f, MaxOffset())});
}

}  // namespace Engine
