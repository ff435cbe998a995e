// A zombie's contact with a boss.
#include "game/gameplay/Boss.h"

#include <limits>

#include "game/gameplay/UnitRecords.h"

namespace Orvekin::Gameplay {

void Boss::TakeDamage() {
    if (health > std::numeric_limits<int>::min()) --health;  // a designer's smallest value stays, never wraps
    EmitUnitEvent("hit", *this, {{"health", health}});
    if (health <= 0) TurnToZombie();
}

}  // namespace Orvekin::Gameplay
