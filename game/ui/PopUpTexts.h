// PopUpTexts: where the game asks for pop-up words — "PERFECT!" when a burst catches many humans,
// "MISS!" when it catches none — and the "AREA INFECTED!" banner of a won round.
#pragma once

#include "engine/assets/Template.h"
#include "engine/math/Vec.h"
#include "game/ui/PopUpText.h"
#include "game/utilities/Singleton.h"

namespace Orvekin::UI {

/// The one pop-up maker of the scene.
class PopUpTexts : public Utilities::Singleton<PopUpTexts> {
public:
    /// A perfect pop-up over `targetPosition`, under the pop-up root.
    void ShowPerfect(Engine::Vec3 targetPosition);
    /// A miss pop-up over `targetPosition`, under the pop-up root.
    void ShowMiss(Engine::Vec3 targetPosition);

    /// Shows the banner when the round is won.
    void OnStart() override;

    static void Describe(Engine::TypeBuilder<PopUpTexts>& t) {
        Singleton::Describe(t);
        t.Field("perfectPrefab", &PopUpTexts::perfectPrefab)
            .Field("missPrefab", &PopUpTexts::missPrefab)
            .Field("areaInfectedPrefab", &PopUpTexts::areaInfectedPrefab);
    }

private:
    void Show(const Engine::TemplateRef<PopUpText>& prefab, const char* name, Engine::Vec3 targetPosition);
    /// The banner as the main canvas's first child, drawn behind everything else on it.
    void ShowAreaInfected();

    Engine::TemplateRef<PopUpText> perfectPrefab;        ///< designer
    Engine::TemplateRef<PopUpText> missPrefab;           ///< designer
    Engine::TemplateRef<Engine::Object> areaInfectedPrefab;  ///< designer
};

}  // namespace Orvekin::UI
