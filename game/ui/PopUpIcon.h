// PopUpIcon: puts a floating icon on the HUD over a world point — under the UI provider's pop-up
// root, as every icon of the round is placed.
#pragma once

#include "engine/assets/Template.h"
#include "engine/math/Vec.h"
#include "game/ui/FloatingObject.h"

namespace Orvekin::UI {

/// Creates `icon` under the pop-up root and pins it over `position`; a missing-object error when
/// the template is not set or the scene has no UIProvider.
FloatingObject& PopUpIcon(const Engine::TemplateRef<FloatingObject>& icon, Engine::Vec3 position);

}  // namespace Orvekin::UI
