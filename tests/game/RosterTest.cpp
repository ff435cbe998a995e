// The units roster: registration order, the win on the last human, and the zombie multiplier.
#include <gtest/gtest.h>

#include <map>

#include "game/gameplay/GameState.h"
#include "game/gameplay/UnitsRoster.h"
#include "tests/game/RoundFixtures.h"

using namespace Engine;
using namespace TestSupport;
using Orvekin::Enums::RoundState;
using Orvekin::Gameplay::GameState;
using Orvekin::Gameplay::UnitsRoster;
using Orvekin::Gameplay::Zombie;

namespace {

TEST(RosterTest, HumansRegisterBeforeTheFirstFrameInLevelOrder) {
    GameHarness game(FixtureGame("Crowd"));
    EXPECT_FALSE(UnitsRoster::Instance()->HasHumans());
    // Building the harness loads the level without registering anyone. The humans join during this
    // first step, which is why the roster was empty just before it.
    game.Step();
    std::vector<std::string> names;
    for (auto* h : LiveHumans()) names.push_back(h->GetObject().Name());
    ASSERT_EQ(names.size(), 12u);
    EXPECT_EQ(names.front(), "Human001");
    EXPECT_EQ(names.back(), "Human012");
    EXPECT_FALSE(UnitsRoster::Instance()->HasZombies());
    EXPECT_TRUE(UnitsRoster::Instance()->AllZombiesHaveValidPath());  // none to ask
}

TEST(RosterTest, ZombiesRegisterInsideTheCallThatCreatesThem) {
    GameHarness game(FixtureGame("Crowd"));
    game.Step();
    Zombie& zombie = SpawnZombie();
    // No step lies between the spawn and this check, so registration cannot depend on a later
    // frame.
    ASSERT_EQ(ZombieCount(), 1u);
    EXPECT_EQ(UnitsRoster::Instance()->Zombies()[0].Get(), &zombie);
    EXPECT_FALSE(UnitsRoster::Instance()->AllZombiesHaveValidPath());  // it has not looked for a path
}

TEST(RosterTest, RemovingAHumanThatIsNotThereRemovesNothing) {
    GameHarness game(FixtureGame("Crowd"));
    game.Step();
    // The list is taken once, before the removals, so the same human can be named twice although
    // the roster drops it the first time.
    auto humans = LiveHumans();
    UnitsRoster::Instance()->RemoveHuman(*humans[3]);
    UnitsRoster::Instance()->RemoveHuman(*humans[3]);
    EXPECT_EQ(LiveHumans().size(), 11u);
    // Eleven humans remain, so neither call may end the round.
    EXPECT_EQ(GameState::Instance()->State(), RoundState::InProgress);
}

// One call to MultiplyZombies: the zombies standing before it, the factor, and the roster's size
// afterwards.
struct MultiplyCase {
    const char* name;
    int zombies;
    int multiplier;
    size_t after;
};

class MultiplyZombiesTest : public ::testing::TestWithParam<MultiplyCase> {};

TEST_P(MultiplyZombiesTest, EveryZombieGainsMultiplierMinusOneCompanionsWhereItStands) {
    const MultiplyCase& c = GetParam();
    GameHarness game(FixtureGame("Crowd"));
    game.Step();
    // The zombies stand at x = -4 and x = 4, far enough apart that a copy's position tells which
    // original it came from.
    for (int i = 0; i < c.zombies; ++i) SpawnZombie({-4.0f + 8.0f * static_cast<float>(i), 0, 5});
    // A copy of the roster, not a reference: the call below appends to the list, and the originals
    // must stay known by themselves.
    std::vector<Ref<Zombie>> before = UnitsRoster::Instance()->Zombies();
    UnitsRoster::Instance()->MultiplyZombies(c.multiplier);
    const auto& after = UnitsRoster::Instance()->Zombies();
    // An assertion, because the loops below index into the list by the expected size.
    ASSERT_EQ(after.size(), c.after);
    // One infection icon over each copy, pinned where it stands.
    auto icons = game.Events("icon");
    ASSERT_EQ(icons.size(), c.after - before.size());
    for (size_t i = 0; i < icons.size(); ++i) {
        // The copies follow the originals in the roster, so icon i belongs to the entry i places
        // after them.
        const Vec3 p = after[before.size() + i]->GetTransform().Position();
        EXPECT_EQ(icons[i]["name"], "infection");
        EXPECT_EQ(icons[i]["position"], (nlohmann::json{p.x, p.y, p.z}));
    }
    // The originals first, then each one's copies in its order, each copy standing where it stands.
    size_t next = before.size();
    for (const Ref<Zombie>& original : before) {
        // The loop runs by reference over `before`, so the pointer difference is the original's
        // index. It shows that the originals kept their places at the front.
        EXPECT_EQ(after[&original - before.data()], original);
        // A multiplier below 2 becomes 1 and the loop does not run. For A and B with a multiplier
        // of 3, k takes 1 and 2, and the roster must read A, B, two copies of A, two copies of B.
        for (int k = 1; k < (c.multiplier < 2 ? 1 : c.multiplier); ++k, ++next) {
            const Zombie& copy = *after[next];
            EXPECT_EQ(copy.GetTransform().Position(), original->GetTransform().Position());
            EXPECT_EQ(copy.GetObject().Parent(), nullptr);  // a scene root, not under the level
        }
    }
    EXPECT_TRUE(game.HookErrors().empty());
}

// Zero and negative multipliers leave the roster unchanged; they do not remove zombies.
INSTANTIATE_TEST_SUITE_P(Multipliers, MultiplyZombiesTest,
                         ::testing::Values(MultiplyCase{"ThreeOnTwo", 2, 3, 6}, MultiplyCase{"One", 2, 1, 2}, MultiplyCase{"Zero", 2, 0, 2},
                                           MultiplyCase{"Negative", 2, -3, 2}, MultiplyCase{"NoZombie", 0, 3, 0},
                                           MultiplyCase{"TwoOnOne", 1, 2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MultiplyZombiesTest, ADeadZombieIsNotCopied) {
    GameHarness game(FixtureGame("Crowd"));
    game.Step();
    SpawnZombie({-2, 0, 5});
    Zombie& gone = SpawnZombie({2, 0, 5});
    UnitsRoster::Instance()->RemoveZombie(gone);
    UnitsRoster::Instance()->MultiplyZombies(3);
    // One zombie left on the roster times 3 gives 3; had the removed one been counted, there would
    // be 6.
    EXPECT_EQ(ZombieCount(), 3u);
}

TEST(RosterTest, TheWorldListsEveryUnitWithItsKindAndWhatSetsItApart) {
    GameHarness game(FixtureGame("AllUnits", 2));
    game.Step();
    game.App().GetService<EventLog>().EmitWorld();
    nlohmann::json world = game.Events("world").back();
    EXPECT_EQ(world["round"], "InProgress");
    EXPECT_EQ(world["charges"], 2);
    EXPECT_EQ(world["flasks"], 0);
    EXPECT_EQ(world["infection_radius"], 2.5);
    std::map<std::string, nlohmann::json> byId;
    for (const auto& u : world["units"]) byId[u["id"]] = u;
    // Every spawn is listed under the same id, with its kind.
    auto spawns = game.Events("unit");
    // Equal counts catch a listed unit that no spawn event announced; the loop below covers the
    // opposite case.
    ASSERT_EQ(spawns.size(), byId.size());
    std::map<std::string, nlohmann::json> byName;
    for (const auto& e : spawns) {
        // Checked first because operator[] on the map would insert an empty entry for an unknown
        // id.
        ASSERT_TRUE(byId.count(e["id"])) << e.dump();
        EXPECT_EQ(byId[e["id"]]["unit"], e["unit"]);
        byName[e["name"]] = byId[e["id"]];
    }
    // The id and position are taken from the record itself, since they are not what is tested
    // here. Comparing the whole object then fixes the exact set of keys, so an additional field
    // fails too.
    EXPECT_EQ(byName["Human"], (nlohmann::json{{"id", byName["Human"]["id"]}, {"unit", "human"}, {"immune", false},
                                               {"fleeing", false}, {"outlined", false},
                                               {"position", byName["Human"]["position"]}}));
    EXPECT_EQ(byName["ImmuneHuman"]["immune"], true);
    EXPECT_EQ(byName["Boss"]["unit"], "boss");
    EXPECT_EQ(byName["Boss"]["health"], 3);
    EXPECT_EQ(byName["ShotCarrier"]["bonus"], "AdditionalShot");
    EXPECT_EQ(byName["MultiplierCarrier"]["bonus"], "Multiplier");
    EXPECT_EQ(byName["Zombie"]["unit"], "zombie");
    // The key must be absent for a zombie, not merely false.
    EXPECT_FALSE(byName["Zombie"].contains("immune"));
}

}  // namespace
