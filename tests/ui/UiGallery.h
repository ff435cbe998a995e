// The UI gallery built in code: one of every canvas part, the same layout the gallery scene
// file describes. Tests drive it through the pointer and read it back through these references.
#pragma once

#include <vector>

#include "engine/core/App.h"
#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiImage.h"

namespace GalleryFixture {

/// Logs "button clicked" when its Click handler runs (bound to CenterButton by name).
class ClickLogger : public Engine::Component {
public:
    void Click();
    int clicks = 0;
};

/// Records every value a dropdown reports.
class ValueRecorder : public Engine::Component {
public:
    void Select(int index) { values.push_back(index); }
    std::vector<int> values;
};

/// What the gallery holds.
struct Gallery {
    Engine::Canvas* canvas = nullptr;
    Engine::Object* panel = nullptr;
    Engine::CanvasGroup* panelGroup = nullptr;
    std::vector<Engine::UiImage*> fills;     ///< none, horizontal, vertical, radial
    std::vector<Engine::TextLabel*> corners; ///< lower-left, upper-left, upper-right, lower-right
    Engine::Button* centerButton = nullptr;
    ClickLogger* logger = nullptr;
    Engine::Dropdown* dropdown = nullptr;
    ValueRecorder* recorder = nullptr;
};

/// Registers the fixture's handlers (idempotent).
void RegisterGalleryHandlers();
/// Builds the gallery in the running scene; handlers are bound by name like a scene file does.
Gallery BuildGallery(Engine::App& app);

}  // namespace GalleryFixture
