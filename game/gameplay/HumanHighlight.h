// HumanHighlight: switches the outline that shows a human is inside the aim's reach. It owns only
// the outlines the designer lists (the human's `Highlight` outline); any other outline of the
// body, such as an always-on dark rim, is left as it is.
#pragma once

#include <vector>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Ref.h"
#include "engine/render/Outline.h"

namespace Orvekin::Gameplay {

/// A human's aim highlight.
class HumanHighlight : public Engine::Component {
public:
    /// Enables (true) or disables (false) every listed outline, in list order.
    void ToggleOutline(bool isVisible);
    /// True while any listed outline is on.
    bool IsOutlined() const;
    /// Every human starts without its highlight.
    void OnStart() override { ToggleOutline(false); }

    static void Describe(Engine::TypeBuilder<HumanHighlight>& t) { t.Field("outlines", &HumanHighlight::outlines); }

private:
    std::vector<Engine::Ref<Engine::Outline>> outlines;  ///< designer: the outlines that draw the highlight
};

}  // namespace Orvekin::Gameplay
