// Safe-area anchors: the safe area's corners divided by the screen's size in pixels.
#include "game/utilities/SafeAreaFitter.h"

#include "engine/core/App.h"
#include "engine/core/Error.h"
#include "engine/core/Object.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"

namespace Orvekin::Utilities {

// On start, the safe area in pixels is divided by the screen size and set as anchors on the
// object's own RectTransform, which Rect() looks up again at each call and throws when it is
// absent.
Engine::RectTransform& SafeAreaFitter::Rect() const {
    auto* rect = dynamic_cast<Engine::RectTransform*>(&GetTransform());
    if (!rect)
        throw Engine::Error(Engine::ErrorKind::MissingObject,
                            "SafeAreaFitter on '" + GetObject().Path() + "' needs a user-interface rectangle: give the object a \"rect\"");
    return *rect;
}

void SafeAreaFitter::OnStart() {
    const Engine::Screen& screen = Engine::App::Current()->GetService<Engine::Screen>();
    const Engine::PixelRect area = screen.SafeArea();
    const float width = static_cast<float>(screen.Width()), height = static_cast<float>(screen.Height());
    // An area starting at x 100 and 800 wide on a 1000-pixel screen gives x anchors 0.1 and 0.9.
    Rect().SetAnchors({area.x / width, area.y / height}, {(area.x + area.width) / width, (area.y + area.height) / height});
    fitted_ = true;
}

}  // namespace Orvekin::Utilities
