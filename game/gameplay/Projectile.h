// Projectile: a turret's homing bolt. It flies straight at a point 1.5 m above its zombie, taken
// anew every frame, so it follows a running zombie, and kills it outright on arrival. It keeps
// the rotation it was created with, and goes as soon as its zombie no longer exists.
#pragma once

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Ref.h"
#include "game/gameplay/Zombie.h"

namespace Orvekin::Gameplay {

/// A bolt on its way to one zombie.
class Projectile : public Engine::Component {
public:
    /// The height above the zombie's position the bolt aims at (its chest).
    static constexpr float kAimHeight = 1.5f;

    /// The zombie to hit; a `projectile` spawn event.
    void SetTarget(Zombie& zombie);
    /// The zombie it flies at, or nullptr once that zombie's object is gone (or before SetTarget).
    Zombie* Target() const { return target.Get(); }
    /// Flight speed, metres per second.
    float Velocity() const { return velocity; }

    /// Goes when its zombie is gone; otherwise flies at it and kills it on arrival.
    void OnUpdate(float dt) override;

    static void Describe(Engine::TypeBuilder<Projectile>& t) {
        t.Field("velocity", &Projectile::velocity, Engine::FieldRange{0, 10000});
    }

private:
    void FlyTowardsTarget(float dt);
    void Emit(const char* event) const;

    float velocity = 0;  ///< designer: metres per second
    Engine::Ref<Zombie> target;
};

}  // namespace Orvekin::Gameplay
