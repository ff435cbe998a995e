// Floating icons under the pop-up root.
#include "game/ui/PopUpIcon.h"

#include "game/ui/UIProvider.h"

namespace Orvekin::UI {

// Checks for the provider before creating anything, then initializes the new icon. The icon
// destroys its object kLifetime seconds after creation, so callers must not keep the returned
// reference longer.
FloatingObject& PopUpIcon(const Engine::TemplateRef<FloatingObject>& icon, Engine::Vec3 position) {
    UIProvider* provider = UIProvider::Instance();
    if (!provider) throw Engine::Error(Engine::ErrorKind::MissingObject, "A floating icon needs a UIProvider in the scene for its pop-up root");
    FloatingObject& placed = icon.Instantiate(&provider->PopUpTextsRoot().GetObject());
    placed.Initialize(position);
    return placed;
}

}  // namespace Orvekin::UI
