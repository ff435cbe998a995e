// Debug-only elements: opacity 1, active only in debug mode.
#include "game/utilities/DebugElement.h"

#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"
#include "game/settings/GeneralSettings.h"

namespace Orvekin::Utilities {

void DebugElement::OnCreate() {
    Engine::CanvasGroup* group = GetComponent<Engine::CanvasGroup>();
    // Checked before the mode is read, so a missing group is reported even with debug mode off.
    if (!group)
        throw Engine::Error(Engine::ErrorKind::MissingObject,
                            "DebugElement on '" + GetObject().Name() + "' needs a CanvasGroup on the same object");
    group->SetAlpha(1);
    // The mode is read once, at creation; this component does not follow a later change of it.
    GetObject().SetActive(Settings::GeneralSettings::Instance()->DebugMode());
}

}  // namespace Orvekin::Utilities
