// Registration of units and the round's end when a list runs empty.
#include "game/gameplay/UnitsRoster.h"

#include <algorithm>

#include "game/gameplay/GameState.h"
#include "game/gameplay/Human.h"
#include "game/gameplay/UnitRecords.h"
#include "game/gameplay/Zombie.h"
#include "game/settings/GameSettings.h"
#include "game/ui/PopUpIcon.h"

namespace Orvekin::Gameplay {

namespace {

/// Removes the first entry that refers to `unit`, and entries whose unit was destroyed without
/// leaving (a destroyed object counts as none).
template <class T>
void RemoveFirst(std::vector<Engine::Ref<T>>& list, T& unit) {
    // Only the first match goes, so a unit added twice keeps its second entry. The purge below
    // runs even when nothing matched, which lets the callers read an empty list as no live unit
    // left.
    auto it = std::find(list.begin(), list.end(), Engine::Ref<T>(&unit));
    if (it != list.end()) list.erase(it);
    std::erase_if(list, [](const Engine::Ref<T>& r) { return !r; });
}

// Called only once a list has run empty, so a scene without a GameState fails at the last removal,
// after the entry is already gone.
GameState& RequireGameState(const char* why) {
    GameState* state = GameState::Instance();
    if (!state) throw Engine::Error(Engine::ErrorKind::MissingObject, std::string("The units roster needs a GameState in the scene ") + why);
    return *state;
}

}  // namespace

// A destroyed zombie still in the list makes the whole answer false, whereas HasZombies merely
// skips such an entry.
bool UnitsRoster::AllZombiesHaveValidPath() const {
    return std::all_of(zombies.begin(), zombies.end(), [](const Engine::Ref<Zombie>& z) { return z && z->HasValidPath(); });
}

void UnitsRoster::AddHuman(Human& human) {
    humans.emplace_back(&human);
    EmitUnitEvent("spawn", human);
}

void UnitsRoster::RemoveHuman(Human& human) {
    RemoveFirst(humans, human);
    if (humans.empty()) RequireGameState("to win the round").Win();
}

// Runs inside Zombie::OnCreate, so the spawn event precedes the zombie's first target and its
// lifespan setup.
void UnitsRoster::AddZombie(Zombie& zombie) {
    zombies.emplace_back(&zombie);
    EmitUnitEvent("spawn", zombie);
}

void UnitsRoster::RemoveZombie(Zombie& zombie) {
    RemoveFirst(zombies, zombie);
    if (zombies.empty()) RequireGameState("for the loss check").CheckForLose();
}

// With 2 zombies and a multiplier of 3, the inner loop runs twice for each, adding 4 for a total
// of 6. Each copy registers itself during Instantiate, which grows `zombies`; walking that list
// directly would leave the loop's iterators invalid.
void UnitsRoster::MultiplyZombies(int multiplier) {
    const std::vector<Engine::Ref<Zombie>> original = zombies;  // copies made below are not copied again
    if (multiplier < 2) return;
    const Settings::GameSettings& settings = *Settings::GameSettings::Instance();
    for (const Engine::Ref<Zombie>& ref : original) {
        for (int i = 1; i < multiplier; ++i) {
            // Looked up again on every pass, because the original may be destroyed while its
            // companions are being created.
            const Zombie* zombie = ref.Get();
            if (!zombie) break;
            const Engine::Transform& transform = zombie->GetTransform();
            const Engine::Vec3 position = transform.Position();
            settings.ZombiePrefab().Instantiate(position, transform.Rotation());
            UI::PopUpIcon(settings.InfectionIcon(), position);
        }
    }
}

}  // namespace Orvekin::Gameplay
