// BonusSettings: the visual template for each bonus type (Settings/BonusSettings).
#pragma once

#include <vector>

#include "game/settings/BonusConfig.h"
#include "game/utilities/StaticScriptableObject.h"

namespace Orvekin::Settings {

/// Bonus visuals, one entry per type in the designer's order.
class BonusSettings : public Utilities::StaticScriptableObject<BonusSettings> {
public:
    const std::vector<BonusConfig>& Bonuses() const { return bonuses; }
    /// The template of the first entry of `type`; a no-match error when none has it.
    const Engine::TemplateRef<Engine::Object>& GetBonusObject(Enums::BonusType type) const;

    static void Describe(Engine::TypeBuilder<BonusSettings>& t) { t.Field("bonuses", &BonusSettings::bonuses); }

private:
    std::vector<BonusConfig> bonuses;
};

}  // namespace Orvekin::Settings
