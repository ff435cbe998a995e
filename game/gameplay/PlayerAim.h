// PlayerAim: the player's throws. It keeps the flask charges of the level and the list of flasks
// in the air, which the round's loss check reads, and announces every change of the charge count.
#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "game/utilities/Singleton.h"

namespace Orvekin::Gameplay {

class Flask;

/// The charge book and the flasks in the air.
class PlayerAim : public Utilities::Singleton<PlayerAim> {
public:
    /// Raised when an aim begins.
    Engine::Signal<> OnStartAim;
    /// Raised with the new count every time the charge count changes.
    Engine::Signal<int> OnChargesChange;

    /// Flasks the player may still throw.
    int Charges() const { return charges; }
    /// No charge left and no flask in the air.
    bool NoChargesAndProjectiles() const;
    /// Flasks thrown and not yet burst.
    int ProjectilesInAir() const;

    /// A flask was created: it is in the air until it bursts.
    void AddProjectile(Flask& flask);
    /// A flask burst; when none is left in the air, asks the round for the loss check.
    void RemoveProjectile(Flask& flask);
    /// One charge more (a miss, an extra-shot bonus).
    void GetAdditionalCharge();

    /// Takes the level's charges and announces them.
    void OnStart() override;

private:
    /// Stores the count and announces it.
    void SetCharges(int value);

    int charges = 0;
    std::vector<Engine::Ref<Flask>> activeProjectiles;
};

}  // namespace Orvekin::Gameplay
