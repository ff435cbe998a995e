// Zombies choosing and chasing: the ranking of complete paths by their squared legs, roster order
// on equal keys, partial paths never chosen, confusion with its retries, the celebration when no
// human is left, the pursuit's re-path threshold, a target turned by someone else, and infection
// at the infect distance from the target's collider — also while confused.
#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "engine/nav/NavObstacle.h"
#include "engine/nav/NavWorld.h"
#include "game/gameplay/GameState.h"
#include "game/gameplay/TargetChoice.h"
#include "game/gameplay/UnitRecords.h"
#include "game/gameplay/UnitsRoster.h"
#include "game/gameplay/ZombieAnimator.h"
#include "game/settings/GameSettings.h"
#include "tests/game/RoundFixtures.h"
#include "tests/game/ZombieFixtures.h"

using namespace Engine;
using namespace TestSupport;
using Orvekin::Gameplay::Human;
using Orvekin::Gameplay::ObjectId;
using Orvekin::Gameplay::TargetChoice;
using Orvekin::Gameplay::Zombie;
using State = Orvekin::Gameplay::Zombie::State;

namespace {

constexpr float kDt = 1.0f / 60.0f;

NavWorld& Nav() { return App::Current()->GetService<NavWorld>(); }

float Key(const NavPath& path) { return TargetChoice::GetSqrMagnitude(path.corners); }

float Length(const NavPath& path) {
    float sum = 0;
    for (size_t i = 1; i < path.corners.size(); ++i) sum += (path.corners[i] - path.corners[i - 1]).Length();
    return sum;
}

size_t AnimTriggers(const GameHarness& game, const Zombie& zombie, const std::string& param) {
    size_t n = 0;
    for (const auto& e : EventsWhere(game, "anim", "id", ObjectId(zombie.GetObject()))) n += e["param"] == param;
    return n;
}

TEST(ZombieTargetTest, TwoShortLegsBeatOneLongerStraightPath) {
    Arena a = QuietArena();
    // Straight south, 5 m; and north-east behind a wall, reached round its east end in two legs
    // of about 3 m (2.8 and 3.7): a longer way with a smaller sum of squared legs.
    a.walls = {{"Screen", {-1, 0.8f, 2}, {6, 1.6f, 0.4f}}};
    a.humans = {{"Straight", {0, 0, -5}}, {"Round", {4.5f, 0, 4.5f}}};
    GameHarness game(ArenaGame(a));
    game.Step();
    NavPath straight = Nav().FindPath({0, 0, 0}, {0, 0, -5});
    NavPath round = Nav().FindPath({0, 0, 0}, {4.5f, 0, 4.5f});
    ASSERT_EQ(straight.status, NavPathStatus::Complete);
    ASSERT_EQ(round.status, NavPathStatus::Complete);
    ASSERT_EQ(round.corners.size(), 3u);  // two legs
    ASSERT_GT(Length(round), Length(straight));
    ASSERT_LT(Key(round), Key(straight));

    Zombie& zombie = SpawnZombie({0, 0, 0});
    game.Step();
    EXPECT_EQ(zombie.TargetHuman(), &HumanNamed("Round"));
    EXPECT_EQ(zombie.CurrentState(), State::Chasing);
    auto targets = EventsWhere(game, "target", "id", ObjectId(zombie.GetObject()));
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0]["target"], ObjectId(HumanNamed("Round").GetObject()));
}

class EqualKeysTest : public ::testing::TestWithParam<bool> {};

TEST_P(EqualKeysTest, TheEarlierInTheRosterWins) {
    const bool eastFirst = GetParam();
    Arena a = QuietArena();
    Arena::Person east{"East", {3, 0, 0}}, west{"West", {-3, 0, 0}};
    a.humans = eastFirst ? std::vector{east, west} : std::vector{west, east};
    GameHarness game(ArenaGame(a));
    game.Step();
    ASSERT_EQ(Key(Nav().FindPath({0, 0, 0}, east.position)), Key(Nav().FindPath({0, 0, 0}, west.position)));
    Zombie& zombie = SpawnZombie({0, 0, 0});
    game.Step();
    EXPECT_EQ(zombie.TargetHuman(), &HumanNamed(eastFirst ? "East" : "West"));
}

INSTANTIATE_TEST_SUITE_P(Orders, EqualKeysTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "EastFirst" : "WestFirst"); });

TEST(ZombieTargetTest, APartialPathIsNeverChosenHoweverCloseItsHumanStands) {
    Arena a = QuietArena();
    a.walls = Pen(2.5f, 0);
    a.humans = {{"Penned", {2.5f, 0, 0}}, {"Far", {-6, 0, -6}}};
    GameHarness game(ArenaGame(a));
    game.Step();
    ASSERT_EQ(Nav().FindPath({0, 0, 0}, {2.5f, 0, 0}).status, NavPathStatus::Partial);
    Zombie& zombie = SpawnZombie({0, 0, 0});
    game.Step(30);
    EXPECT_EQ(zombie.TargetHuman(), &HumanNamed("Far"));
    EXPECT_EQ(zombie.CurrentState(), State::Chasing);
}

struct RetryCase {
    const char* name;
    float openAfter;  ///< seconds after the zombie's confusion at which the pen opens
    float earliest, latest;  ///< when the zombie may find the human, seconds after its confusion
};

class ConfusedRetryTest : public ::testing::TestWithParam<RetryCase> {};

TEST_P(ConfusedRetryTest, NobodyReachableStopsTheZombieUntilARetryFindsSomeone) {
    const RetryCase& c = GetParam();
    Arena a = QuietArena();
    a.walls = Pen(4, 0);
    a.humans = {{"Penned", {4, 0, 0}}};
    GameHarness game(ArenaGame(a));
    game.Step();
    Zombie& zombie = SpawnZombie({-3, 0, 0});
    game.Step();  // its first frame: nobody can be reached
    const long confusedFrame = game.Events("zombie").back()["frame"];
    EXPECT_EQ(zombie.CurrentState(), State::Confused);
    EXPECT_EQ(zombie.TargetHuman(), nullptr);
    EXPECT_TRUE(zombie.Agent().IsStopped());
    EXPECT_EQ(AnimTriggers(game, zombie, "Confused"), 1u);
    EXPECT_EQ(AnimTriggers(game, zombie, "Running"), 0u);

    const Vec3 stood = zombie.GetTransform().Position();
    const int openFrames = static_cast<int>(std::lround(c.openAfter / kDt));
    game.Step(openFrames);
    EXPECT_EQ(zombie.CurrentState(), State::Confused);
    LevelObject("PenGate").GetComponent<NavObstacle>()->SetEnabled(false);
    for (int i = 0; i < 120 && zombie.CurrentState() != State::Chasing; ++i) game.Step();
    ASSERT_EQ(zombie.CurrentState(), State::Chasing);
    auto targets = EventsWhere(game, "target", "id", ObjectId(zombie.GetObject()));
    ASSERT_EQ(targets.size(), 1u);
    const float found = static_cast<float>(targets[0]["frame"].get<long>() - confusedFrame) * kDt;
    EXPECT_GE(found, c.earliest - 1e-4f);
    EXPECT_LE(found, c.latest + kDt + 1e-4f);
    EXPECT_FALSE(zombie.Agent().IsStopped());
    EXPECT_EQ(AnimTriggers(game, zombie, "Running"), 1u);
    EXPECT_LE((zombie.GetTransform().Position() - stood).Length(), 0.05f);  // it stood still meanwhile
    game.Step(30);
    EXPECT_GT((zombie.GetTransform().Position() - stood).Length(), 0.5f);  // and now runs
}

INSTANTIATE_TEST_SUITE_P(Openings, ConfusedRetryTest,
                         ::testing::Values(RetryCase{"AtOnce", 0, 0.3f, 0.5f},
                                           // Retries keep coming every 0.3–0.5 s: found within one wait of the opening.
                                           RetryCase{"AfterASecond", 1.0f, 1.0f, 1.5f + kDt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZombieTargetTest, WithNoHumanLeftAZombieCelebratesInItsFirstFrameAndNeverMoves) {
    Arena a = QuietArena();
    a.humans = {{"Last", {5, 0, 5}}};
    GameHarness game(ArenaGame(a));
    game.Step();
    TurnEveryHuman();  // the round is won; a zombie stands where the human stood
    ASSERT_EQ(Orvekin::Gameplay::GameState::Instance()->State(), Orvekin::Enums::RoundState::Completed);
    Zombie& late = SpawnZombie({-3, 0, -3});  // a multiplier's copy after the win
    EXPECT_EQ(late.CurrentState(), State::Registered);
    game.Step();
    EXPECT_EQ(late.CurrentState(), State::Celebrating);
    EXPECT_FALSE(late.IsActive());
    EXPECT_TRUE(late.Agent().IsStopped());
    EXPECT_EQ(AnimTriggers(game, late, "Dance"), 1u);
    const Vec3 at = late.GetTransform().Position();
    game.Step(60);
    EXPECT_LE((late.GetTransform().Position() - at).Length(), 1e-3f);
    EXPECT_EQ(AnimTriggers(game, late, "Dance"), 1u);
    EXPECT_TRUE(game.HookErrors().empty());
}

TEST(ZombiePursuitTest, ANewPathOnlyOnceTheTargetMovedPastTheThreshold) {
    Arena a = QuietArena();
    a.floorSize = 30;
    a.humans = {{"Runner", {0, 0, 12}}};
    GameHarness game(ArenaGame(a));
    game.Step();
    Zombie& zombie = SpawnZombie({0, 0, -12});
    game.Step(2);
    Human& runner = HumanNamed("Runner");
    const Vec3 first = zombie.TargetLastPosition();
    ASSERT_NEAR(first.z, 12 - 0.3f, 0.05f);  // the near side of its collider

    // 0.2 m sideways: 0.04 m², within the threshold.
    runner.GetTransform().SetPosition({0.2f, 0, 12});
    game.Step();
    EXPECT_EQ(zombie.TargetLastPosition(), first);
    // 0.25 m from where the last path met it: 0.0625 m², past it.
    runner.GetTransform().SetPosition({0.25f, 0, 12});
    game.Step();
    const Vec3 second = zombie.TargetLastPosition();
    EXPECT_NEAR(second.x, 0.25f, 0.02f);
    EXPECT_GT((second - first).SqrLength(), 0.05f);
    EXPECT_EQ(zombie.Agent().Destination().x, Nav().FindPath(zombie.GetTransform().Position(), {0.25f, 0, 12}).corners.back().x);
}

TEST(ZombiePursuitTest, ATargetTurnedBySomeoneElseMakesTheZombieChooseAgainInsideTheTurn) {
    Arena a = QuietArena();
    a.humans = {{"Near", {0, 0, 4}}, {"Next", {-5, 0, -5}}};
    GameHarness game(ArenaGame(a));
    game.Step();
    Zombie& zombie = SpawnZombie({0, 0, 0});
    game.Step();
    ASSERT_EQ(zombie.TargetHuman(), &HumanNamed("Near"));
    Human& next = HumanNamed("Next");
    HumanNamed("Near").TurnToZombie();  // a flask, say
    EXPECT_EQ(zombie.TargetHuman(), &next);
    auto targets = EventsWhere(game, "target", "id", ObjectId(zombie.GetObject()));
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[1]["target"], ObjectId(next.GetObject()));
}

TEST(ZombiePursuitTest, ATurnedTargetWithNobodyElseReachableIsDropped) {
    Arena a = QuietArena();
    a.walls = Pen(4, 0);
    a.humans = {{"Near", {-2, 0, 3}}, {"Penned", {4, 0, 0}}};
    GameHarness game(ArenaGame(a));
    game.Step();
    Zombie& zombie = SpawnZombie({-2, 0, -3});
    game.Step();
    ASSERT_EQ(zombie.TargetHuman(), &HumanNamed("Near"));
    HumanNamed("Near").TurnToZombie();
    EXPECT_EQ(zombie.TargetHuman(), nullptr);
    EXPECT_EQ(zombie.CurrentState(), State::Confused);
    EXPECT_EQ(EventsWhere(game, "target", "id", ObjectId(zombie.GetObject())).back()["target"], nullptr);
}

struct ReachCase {
    const char* name;
    float gap;  ///< distance from the zombie to the collider's nearest point, minus the infect distance
    bool infects;
};

class InfectDistanceTest : public ::testing::TestWithParam<ReachCase> {};

TEST_P(InfectDistanceTest, ContactIsMeasuredToTheNearestPointOfTheTargetsCollider) {
    Arena a = QuietArena();
    a.humans = {{"Target", {0, 0, 0}}, {"Bystander", {6, 0, 6}}};
    GameHarness game(ArenaGame(a));
    game.Step();
    const float infect = Orvekin::Settings::GameSettings::Instance()->ZombieSettings().InfectDistance();
    Human& target = HumanNamed("Target");
    Ref<Human> standing(&target);
    // The zombie's feet at y = 0: the capsule's nearest point is on its lower rim, 0.3 m round its
    // axis at y = 0.3, so the centre distance d gives sqrt(d² + 0.3²) − 0.3.
    const float reach = infect + GetParam().gap + 0.3f;
    const float d = std::sqrt(reach * reach - 0.09f);
    Zombie& zombie = SpawnZombie({-d, 0, 0});
    ASSERT_NEAR((target.SelfCollider()->ClosestPoint(zombie.GetTransform().Position()) - zombie.GetTransform().Position()).Length(),
                infect + GetParam().gap, 1e-3f);
    game.Step();  // its first update comes before any step of the crowd
    EXPECT_EQ(!standing, GetParam().infects);  // a turned human is gone at the frame's end
    EXPECT_EQ(game.Events("infect").size(), GetParam().infects ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Gaps, InfectDistanceTest,
                         ::testing::Values(ReachCase{"Inside", -0.02f, true}, ReachCase{"Outside", 0.02f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZombiePursuitTest, AConfusedZombieStillInfectsATargetThatComesWithinReach) {
    Arena a = QuietArena();
    a.walls = Pen(4, 0);
    a.humans = {{"Penned", {4, 0, 0}}, {"Walker", {0, 0, 6}}};
    GameHarness game(ArenaGame(a));
    game.Step();
    // Chasing the walker, which then steps into the pen: its path is lost and the zombie stops.
    Zombie& zombie = SpawnZombie({-4, 0, -4});
    game.Step();
    Human& walker = HumanNamed("Walker");
    ASSERT_EQ(zombie.TargetHuman(), &walker);
    walker.GetTransform().SetPosition({4.5f, 0, 0.5f});
    game.Step(20);
    ASSERT_EQ(zombie.CurrentState(), State::Confused);
    ASSERT_EQ(zombie.TargetHuman(), &walker);  // the target stays set while confused
    const Vec3 at = zombie.GetTransform().Position();
    walker.GetTransform().SetPosition(at + Vec3{0.5f, 0, 0});
    Ref<Human> walking(&walker);
    game.Step();
    EXPECT_FALSE(walking);  // turned, and gone at the frame's end
    ASSERT_EQ(game.Events("infect").size(), 1u);
    EXPECT_EQ(game.Events("infect")[0]["zombie"], ObjectId(zombie.GetObject()));
}

}  // namespace
