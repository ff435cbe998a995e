// The infection spreading by itself on levels/fixtures/Spread: a plaza crowd in the south and
// wandering humans in two rooms behind a long wall. One burst on the plaza (turned here from code,
// as a flask's burst turns the humans in its radius) is enough: the zombies hunt the rest down
// while they flee round the walls, and the round is won.
#include <gtest/gtest.h>

#include "game/gameplay/GameState.h"
#include "game/settings/GameSettings.h"
#include "tests/game/RoundFixtures.h"

using namespace Engine;
using namespace TestSupport;
using Orvekin::Enums::RoundState;
using Orvekin::Gameplay::GameState;
using Orvekin::Gameplay::Human;

namespace {

/// Turns every human within the burst radius of `at` (on the ground plane), as a burst does.
size_t Burst(Vec3 at) {
    const float radius = Orvekin::Settings::GameSettings::Instance()->InfectionRadius();
    size_t turned = 0;
    for (Human* h : LiveHumans()) {
        const Vec3 d = h->GetTransform().Position() - at;
        if (d.x * d.x + d.z * d.z <= radius * radius) {
            h->TurnToZombie();
            ++turned;
        }
    }
    return turned;
}

struct SpreadCase {
    unsigned long long seed;
    Vec3 burst;  ///< on the plaza crowd
};
void PrintTo(const SpreadCase& c, std::ostream* os) { *os << "seed " << c.seed << " burst at " << c.burst.x << ", " << c.burst.z; }

class SpreadTest : public ::testing::TestWithParam<SpreadCase> {};

TEST_P(SpreadTest, OneBurstOnThePlazaInfectsEveryoneBehindTheWalls) {
    GameHarness::Options o = FixtureGame("Spread", 1);
    o.seed = GetParam().seed;
    GameHarness game(o);
    game.Step(60);  // the crowd wanders a second
    const size_t humans = LiveHumans().size();
    ASSERT_EQ(humans, 13u);
    const size_t turned = Burst(GetParam().burst);
    ASSERT_GE(turned, 3u);
    int frames = 0;
    while (frames < 60 * 30 && GameState::Instance()->State() == RoundState::InProgress) {
        game.Step();
        ++frames;
    }
    EXPECT_EQ(GameState::Instance()->State(), RoundState::Completed) << "after " << frames / 60.0 << " s";
    EXPECT_TRUE(LiveHumans().empty());
    EXPECT_GE(CountEvents(game, "flee", "event", "start"), humans - turned) << "every human the burst missed fled";
    EXPECT_GE(game.Events("target").size(), turned);
    EXPECT_EQ(game.Events("infect").size(), humans - turned);
    EXPECT_TRUE(game.HookErrors().empty());
}

INSTANTIATE_TEST_SUITE_P(Bursts, SpreadTest,
                         ::testing::Values(SpreadCase{1, {0, 0, -4}}, SpreadCase{4, {0, 0, -4}}, SpreadCase{3, {-1, 0, -3}},
                                           SpreadCase{8, {1, 0, -5}}));

// A zombie runs faster than a fleeing human and does not make way for it: in the open it closes
// in and infects instead of hovering behind at the distance the crowd keeps between equals.
TEST(SpreadTest, AZombieCatchesAHumanFleeingInTheOpen) {
    GameHarness game(FixtureGame("Field", 1));
    game.Step(2);
    SpawnZombie({0, 0, -3});
    int frames = 0;
    while (frames < 60 * 5 && !LiveHumans().empty()) {
        game.Step();
        ++frames;
    }
    EXPECT_TRUE(LiveHumans().empty()) << "still running after 5 s";
    EXPECT_EQ(CountEvents(game, "flee", "event", "start"), 1u);
}

}  // namespace
