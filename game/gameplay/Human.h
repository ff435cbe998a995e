// Human: one member of the crowd the player must infect. It registers with the units roster
// before its first frame and stays there until it turns. Turning replaces it by a zombie on the
// same spot, pins an infection icon over it, leaves the roster (the last human's turn wins the
// round), plays a haptic pulse, removes its object and raises OnDeath — once.
#pragma once

#include "engine/assets/Template.h"
#include "engine/core/Signal.h"
#include "engine/physics/CapsuleCollider.h"
#include "game/gameplay/HumanHighlight.h"
#include "game/gameplay/Zombie.h"

namespace Orvekin::Gameplay {

/// A human of the crowd.
class Human : public Engine::Component {
public:
    /// Raised once, as the last step of turning.
    Engine::Signal<> OnDeath;

    /// Flask bursts neither turn nor highlight this human; a zombie's contact still does.
    bool ImmuneToFlask() const { return immuneToFlask; }
    /// The capsule collider on the human's own object (found at creation).
    Engine::CapsuleCollider* SelfCollider() const { return selfCollider.Get(); }
    /// The aim highlight on the human's own object (found at creation).
    HumanHighlight* Highlight() const { return highlight.Get(); }
    /// True from the start of turning on.
    bool IsDead() const { return isDead; }

    /// Turns the human into a zombie; nothing for a human that is turning or has turned.
    void TurnToZombie();

    /// Finds the collider and the highlight on its own object.
    void OnCreate() override;
    /// Registers with the roster.
    void OnStart() override;

    static void Describe(Engine::TypeBuilder<Human>& t) {
        t.Field("immuneToFlask", &Human::immuneToFlask)
            .Field("infectVFXPrefab", &Human::infectVFXPrefab)
            .Field("zombiePrefab", &Human::zombiePrefab);
    }

private:
    bool immuneToFlask = false;
    Engine::TemplateRef<Engine::Object> infectVFXPrefab;
    Engine::TemplateRef<Zombie> zombiePrefab;
    Engine::Ref<Engine::CapsuleCollider> selfCollider;
    Engine::Ref<HumanHighlight> highlight;
    bool isDead = false;
};

}  // namespace Orvekin::Gameplay
