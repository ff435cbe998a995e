// Turret: a level fixture that defends the humans. It picks the nearest zombie it can see within
// its range, turns towards it and fires a homing Projectile whenever it has cooled down and points
// within 5° of it; each shot restarts the muzzle flash, kicks the barrel back and forth and raises
// OnShoot. When the round is won it shows its broken look and stops; when it is lost it stops.
// A turret on a human's object is a gunner's: it ignores the round's end and goes with its human.
#pragma once

#include <vector>

#include "engine/assets/Template.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerBitsField.h"
#include "engine/tween/Tween.h"
#include "game/gameplay/Projectile.h"
#include "game/gameplay/Zombie.h"

namespace Orvekin::Gameplay {

/// A turret that shoots zombies.
class Turret : public Engine::Component {
public:
    /// A shot fires only when the turret points within this many degrees of its target.
    static constexpr float kFireAngle = 5.0f;
    /// The share of the remaining turn taken per second of game time (times the frame's dt).
    static constexpr float kTurnRate = 10.0f;

    /// Raised after every shot.
    Engine::Signal<> OnShoot;

    /// The zombie being tracked, or nullptr (none yet, or its object is gone).
    Zombie* Target() const { return target.Get(); }
    /// Seconds left before the next shot is allowed.
    float Cooldown() const { return cooldown; }
    /// True once the won round has broken it.
    bool IsBroken() const { return broken; }
    /// Where the turret stood before its first frame, at height 0; the search is centred here.
    Engine::Vec3 SelfPosition() const { return selfPosition; }
    /// Radius within which zombies are looked for, metres.
    float Range() const { return range; }

    /// Notes where it stands and the barrel's rest; a turret that no human carries follows the
    /// round's end.
    void OnStart() override;
    /// Cools down, then tracks and fires at its target or looks for a new one.
    void OnUpdate(float dt) override;

    static void Describe(Engine::TypeBuilder<Turret>& t);

private:
    void CheckForZombies();
    void LookAtTarget(float dt);
    void Shoot();
    void CooldownCountdown(float dt);
    bool IsTargetVisible(const Engine::Transform& zombieTarget) const;
    float GetAngleToTarget() const;
    void BreakOnRoundComplete();
    void StopOnRoundFail();
    void SetTarget(Zombie& zombie);
    void Emit(const char* event) const;
    /// A data error naming the field (and the turret switched off) when `set` is false.
    void RequireField(bool set, const char* field, const char* fix);

    // Designer fields.
    Engine::Ref<Engine::Object> defaultVisual;
    Engine::Ref<Engine::Object> brokenVisual;
    Engine::TemplateRef<Projectile> projectilePrefab;
    Engine::LayerBits obstaclesLayers;
    Engine::Ref<Engine::Transform> muzzle;
    Engine::Ref<Engine::Transform> muzzleRoot;
    Engine::Ref<Engine::Object> shotVFX;
    float range = 0;
    float fireRate = 0;
    bool ignoreWalls = false;
    float recoilDuration = 0;
    float recoilOffset = 0;

    Engine::Ref<Zombie> target;
    float cooldown = 0;
    Engine::Vec3 selfPosition;
    Engine::Sequence moveSequence;
    Engine::Vec3 muzzleRootDefaultLocalPosition;
    bool broken = false;

    /// Zombies within range, nearest first, and the overlap's colliders: kept between frames so
    /// a search allocates nothing.
    struct Candidate {
        float sqrDistance;
        Zombie* zombie;
    };
    std::vector<Candidate> candidates_;
    std::vector<Engine::Collider*> overlapScratch_;
};

}  // namespace Orvekin::Gameplay
