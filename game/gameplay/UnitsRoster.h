// UnitsRoster: the live units of the round. Humans register before their first frame and leave
// when they turn; zombies register when created and leave when they die. Removing the last
// human wins the round, removing the last zombie asks for the loss check. It also carries out the
// zombie multiplier: every live zombie gains companions where it stands.
#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "game/utilities/Singleton.h"

namespace Orvekin::Gameplay {

class Human;
class Zombie;

/// The registry of live humans and zombies, in registration order.
class UnitsRoster : public Utilities::Singleton<UnitsRoster> {
public:
    /// At least one registered human lives.
    bool HasHumans() const { return AnyAlive(humans); }
    /// At least one registered zombie lives.
    bool HasZombies() const { return AnyAlive(zombies); }
    /// The registered humans, in registration order (the list itself: do not add or remove
    /// humans while walking it). An entry whose object was destroyed reads false.
    const std::vector<Engine::Ref<Human>>& Humans() const { return humans; }
    /// The registered zombies, in registration order.
    const std::vector<Engine::Ref<Zombie>>& Zombies() const { return zombies; }
    /// Every registered zombie has a complete path (true for none).
    bool AllZombiesHaveValidPath() const;

    /// Appends a human (no duplicate check).
    void AddHuman(Human& human);
    /// Removes the human's first entry; when no live human is left, wins the round inside this call.
    void RemoveHuman(Human& human);
    /// Appends a zombie (no duplicate check).
    void AddZombie(Zombie& zombie);
    /// Removes the zombie's first entry; when no live zombie is left, asks for the loss check.
    void RemoveZombie(Zombie& zombie);
    /// Gives every zombie registered now `multiplier` − 1 companions at its position and
    /// rotation, as scene roots, each with an infection icon over it; nothing for a multiplier
    /// below 2. Zombies made in the call are not copied.
    void MultiplyZombies(int multiplier);

private:
    template <class T>
    static bool AnyAlive(const std::vector<Engine::Ref<T>>& list) {
        for (const Engine::Ref<T>& unit : list)
            if (unit) return true;
        return false;
    }

    std::vector<Engine::Ref<Human>> humans;
    std::vector<Engine::Ref<Zombie>> zombies;
};

}  // namespace Orvekin::Gameplay
