// BonusConfig: the visual template of one bonus type, an entry of BonusSettings.
#pragma once

#include "engine/assets/Template.h"
#include "engine/assets/TypeRegistry.h"
#include "game/enums/BonusType.h"

namespace Orvekin::Settings {

/// One bonus type and the visual placed on its carriers.
class BonusConfig {
public:
    ORVEKIN_RECORD;
    Enums::BonusType BonusType() const { return bonusType; }
    const Engine::TemplateRef<Engine::Object>& Prefab() const { return prefab; }

    static void Describe(Engine::TypeBuilder<BonusConfig>& t) {
        t.Field("bonusType", &BonusConfig::bonusType).Field("prefab", &BonusConfig::prefab);
    }

private:
    Enums::BonusType bonusType = Enums::BonusType::AdditionalShot;
    Engine::TemplateRef<Engine::Object> prefab;
};

}  // namespace Orvekin::Settings
