// The turret's frame: cool down, track a visible target and fire once it points within 5°, or
// search again. The search measures from where the turret stood at start, at height 0; sight
// lines run from the muzzle to 1.5 m above each zombie.
#include "game/gameplay/Turret.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "engine/events/EventLog.h"
#include "engine/math/Quat.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/gameplay/GameState.h"
#include "game/gameplay/Human.h"
#include "game/gameplay/UnitRecords.h"
#include "game/settings/GameSettings.h"

namespace Orvekin::Gameplay {

namespace {

constexpr float kRad2Deg = 57.29577951308232f;

Engine::Vec3 Flat(Engine::Vec3 v) { return {v.x, 0, v.z}; }

float FlatSqrDistance(Engine::Vec3 a, Engine::Vec3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

}  // namespace

void Turret::Describe(Engine::TypeBuilder<Turret>& t) {
    t.Field("defaultVisual", &Turret::defaultVisual)
        .Field("brokenVisual", &Turret::brokenVisual)
        .Field("projectilePrefab", &Turret::projectilePrefab)
        .Field("obstaclesLayers", &Turret::obstaclesLayers)
        .Field("muzzle", &Turret::muzzle)
        .Field("muzzleRoot", &Turret::muzzleRoot)
        .Field("shotVFX", &Turret::shotVFX)
        .Field("range", &Turret::range, Engine::kSizeRange)
        .Field("fireRate", &Turret::fireRate, Engine::FieldRange{0, 1000})
        .Field("ignoreWalls", &Turret::ignoreWalls)
        .Field("recoilDuration", &Turret::recoilDuration, Engine::FieldRange{0, 60})
        .Field("recoilOffset", &Turret::recoilOffset, Engine::FieldRange{-100, 100});
}

void Turret::OnStart() {
    RequireField(muzzle.Get() != nullptr, "muzzle", "pick the point projectiles start from and sight lines begin at");
    RequireField(static_cast<bool>(projectilePrefab), "projectilePrefab", "pick the template of the bolt each shot creates");
    selfPosition = Flat(GetTransform().Position());
    if (Engine::Transform* barrel = muzzleRoot.Get()) muzzleRootDefaultLocalPosition = barrel->LocalPosition();
    if (GetComponent<Human>()) return;  // a gunner's turret lives and ends with its human
    if (GameState* state = GameState::Instance()) {
        state->OnRoundComplete.Subscribe(this, &Turret::BreakOnRoundComplete);
        state->OnRoundFail.Subscribe(this, &Turret::StopOnRoundFail);
    }
}

void Turret::RequireField(bool set, const char* field, const char* fix) {
    if (set) return;
    SetEnabled(false);  // a turret that can not shoot stays still rather than failing every frame
    throw Engine::Error(Engine::ErrorKind::Data, "Turret on '" + GetObject().Path() + "': field '" + field + "' is not set; " + fix);
}

void Turret::OnUpdate(float dt) {
    CooldownCountdown(dt);
    if (const Zombie* zombie = target.Get(); zombie && zombie->IsActive() && IsTargetVisible(zombie->GetTransform())) {
        LookAtTarget(dt);
        if (cooldown > 0) return;
        if (GetAngleToTarget() <= kFireAngle) {
            Shoot();
            return;
        }
    }
    // No usable target, a hidden one, or ready but still turning: the nearest visible zombie in
    // range is chosen again, which may be another one.
    CheckForZombies();
}

void Turret::CooldownCountdown(float dt) {
    if (cooldown <= 0) return;
    cooldown -= dt;
    if (cooldown <= 0) cooldown = 0;
}

void Turret::CheckForZombies() {
    const Engine::LayerBits zombiesLayer = Settings::GameSettings::Instance()->ZombiesLayer();
    Engine::Physics::World().SphereOverlap(selfPosition, range, zombiesLayer, overlapScratch_);
    candidates_.clear();
    for (Engine::Collider* collider : overlapScratch_) {
        Zombie* zombie = collider->GetComponent<Zombie>();
        if (zombie && zombie->IsActive())
            candidates_.push_back({FlatSqrDistance(zombie->GetTransform().Position(), selfPosition), zombie});
    }
    // Nearest first, the earlier one on equal distances; sight lines cost the most, so they are
    // tested in that order and the first visible zombie is the answer.
    for (size_t tested = 0; tested < candidates_.size(); ++tested) {
        size_t nearest = tested;
        for (size_t i = tested + 1; i < candidates_.size(); ++i)
            if (candidates_[i].sqrDistance < candidates_[nearest].sqrDistance) nearest = i;
        const Candidate pick = candidates_[nearest];
        // Keep the untested ones in query order behind the tested ones, so ties stay in order.
        candidates_.erase(candidates_.begin() + static_cast<std::ptrdiff_t>(nearest));
        candidates_.insert(candidates_.begin() + static_cast<std::ptrdiff_t>(tested), pick);
        if (IsTargetVisible(pick.zombie->GetTransform())) {
            SetTarget(*pick.zombie);
            return;
        }
    }
    // Nobody visible in range: the target stays as it was and fails the frame's test again.
}

bool Turret::IsTargetVisible(const Engine::Transform& zombieTarget) const {
    if (ignoreWalls) return true;
    const Engine::Vec3 from = muzzle->Position();
    const Engine::Vec3 to = zombieTarget.Position() + Engine::Vec3{0, Projectile::kAimHeight, 0};
    // Any hit on an obstacle layer among the layers rays hit blocks the sight, so the nearest such
    // hit says as much as the list of every hit would.
    const Engine::LayerBits mask = Engine::Physics::DefaultRayMask() & obstaclesLayers;
    return !Engine::Physics::Raycast(Engine::Ray{from, to - from}, (to - from).Length(), mask);
}

void Turret::LookAtTarget(float dt) {
    const Engine::Vec3 toTarget = Flat(target->GetTransform().Position() - selfPosition);
    // A zombie straight below gives no direction to turn to: keep the current one.
    if (toTarget.SqrLength() <= 0) return;
    Engine::Transform& transform = GetTransform();
    transform.SetRotation(Engine::Lerp(transform.Rotation(), Engine::Quat::LookRotation(toTarget), kTurnRate * dt));
}

float Turret::GetAngleToTarget() const {
    const Engine::Transform& transform = GetTransform();
    const Engine::Vec3 forward = Flat(transform.Forward());
    const Engine::Vec3 toTarget = Flat(target->GetTransform().Position() - transform.Position());
    const double lengths = std::sqrt(static_cast<double>(forward.SqrLength()) * static_cast<double>(toTarget.SqrLength()));
    if (lengths < 1e-15) return 0;
    const double cosine = std::clamp(static_cast<double>(Engine::Dot(forward, toTarget)) / lengths, -1.0, 1.0);
    return static_cast<float>(std::acos(cosine)) * kRad2Deg;
}

void Turret::Shoot() {
    if (Engine::Object* flash = shotVFX.Get()) {
        flash->SetActive(false);
        flash->SetActive(true);
    }
    Projectile& projectile = projectilePrefab.Instantiate(muzzle->Position(), Engine::Quat::Identity());
    projectile.SetTarget(*target);
    cooldown = fireRate > 0 ? 1 / fireRate : std::numeric_limits<float>::infinity();
    if (Engine::Transform* barrel = muzzleRoot.Get()) {
        moveSequence.Complete();  // an interrupted recoil jumps to its end: the barrel's rest
        const float rest = muzzleRootDefaultLocalPosition.z;
        moveSequence = Engine::Sequence::Create()
                           .Append(Engine::Tween::MoveLocalZ(*barrel, rest + recoilOffset, recoilDuration).SetEase(Engine::Ease::Linear))
                           .Append(Engine::Tween::MoveLocalZ(*barrel, rest, recoilDuration));
    }
    Emit("shoot");
    OnShoot.Raise();
}

void Turret::SetTarget(Zombie& zombie) {
    if (target.Get() == &zombie) return;
    target = Engine::Ref<Zombie>(&zombie);
    Emit("target");
}

void Turret::BreakOnRoundComplete() {
    if (Engine::Object* look = defaultVisual.Get()) look->SetActive(false);
    if (Engine::Object* look = brokenVisual.Get()) look->SetActive(true);
    broken = true;
    SetEnabled(false);
    Emit("broken");
}

void Turret::StopOnRoundFail() {
    SetEnabled(false);
    Emit("stop");
}

void Turret::Emit(const char* event) const {
    const Zombie* zombie = target.Get();
    Engine::EmitEvent("turret", {{"name", GetObject().Path()},
                                 {"event", event},
                                 {"target", zombie ? nlohmann::json(ObjectId(zombie->GetObject())) : nlohmann::json()}});
}

}  // namespace Orvekin::Gameplay
