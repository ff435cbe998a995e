// HumanBonus: makes the human on its object a bonus carrier. Before its first frame it puts the
// bonus's visual on the carrier; when the carrier turns it grants the bonus — one extra flask
// charge (with a flask icon flying to the charge counter) or more zombies (every live zombie
// becomes `multiplier` zombies).
#pragma once

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/enums/BonusType.h"

namespace Orvekin::Gameplay {

class Human;

/// A bonus on a human.
class HumanBonus : public Engine::Component {
public:
    /// The component does nothing unless this is set.
    bool HasBonus() const { return hasBonus; }
    Enums::BonusType BonusType() const { return bonusType; }
    /// For Multiplier: how many zombies each live zombie becomes, itself included.
    int Multiplier() const { return multiplier; }

    /// Places the visual and subscribes to the carrier's OnDeath.
    void OnStart() override;

    static void Describe(Engine::TypeBuilder<HumanBonus>& t) {
        t.Field("hasBonus", &HumanBonus::hasBonus).Field("bonusType", &HumanBonus::bonusType).Field("multiplier", &HumanBonus::multiplier);
    }

private:
    /// Grants the bonus (runs from the carrier's OnDeath).
    void GetBonus();
    void GrantAdditionalShot();
    void GrantMultiplier();

    bool hasBonus = false;
    Enums::BonusType bonusType = Enums::BonusType::AdditionalShot;
    int multiplier = 2;
    Engine::Ref<Human> human;
};

}  // namespace Orvekin::Gameplay
