// Units destroyed from hooks and signal handlers, turned inside other turns and torn down with
// the scene: the roster, the charge book and the snapshots stay sound (run under ASan too).
#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "game/gameplay/Flask.h"
#include "game/gameplay/GameState.h"
#include "game/gameplay/PlayerAim.h"
#include "game/gameplay/UnitRecords.h"
#include "game/gameplay/UnitsRoster.h"
#include "tests/game/RoundFixtures.h"

using namespace Engine;
using namespace TestSupport;
using Orvekin::Enums::RoundState;
using Orvekin::Gameplay::Flask;
using Orvekin::Gameplay::GameState;
using Orvekin::Gameplay::Human;
using Orvekin::Gameplay::PlayerAim;
using Orvekin::Gameplay::UnitsRoster;
using Orvekin::Gameplay::Zombie;

namespace {

// Turns and destroys units at awkward moments, inside death and win signals or during a reload,
// and then checks that the roster, the round state and the error list still agree. The Crowd
// fixture starts with twelve humans and no zombies, which is where the expected counts come from.
// Handlers capture a Ref and test it before use, because their target may be gone by the time the
// signal fires. Tests that need a loss to be possible start with 0 charges.
TEST(UnitTeardownTest, ATurnInsideAnotherTurnsDeathRunsWholeAndWinsOnce) {
    GameHarness game(FixtureGame("Crowd"));
    game.Step();
    auto humans = LiveHumans();
    // Each death turns the next human, from inside the signal: the whole crowd goes in one call.
    for (size_t i = 0; i + 1 < humans.size(); ++i) {
        Ref<Human> next(humans[i + 1]);
        humans[i]->OnDeath.Subscribe([next] {
            if (next) next->TurnToZombie();
        });
    }
    humans[0]->TurnToZombie();
    // The innermost turn empties the crowd and wins. The eleven turns around it then unwind with
    // no human left either, and must not complete the round again. No step has run yet, so the win
    // belongs to the call itself.
    EXPECT_EQ(CountEvents(game, "round", "state", "Completed"), 1u);
    EXPECT_EQ(ZombieCount(), 12u);
    game.Step();
    EXPECT_TRUE(LiveHumans().empty());
    EXPECT_TRUE(game.HookErrors().empty());
}

TEST(UnitTeardownTest, ZombiesDestroyedAtOnceByTheWinsSubscriberAreNoLongerCounted) {
    GameHarness game(FixtureGame("Crowd", 0));
    game.Step();
    GameState::Instance()->OnRoundComplete.Subscribe([] {
        // A copy, because destroying a zombie takes it off the roster, and a loop over the
        // roster's own list could be invalidated halfway.
        std::vector<Ref<Zombie>> zombies = UnitsRoster::Instance()->Zombies();
        for (auto& z : zombies)
            if (z) DestroyNow(z->GetObject());
    });
    TurnEveryHuman();
    // Checked in the same frame as the win, so the roster may not wait for a later step to forget
    // the destroyed zombies.
    EXPECT_FALSE(UnitsRoster::Instance()->HasZombies());
    UnitsRoster::Instance()->MultiplyZombies(3);  // nothing alive to copy
    EXPECT_FALSE(UnitsRoster::Instance()->HasZombies());
    EXPECT_TRUE(Orvekin::Gameplay::UnitSnapshots(*UnitsRoster::Instance()).empty());
    game.Step(2);
    // With no zombies and no charges the steps would meet the conditions for a loss, but a
    // completed round has to stay completed.
    EXPECT_EQ(GameState::Instance()->State(), RoundState::Completed);
    EXPECT_TRUE(game.HookErrors().empty());
}

TEST(UnitTeardownTest, AHumanDestroyedWithoutTurningCountsAsGoneAndTheLastTurnStillWins) {
    GameHarness game(FixtureGame("Crowd"));
    game.Step();
    auto humans = LiveHumans();
    // Something other than turning removes a human at once, from inside another human's death.
    Ref<Object> victim(&humans[5]->GetObject());
    humans[0]->OnDeath.Subscribe([victim] {
        if (victim) DestroyNow(*victim);
    });
    humans[0]->TurnToZombie();
    // Twelve at the start, less the one that turned and the one destroyed inside its death signal.
    EXPECT_EQ(LiveHumans().size(), 10u);
    for (Human* h : LiveHumans()) h->TurnToZombie();
    // A leftover entry for the destroyed human would still count as someone to turn and keep the
    // round open.
    EXPECT_EQ(GameState::Instance()->State(), RoundState::Completed);
    game.Step();
    EXPECT_TRUE(game.HookErrors().empty());
}

TEST(UnitTeardownTest, AZombieDestroyedFromAHookLeavesTheLossCheckToTheLiveOnes) {
    GameHarness game(FixtureGame("Crowd", 0));
    game.Step();
    Zombie& gone = SpawnZombie({-2, 0, 5});
    Zombie& stays = SpawnZombie({2, 0, 5});
    DestroyNow(gone.GetObject());
    EXPECT_TRUE(UnitsRoster::Instance()->HasZombies());
    // The check follows from the removal itself: the state is read on the next line without a
    // step.
    UnitsRoster::Instance()->RemoveZombie(stays);  // the last live zombie: the round is lost
    EXPECT_EQ(GameState::Instance()->State(), RoundState::Failed);
}

TEST(UnitTeardownTest, AFlaskDestroyedInTheAirNoLongerHoldsOffTheLoss) {
    GameHarness game(FixtureGame("Crowd", 0));
    game.Step();
    // Adding the component is enough to count as a projectile in the air; no throw is needed.
    Flask& flask = game.App().CreateObject("Flask").AddComponent<Flask>();
    EXPECT_EQ(PlayerAim::Instance()->ProjectilesInAir(), 1);
    DestroyNow(flask.GetObject());
    EXPECT_EQ(PlayerAim::Instance()->ProjectilesInAir(), 0);
    // Asked for by hand once nothing is left that could still win: no zombie, no charge and no
    // flask in flight.
    GameState::Instance()->CheckForLose();
    EXPECT_EQ(GameState::Instance()->State(), RoundState::Failed);
}

TEST(UnitTeardownTest, AReloadMidRoundTearsDownUnitsFlasksAndSubscriptionsAndPlaysAgain) {
    GameHarness game(FixtureGame("AllUnits"));
    game.Step();
    auto humans = LiveHumans();
    // Reloading destroys this human without turning it, so a death signal during the teardown
    // would be wrong and fails the test.
    humans[0]->OnDeath.Subscribe([] { ADD_FAILURE() << "no death during the teardown"; });
    game.App().CreateObject("Flask").AddComponent<Flask>();
    SpawnZombie();
    UnitsRoster::Instance()->MultiplyZombies(2);
    game.Reload();
    game.Step(3);
    EXPECT_EQ(GameState::Instance()->State(), RoundState::InProgress);
    // Only the size of the old list is used, since its pointers refer to humans of the scene that
    // was torn down.
    EXPECT_EQ(LiveHumans().size(), humans.size());
    EXPECT_EQ(ZombieCount(), 1u);  // the level's own
    EXPECT_EQ(PlayerAim::Instance()->ProjectilesInAir(), 0);
    // Losing every zombie and the flask to the teardown must not be taken for a lost round.
    EXPECT_EQ(CountEvents(game, "round", "state", "Failed"), 0u);
    EXPECT_TRUE(game.HookErrors().empty());
}

}  // namespace
