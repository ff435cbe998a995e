// Level: lives on each level template and carries the level's time-burst settings.
#pragma once

#include "game/utilities/Singleton.h"

namespace Orvekin::Gameplay {

/// The instantiated level's own settings.
class Level : public Utilities::Singleton<Level> {
public:
    /// The game speeds up by itself once the player has no charge left.
    bool TimeBurst() const { return timeBurst; }
    /// The game speed the speed-up reaches.
    float TimeBurstValue() const { return timeBurstValue; }
    /// Seconds between the charges reaching zero and the speed-up.
    float TimeBurstDelay() const { return timeBurstDelay; }

    static void Describe(Engine::TypeBuilder<Level>& t) {
        Singleton::Describe(t);
        t.Field("timeBurst", &Level::timeBurst).Field("timeBurstValue", &Level::timeBurstValue).Field("timeBurstDelay", &Level::timeBurstDelay);
    }

private:
    bool timeBurst = false;
    float timeBurstValue = 2;
    float timeBurstDelay = 0;
};

}  // namespace Orvekin::Gameplay
