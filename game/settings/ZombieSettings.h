// ZombieSettings: movement, infection, lifespan and death of zombies, a record inside GameSettings.
#pragma once

#include "engine/assets/Template.h"
#include "engine/assets/TypeRegistry.h"

namespace Orvekin::Settings {

/// Zombie tuning; read-only at run time. Fields a designer leaves alone are zero, false or none.
class ZombieSettings {
public:
    // Holds the zombie tuning as plain private values that Describe binds to named data fields and
    // the getters hand out unchanged. There are no setters, so after loading the record is only
    // read. The values are independent of each other: no getter corrects one by another, and only
    // ShowDecayOptions combines two of them.
    ORVEKIN_RECORD;
    /// How a zombie dies.
    enum class ZombieDeathType : int32_t { Explosion = 0, Animation = 1 };

    float InfectDistance() const { return infectDistance; }
    // A separate flag from the lifespan, which keeps its own value whichever way this is set;
    // readers have to consult both.
    bool NoLifespan() const { return noLifespan; }
    float Lifespan() const { return lifespan; }
    float MaxSpeed() const { return maxSpeed; }
    bool InstantRotateOnStart() const { return instantRotateOnStart; }
    float MaxRotateSpeed() const { return maxRotateSpeed; }
    float Acceleration() const { return acceleration; }
    bool KillZombiesAfterInfect() const { return killZombiesAfterInfect; }
    ZombieDeathType DeathType() const { return deathType; }
    // The stored flag alone. It can be true while the death type is Explosion, so code that needs
    // to know whether decay applies must look at the death type too.
    bool Decay() const { return decay; }
    float DecayDelay() const { return decayDelay; }
    float DecayDuration() const { return decayDuration; }
    const Engine::TemplateRef<Engine::Object>& DeathExplosionPrefab() const { return deathExplosionPrefab; }
    /// When the decay fields apply (designers' tools read it; the game does not).
    bool ShowDecayOptions() const { return deathType == ZombieDeathType::Animation && decay; }

    // The strings are the field names used in the data, so renaming one here also means changing
    // the data that sets it. A new member needs a line here as well as a getter, or it keeps its
    // default.
    static void Describe(Engine::TypeBuilder<ZombieSettings>& t) {
        t.Field("infectDistance", &ZombieSettings::infectDistance)
            .Field("noLifespan", &ZombieSettings::noLifespan)
            .Field("lifespan", &ZombieSettings::lifespan)
            .Field("maxSpeed", &ZombieSettings::maxSpeed)
            .Field("instantRotateOnStart", &ZombieSettings::instantRotateOnStart)
            .Field("maxRotateSpeed", &ZombieSettings::maxRotateSpeed)
            .Field("acceleration", &ZombieSettings::acceleration)
            .Field("killZombiesAfterInfect", &ZombieSettings::killZombiesAfterInfect)
            .Field("deathType", &ZombieSettings::deathType)
            .Field("decay", &ZombieSettings::decay)
            .Field("decayDelay", &ZombieSettings::decayDelay)
            .Field("decayDuration", &ZombieSettings::decayDuration)
            .Field("deathExplosionPrefab", &ZombieSettings::deathExplosionPrefab);
    }

private:
    float infectDistance = 0;
    bool noLifespan = false;
    float lifespan = 0;
    float maxSpeed = 0;
    bool instantRotateOnStart = false;
    float maxRotateSpeed = 0;
    float acceleration = 0;
    bool killZombiesAfterInfect = false;
    // Explosion has the value 0, so an untouched record agrees with the zero defaults of the other
    // fields.
    ZombieDeathType deathType = ZombieDeathType::Explosion;
    bool decay = false;
    float decayDelay = 0;
    float decayDuration = 0;
    // Starts out unset while the default death type is Explosion, so users of the record must
    // allow for an empty template.
    Engine::TemplateRef<Engine::Object> deathExplosionPrefab;
};

}  // namespace Orvekin::Settings
