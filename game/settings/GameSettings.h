// GameSettings: unit and icon templates, physics layers, aim and infection geometry, and the
// human and zombie records (Settings/GameSettings). Read-only at run time.
#pragma once

#include "engine/assets/Template.h"
#include "engine/physics/LayerBitsField.h"
#include "game/gameplay/Tutorial.h"
#include "game/gameplay/Zombie.h"
#include "game/ui/FloatingObject.h"
#include "game/ui/IconFly.h"
#include "game/settings/HumanSettings.h"
#include "game/settings/ZombieSettings.h"
#include "game/utilities/StaticScriptableObject.h"

namespace Orvekin::Settings {

/// Gameplay tuning. Templates of kinds the game does not have yet are plain object templates.
class GameSettings : public Utilities::StaticScriptableObject<GameSettings> {
public:
    using Template = Engine::TemplateRef<Engine::Object>;
    using IconTemplate = Engine::TemplateRef<UI::FloatingObject>;

    /// The zombie a human without a zombie template of its own turns into, and the multiplier's copies.
    const Engine::TemplateRef<Gameplay::Zombie>& ZombiePrefab() const { return zombiePrefab; }
    /// The flask that flies to the charge counter when an extra shot is collected (optional).
    const Engine::TemplateRef<UI::IconFly>& FlaskFlyPrefab() const { return flaskFlyPrefab; }
    /// Shown over every turned human and every multiplier copy.
    const IconTemplate& InfectionIcon() const { return infectionIcon; }
    /// Shown where a zombie dies.
    const IconTemplate& ZombieDieIcon() const { return zombieDieIcon; }
    /// Shown where a gunner turns (optional).
    const IconTemplate& SkullIcon() const { return skullIcon; }
    /// Shown over a multiplier carrier when its bonus fires (optional).
    const IconTemplate& MultiplierIcon() const { return multiplierIcon; }
    /// The first level's hint overlay, placed on the main canvas until the tutorial is completed.
    const Engine::TemplateRef<Gameplay::Tutorial>& TutorialPrefab() const { return tutorialPrefab; }
    Engine::LayerBits GroundLayer() const { return groundLayer; }
    Engine::LayerBits HumansLayer() const { return humansLayer; }
    Engine::LayerBits ZombiesLayer() const { return zombiesLayer; }
    Engine::LayerBits InteractiveLayer() const { return interactiveLayer; }
    float AimOffset() const { return aimOffset; }
    float InfectionRadius() const { return infectionRadius; }
    int HumansCountForPerfectText() const { return humansCountForPerfectText; }
    const Settings::ZombieSettings& ZombieSettings() const { return zombieSettings; }
    const Settings::HumanSettings& HumanSettings() const { return humanSettings; }

    /// A data error naming the first unset template that turning and dying use unguarded
    /// (zombiePrefab, infectionIcon, zombieDieIcon): without them a round can not be played out.
    void RequireRoundTemplates() const;

    static void Describe(Engine::TypeBuilder<GameSettings>& t) {
        t.Field("zombiePrefab", &GameSettings::zombiePrefab)
            .Field("flaskFlyPrefab", &GameSettings::flaskFlyPrefab)
            .Field("infectionIcon", &GameSettings::infectionIcon)
            .Field("zombieDieIcon", &GameSettings::zombieDieIcon)
            .Field("skullIcon", &GameSettings::skullIcon)
            .Field("multiplierIcon", &GameSettings::multiplierIcon)
            .Field("tutorialPrefab", &GameSettings::tutorialPrefab)
            .Field("groundLayer", &GameSettings::groundLayer)
            .Field("humansLayer", &GameSettings::humansLayer)
            .Field("zombiesLayer", &GameSettings::zombiesLayer)
            .Field("interactiveLayer", &GameSettings::interactiveLayer)
            .Field("aimOffset", &GameSettings::aimOffset)
            .Field("infectionRadius", &GameSettings::infectionRadius)
            .Field("humansCountForPerfectText", &GameSettings::humansCountForPerfectText)
            .Field("zombieSettings", &GameSettings::zombieSettings)
            .Field("humanSettings", &GameSettings::humanSettings);
    }

private:
    Engine::TemplateRef<Gameplay::Zombie> zombiePrefab;
    Engine::TemplateRef<UI::IconFly> flaskFlyPrefab;
    IconTemplate infectionIcon;
    IconTemplate zombieDieIcon;
    IconTemplate skullIcon;
    IconTemplate multiplierIcon;
    Engine::TemplateRef<Gameplay::Tutorial> tutorialPrefab;
    Engine::LayerBits groundLayer;
    Engine::LayerBits humansLayer;
    Engine::LayerBits zombiesLayer;
    Engine::LayerBits interactiveLayer;
    float aimOffset = 0;
    float infectionRadius = 0;
    int humansCountForPerfectText = 0;
    Settings::ZombieSettings zombieSettings;
    Settings::HumanSettings humanSettings;
};

}  // namespace Orvekin::Settings
