// UIProvider: how game code finds the main canvas, the root of pop-ups and floating icons, and
// the charge counter's flask icon.
#pragma once

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/utilities/Singleton.h"

namespace Orvekin::UI {

/// The user-interface anchors of the game scene.
class UIProvider : public Utilities::Singleton<UIProvider> {
public:
    /// The main canvas; a missing-object error when the scene does not set it.
    Engine::Canvas& MainCanvas() const { return *mainCanvas; }
    /// Parent of every pop-up text and floating icon.
    Engine::Transform& PopUpTextsRoot() const { return *popUpTextsRoot; }
    /// The flask icon beside the charge counter; flying icons fly to it.
    Engine::RectTransform& FlaskIcon() const { return *flaskIcon; }

    static void Describe(Engine::TypeBuilder<UIProvider>& t) {
        Singleton::Describe(t);
        t.Field("mainCanvas", &UIProvider::mainCanvas)
            .Field("popUpTextsRoot", &UIProvider::popUpTextsRoot)
            .Field("flaskIcon", &UIProvider::flaskIcon);
    }

private:
    Engine::Ref<Engine::Canvas> mainCanvas;
    Engine::Ref<Engine::Transform> popUpTextsRoot;
    Engine::Ref<Engine::RectTransform> flaskIcon;
};

}  // namespace Orvekin::UI
