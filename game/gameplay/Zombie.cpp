// A zombie's life: target choice, pursuit, infection, confusion, victory and death. Signals and
// routines reach it from other units' calls (a target turning, the round won inside an infection),
// so every step first asks whether the zombie still acts.
#include "game/gameplay/Zombie.h"

#include <limits>

#include "engine/core/App.h"
#include "engine/core/Object.h"
#include "engine/events/EventLog.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/Collider.h"
#include "engine/tween/Tween.h"
#include "game/gameplay/Boss.h"
#include "game/gameplay/GameState.h"
#include "game/gameplay/TargetChoice.h"
#include "game/gameplay/UnitRecords.h"
#include "game/gameplay/UnitsRoster.h"
#include "game/gameplay/ZombieAnimator.h"
#include "game/settings/GameSettings.h"
#include "game/ui/PopUpIcon.h"
#include "game/ui/ZombieLifespanLabel.h"

namespace Orvekin::Gameplay {

namespace {

using DeathType = Settings::ZombieSettings::ZombieDeathType;

/// The target moves this far (squared, m²) from where the last path met it before a new path.
constexpr float kRepathSqrDistance = 0.05f;
/// How often a running zombie checks that its target can still be reached, seconds.
constexpr double kPathCheckInterval = 0.2;
/// A confused zombie searches again after a wait drawn from this range, seconds.
constexpr float kRetryMin = 0.3f, kRetryMax = 0.5f;
/// The world height a decaying body sinks to.
constexpr float kDecayDepth = -2.0f;

UnitsRoster& Roster(const Engine::Object& zombie) {
    UnitsRoster* roster = UnitsRoster::Instance();
    if (!roster) throw Engine::Error(Engine::ErrorKind::MissingObject, "Zombie on '" + zombie.Path() + "' needs a UnitsRoster in the scene");
    return *roster;
}

// The explicit json null keeps the `target` field present in the event when there is no target.
nlohmann::json TargetId(const Human* human) { return human ? nlohmann::json(ObjectId(human->GetObject())) : nlohmann::json(nullptr); }

}  // namespace

void Zombie::Describe(Engine::TypeBuilder<Zombie>& t) {
    t.Field("zombieAnimator", &Zombie::zombieAnimator)
        .Field("lifespanBar", &Zombie::lifespanBar)
        .Field("deadMaterial", &Zombie::deadMaterial)
        .Field("bodyRenderers", &Zombie::bodyRenderers);
}

// Registration comes last: a zombie without an agent throws before it enters the roster, and
// whoever walks the roster finds the agent and tuning already set.
void Zombie::OnCreate() {
    agent = GetComponent<Engine::NavAgent>();
    if (!agent)
        throw Engine::Error(Engine::ErrorKind::MissingObject,
                            "Zombie on '" + GetObject().Path() + "' needs an Engine.NavAgent on its own object to walk");
    // Optional, unlike the agent; Die checks it before switching it off.
    selfCollider = GetComponent<Engine::Collider>();
    nav = &Engine::App::Current()->GetService<Engine::NavWorld>();
    zombieSettings = &Settings::GameSettings::Instance()->ZombieSettings();
    Roster(GetObject()).AddZombie(*this);
}

void Zombie::OnStart() {
    if (GameState* round = GameState::Instance()) round->OnRoundComplete.Subscribe(this, &Zombie::Victory);
    const Settings::ZombieSettings& s = *zombieSettings;
    // An immortal zombie keeps lifespan at 0 and relies on the `immortal` flag; the countdown
    // skips it.
    if (s.NoLifespan()) {
        if (UI::ZombieLifespanLabel* bar = lifespanBar.Get()) bar->GetObject().SetActive(false);
        immortal = true;
    } else {
        lifespan = s.Lifespan();
    }
    agent->speed = s.MaxSpeed();
    agent->angularSpeed = s.MaxRotateSpeed();
    agent->acceleration = s.Acceleration();
    // The run rate is this speed divided by the animator's speedForRunAnim: 3 over 1.5 plays the
    // run at twice its authored rate.
    Animator().SetSpeedMultiplier(s.MaxSpeed());
    // Leaves the zombie chasing, confused or, when no human is left, already celebrating. In the
    // last two cases there is no target to turn to below.
    TryToGetTarget();
    if (const Human* target = TargetHuman(); target && s.InstantRotateOnStart()) {
        Engine::Transform& self = GetTransform();
        Engine::Vec3 to = target->GetTransform().Position() - self.Position();
        // Dropping the height keeps the zombie upright. A human straight above or below then
        // leaves a zero vector, which gives no direction, so the rotation stays as it was.
        to.y = 0;
        if (to.SqrLength() > 0) self.SetRotation(Engine::Quat::LookRotation(to, Engine::Vec3::Up()));
    }
    // Started after the first search; if that ended in Victory, the routine's loop condition is
    // already false and it finishes at once.
    StartRoutine(CheckForPath());
}

void Zombie::OnUpdate(float dt) {
    if (!isActive) return;
    LifespanCountdown(dt);
    // Asked again because the countdown may just have killed the zombie, which must not infect
    // anyone in the same frame.
    if (isActive) Behaviour();
}

// The signals call back into this object, so none may keep it after destruction. Die drops only
// the target's signal; the round's signal is left here.
void Zombie::OnDestroy() {
    if (GameState* round = GameState::Instance()) round->OnRoundComplete.Unsubscribe(this, &Zombie::Victory);
    if (Human* target = targetHuman.Get()) target->OnDeath.Unsubscribe(this, &Zombie::TryToGetTarget);
}

bool Zombie::HasValidPath() const { return agent && agent->HasPath() && agent->PathStatus() == Engine::NavPathStatus::Complete; }

Human* Zombie::TargetHuman() const { return targetHuman.Get(); }

ZombieAnimator& Zombie::Animator() const {
    ZombieAnimator* animator = zombieAnimator.Get();
    if (!animator)
        throw Engine::Error(Engine::ErrorKind::MissingObject,
                            "Zombie on '" + GetObject().Path() + "': field 'zombieAnimator' is not set; pick the zombie's Orvekin.Gameplay.ZombieAnimator");
    return *animator;
}

// Counts down only from a value above 0. With 0.01 s left and a 0.016 s frame, lifespan drops to
// -0.006 and Die resets it to 0, so the bar receives 0 and not a negative share. Otherwise the bar
// shows what remains: 5 of 20 seconds gives 0.25.
void Zombie::LifespanCountdown(float dt) {
    if (immortal || !(lifespan > 0)) return;
    lifespan -= dt;
    if (lifespan <= 0) Die();
    if (UI::ZombieLifespanLabel* bar = lifespanBar.Get()) bar->SetFillAmount(lifespan / zombieSettings->Lifespan());
}

// Pursue and Infect dereference the target unchecked; this test is their guard. A human that is
// turning may still exist for the rest of the frame, hence the IsDead check too.
void Zombie::Behaviour() {
    if (const Human* target = targetHuman.Get(); target && !target->IsDead()) Pursue();
}

// Distance is measured to the nearest point of the target's collider, so a wide body is infected
// at its surface and not at its centre. Without a collider the target's position stands in.
void Zombie::Pursue() {
    Human& target = *targetHuman;
    const Engine::Vec3 self = GetTransform().Position();
    const Engine::CapsuleCollider* body = target.SelfCollider();
    const Engine::Vec3 nearest = body ? body->ClosestPoint(self) : target.GetTransform().Position();
    if ((nearest - self).Length() <= zombieSettings->InfectDistance()) {
        Infect();
        return;
    }
    // The limit is squared, about 0.22 m: a shift of 0.2 m (0.04) keeps the path, 0.3 m (0.09)
    // asks for a new one. The nearest point also depends on where the zombie stands, so its own
    // movement can cause a new path.
    if ((nearest - targetLastPosition).SqrLength() <= kRepathSqrDistance) return;
    Engine::NavPath path;
    if (IsTargetReachable(&path)) {
        SetDestination(path);
        targetLastPosition = nearest;
    } else {
        TryToGetTarget();  // the last point stays: this repeats while the target keeps away from it
    }
}

// The event is written before the target is touched, so it precedes in the log whatever the
// contact sets off, such as a new target or a victory.
void Zombie::Infect() {
    Human& target = *targetHuman;
    nlohmann::json fields = {{"zombie", ObjectId(GetObject())}, {"human", ObjectId(target.GetObject())}};
    if (auto* boss = dynamic_cast<Boss*>(&target)) {
        const int health = boss->Health();
        // With 3 health the event reports 2. The lowest int is passed through unchanged, because
        // subtracting from it would overflow.
        fields["boss_health"] = health > std::numeric_limits<int>::min() ? health - 1 : health;  // left after this contact
        Engine::EmitEvent("infect", std::move(fields));
        boss->TakeDamage();
        Die();  // a boss costs the zombie, whatever the tuning says
        return;
    }
    Engine::EmitEvent("infect", std::move(fields));
    // Turning raises OnDeath, so this zombie has chosen its next target (or won) before it returns.
    target.TurnToZombie();
    // If turning the target led to Victory, isActive is already false and Die returns at once, so
    // that zombie celebrates even with this setting on.
    if (zombieSettings->KillZombiesAfterInfect()) Die();
}

// Reached from OnStart, from Pursue when the path fails, and from the target's OnDeath. It ends in
// one of three ways: victory with no humans left, a chase, or confusion with a timed retry.
void Zombie::TryToGetTarget() {
    if (!isActive) return;  // a zombie that died during this raise of OnDeath looks for nobody
    if (!Roster(GetObject()).HasHumans()) {
        Victory();
        if (GameState* round = GameState::Instance()) round->OnRoundComplete.Unsubscribe(this, &Zombie::Victory);
        return;
    }
    if (ChaseFirstReachable()) return;
    // A target that is turning is gone (its object goes at the frame's end): holding on to it
    // would let this zombie "infect" it again later in the frame. Any other target stays set.
    if (const Human* target = targetHuman.Get(); target && target->IsDead()) UnsubscribeFromCurrentTarget();
    // A living target that can't be reached stays set, so OnUpdate goes on pursuing it: the
    // confused zombie can still infect it on contact or pick up a path once it moves.
    StopOnTargetLoss();
}

bool Zombie::ChaseFirstReachable() {
    std::optional<TargetChoice::Result> found = TargetChoice::Find(Nav(), GetTransform().Position(), Roster(GetObject()).Humans(), &targetMemory);
    if (!found) return false;
    // Stopped before the new chase begins, so that an old wait can't wake later and replace the
    // target just chosen.
    StopWaitForReachableTargetCoroutine();
    SetNewTarget(*found->human);
    SetDestination(found->path);
    return true;
}

// Needs a target to be set. A null `path` asks only for the answer, as CheckForPath does.
bool Zombie::IsTargetReachable(Engine::NavPath* path) {
    return TargetChoice::Reachable(Nav(), GetTransform().Position(), targetHuman->GetTransform().Position(), path);
}

void Zombie::SetDestination(const Engine::NavPath& path) {
    if (path.status != Engine::NavPathStatus::Complete) {
        // Starts a wait only when none is held, so two searches never run side by side.
        if (!waitForReachableTargetCoroutine) waitForReachableTargetCoroutine = StartRoutine(WaitForReachableTarget());
        return;
    }
    // The Running trigger is sent only when leaving a stop; a zombie that merely changes path
    // keeps its run going without a restart.
    if (agent->IsStopped()) {
        agent->SetStopped(false);
        Animator().PlayRunning();
    }
    agent->SetPath(path);
    Enter(State::Chasing);
}

// Returning early for the same human avoids a second subscription, which would run the search
// twice on one death, and a repeated target event. The old target is left first, so the zombie
// listens to one human at a time.
void Zombie::SetNewTarget(Human& newTarget) {
    if (targetHuman.Get() == &newTarget) return;
    if (Human* old = targetHuman.Get()) old->OnDeath.Unsubscribe(this, &Zombie::TryToGetTarget);
    newTarget.OnDeath.Subscribe(this, &Zombie::TryToGetTarget);
    targetHuman = &newTarget;
    AnnounceTarget();
}

void Zombie::UnsubscribeFromCurrentTarget() {
    Human* target = targetHuman.Get();
    if (!target) return;
    target->OnDeath.Unsubscribe(this, &Zombie::TryToGetTarget);
    targetHuman = nullptr;
    AnnounceTarget();
}

// Doesn't clear the target; callers decide that. Calling it again restarts the wait and the
// Confused trigger, but Enter writes the state event only once.
void Zombie::StopOnTargetLoss() {
    agent->SetStopped(true);
    Animator().PlayConfused();
    StopWaitForReachableTargetCoroutine();
    waitForReachableTargetCoroutine = StartRoutine(WaitForReachableTarget());
    Enter(State::Confused);
}

void Zombie::StopWaitForReachableTargetCoroutine() {
    if (!waitForReachableTargetCoroutine) return;
    StopRoutine(waitForReachableTargetCoroutine);
    // An empty handle means no wait is running; SetDestination relies on that.
    waitForReachableTargetCoroutine = {};
}

// Waits before its first search because the caller has just failed to find a path. It repeats the
// search itself instead of calling ChaseFirstReachable, which would stop this very routine. It
// needs no isActive check, since both Die and Victory stop it.
Engine::Routine Zombie::WaitForReachableTarget() {
    while (true) {
        co_await Engine::WaitSeconds(Engine::App::Current()->Rng().Range(kRetryMin, kRetryMax));
        std::optional<TargetChoice::Result> found =
            TargetChoice::Find(Nav(), GetTransform().Position(), Roster(GetObject()).Humans(), &targetMemory);
        if (found) {
            SetNewTarget(*found->human);
            SetDestination(found->path);  // clears the stopped flag and plays Running
            co_return;
        }
    }
}

Engine::Routine Zombie::CheckForPath() {
    while (isActive) {
        // Stopped zombies are skipped because their wait routine is already searching. Die doesn't
        // stop this routine; the loop condition ends it at its next wake, before the disabled
        // agent is asked anything.
        if (!agent->IsStopped() && targetHuman && !IsTargetReachable(nullptr)) StopOnTargetLoss();
        co_await Engine::WaitSeconds(kPathCheckInterval);
    }
}

// Clearing isActive also turns later Die calls into no-ops, so a celebrating zombie stays in the
// roster. The target's signal may remain connected; TryToGetTarget returns at once for an inactive
// zombie.
void Zombie::Victory() {
    if (!isActive) return;
    isActive = false;
    agent->SetStopped(true);
    StopAllRoutines();
    waitForReachableTargetCoroutine = {};
    Animator().PlayVictory();
    Enter(State::Celebrating);
}

// Damage is in seconds: 1.5 off a lifespan of 4 leaves 2.5. Immortality guards only against age;
// with lifespan at 0, any positive damage kills an immortal zombie.
void Zombie::TakeDamage(float damage) {
    lifespan -= damage;
    if (lifespan <= 0) Die();
}

void Zombie::Die() {
    if (!isActive) return;
    // Cleared before anything that calls out, so a round ending inside RemoveZombie can't make
    // this zombie celebrate or die twice.
    isActive = false;
    lifespan = 0;
    UnsubscribeFromCurrentTarget();
    StopWaitForReachableTargetCoroutine();
    agent->SetEnabled(false);
    if (Engine::Collider* body = selfCollider.Get()) body->SetEnabled(false);
    const DeathType death = zombieSettings->DeathType();
    // An unknown death type is still logged under its enum name before the switch below throws.
    const bool knownDeath = death == DeathType::Explosion || death == DeathType::Animation;
    EmitUnitEvent("die", *this, {{"death", knownDeath ? (death == DeathType::Explosion ? "explosion" : "animation") : Engine::EnumName(death)}});
    Enter(State::Dead);
    Roster(GetObject()).RemoveZombie(*this);  // the last zombie's death may lose the round in here
    if (UI::ZombieLifespanLabel* bar = lifespanBar.Get()) bar->Hide();

    Engine::Object& self = GetObject();
    // Copied now, since the icon and the explosion both need the spot and the explosion branch
    // destroys the object.
    const Engine::Vec3 at = GetTransform().Position();
    UI::PopUpIcon(Settings::GameSettings::Instance()->ZombieDieIcon(), at);

    switch (death) {
        case DeathType::Animation: {
            Animator().PlayDeath();
            // Without decay the body stays where it fell. With it, the body sinks after the delay
            // and is destroyed at the end.
            if (zombieSettings->Decay())
                Engine::Tween::MoveY(GetTransform(), kDecayDepth, zombieSettings->DecayDuration())
                    .SetDelay(zombieSettings->DecayDelay())
                    .OnComplete([body = Engine::Ref<Engine::Object>(&self)] {
                        // The object may be destroyed before the tween completes, so the callback
                        // holds a Ref and checks it instead of keeping a plain reference.
                        if (body) Engine::Destroy(*body);
                    });
            for (const Engine::Ref<Engine::MeshRenderer>& part : bodyRenderers)
                if (Engine::MeshRenderer* renderer = part.Get()) renderer->SetMaterial(deadMaterial);
            break;
        }
        case DeathType::Explosion: {
            // Placed under the zombie's parent, not the zombie, which is destroyed right after and
            // would take the effect with it.
            if (const auto& explosion = zombieSettings->DeathExplosionPrefab())
                explosion.Instantiate(at, Engine::Quat::Identity(), self.Parent());
            Engine::Destroy(self);
            break;
        }
        // By this point the zombie has already left the roster and its agent is off; only the
        // visible end of the death is missing.
        default:
            throw Engine::Error(Engine::ErrorKind::OutOfRange,
                                "Zombie on '" + self.Path() + "': deathType " + std::to_string(static_cast<int32_t>(death)) +
                                    " is neither Explosion (0) nor Animation (1)");
    }
}

// Events mark changes only: a repeated Confused writes nothing.
void Zombie::Enter(State next) {
    if (state == next) return;
    state = next;
    Engine::EmitEvent("zombie", {{"id", ObjectId(GetObject())}, {"state", ZombieStateName(next)}});
}

void Zombie::AnnounceTarget() const { Engine::EmitEvent("target", {{"id", ObjectId(GetObject())}, {"target", TargetId(targetHuman.Get())}}); }

}  // namespace Orvekin::Gameplay
