// What a world snapshot shows of the screens, for scripts that tap the user interface: the
// screen the switcher put up, and where each button that would take a tap now sits on screen.
#pragma once

#include <nlohmann/json.hpp>

namespace Orvekin::UI {

/// Adds `screen` (the current screen's type, or null) and `ui_buttons` (every interactable button
/// and dropdown on an active canvas, in hierarchy order: `name`, `path`, `centre` [x, y] in screen
/// pixels from the bottom left) to a world snapshot; `screen` is left out without a switcher.
void ObserveScreens(nlohmann::json& world);

}  // namespace Orvekin::UI
