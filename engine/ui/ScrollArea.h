// ScrollArea: a viewport whose first child (the content, anchored to the top) slides vertically
// when the pointer drags inside it. The EventSystem hands it a drag once a press on a control
// inside has moved past a small threshold; that press then no longer clicks.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vec.h"

namespace Engine {

class RectTransform;

/// Vertical drag scrolling of the first child.
class ScrollArea : public Component {
public:
    /// Screen pixels a press must move before it becomes a drag.
    static constexpr float kDragThreshold = 12;

    /// Moves the content up by `screenPixels` (negative: down), kept inside its scroll range.
    void ScrollBy(float screenPixels);
    /// How far the content is scrolled, in its parent's units (0: top).
    float Offset() const;
    /// The largest offset: content height minus viewport height, at least 0.
    float MaxOffset() const;

private:
    RectTransform* Content() const;
};

}  // namespace Engine
