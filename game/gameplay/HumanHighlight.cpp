// The highlight switch: each listed outline is a designer reference, so an unset or dead entry is
// a missing-object error naming the human.
#include "game/gameplay/HumanHighlight.h"

#include <algorithm>

#include "engine/core/Object.h"

namespace Orvekin::Gameplay {

void HumanHighlight::ToggleOutline(bool isVisible) {
    for (size_t i = 0; i < outlines.size(); ++i) {
        Engine::Outline* outline = outlines[i].Get();
        if (!outline)
            throw Engine::Error(Engine::ErrorKind::MissingObject, "HumanHighlight on '" + GetObject().Path() + "': outlines[" +
                                                                      std::to_string(i) + "] is not set; pick the human's Highlight outline");
        outline->SetEnabled(isVisible);
    }
}

bool HumanHighlight::IsOutlined() const {
    return std::any_of(outlines.begin(), outlines.end(), [](const Engine::Ref<Engine::Outline>& o) { return o && o->IsEnabled(); });
}

}  // namespace Orvekin::Gameplay
