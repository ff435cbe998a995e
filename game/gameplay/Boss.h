// Boss: a human that takes several zombie contacts. Each contact costs one point of health; it
// turns when none is left. A flask burst turns it at once, whatever its health.
#pragma once

#include "game/gameplay/Human.h"

namespace Orvekin::Gameplay {

/// A human with health.
class Boss : public Human {
public:
    /// Zombie contacts left before the boss turns.
    int Health() const { return health; }
    /// One point less; turns at zero or below.
    void TakeDamage();

    static void Describe(Engine::TypeBuilder<Boss>& t) {
        t.Base<Human>();
        t.Field("health", &Boss::health);
    }

private:
    int health = 0;
};

}  // namespace Orvekin::Gameplay
