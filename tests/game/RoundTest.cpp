// The round state machine: its start, a win and its effects in order, calls from the wrong state,
// and the loss check with each of its conditions.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "game/gameplay/Flask.h"
#include "game/gameplay/GameState.h"
#include "game/gameplay/LevelLoader.h"
#include "game/gameplay/PlayerAim.h"
#include "game/gameplay/UnitsRoster.h"
#include "game/system/PlayerProgress.h"
#include "tests/game/RoundFixtures.h"

using namespace Engine;
using namespace TestSupport;
using Orvekin::Enums::RoundState;
using Orvekin::Enums::SaveKey;
using Orvekin::Gameplay::Flask;
using Orvekin::Gameplay::GameState;
using Orvekin::Gameplay::PlayerAim;
using Orvekin::Gameplay::UnitsRoster;
using Orvekin::System::PlayerProgress;

namespace {

/// Counts each signal of the round.
struct SignalCounts {
    int start = 0, complete = 0, fail = 0;
    // The handlers capture this, so an instance must stay where it was built while the round can
    // still signal. Signals raised before construction are not counted.
    explicit SignalCounts(GameState& state) {
        state.OnRoundStart.Subscribe([this] { ++start; });
        state.OnRoundComplete.Subscribe([this] { ++complete; });
        state.OnRoundFail.Subscribe([this] { ++fail; });
    }
    int Total() const { return start + complete + fail; }
};

// Puts a flask into the scene without a press or a spent charge; the loss tests rely on its mere
// presence counting as a projectile in the air.
Flask& ThrowFlask(GameHarness& game) { return game.App().CreateObject("Flask").AddComponent<Flask>(); }

// Reads through PlayerProgress with 0 as the fallback, so a fresh install and a stored level 0
// look the same here.
int StoredLevel() { return PlayerProgress::LoadValue(SaveKey::Level, int32_t{0}); }

TEST(RoundTest, StartsInTheFirstFrameWithTheLevelStartEvent) {
    GameHarness game(FixtureGame("Crowd"));
    EXPECT_EQ(GameState::Instance()->State(), RoundState::OnHold);
    // Subscribed before the first step, because that step is what raises the start signal.
    SignalCounts signals(*GameState::Instance());
    game.Step();
    EXPECT_EQ(GameState::Instance()->State(), RoundState::InProgress);
    EXPECT_EQ(signals.start, 1);
    EXPECT_EQ(game.Events("round").size(), 1u);
    EXPECT_EQ(CountEvents(game, "analytics", "event", "level_start"), 1u);
    EXPECT_TRUE(game.HookErrors().empty());
}

TEST(RoundTest, WinRunsSubscribersThenSaveThenAnalyticsThenStoresTheNextLevelWithoutReload) {
    GameHarness game(FixtureGame("Crowd"));
    game.Step();
    GameState::Instance()->OnRoundComplete.Subscribe([] { EmitEvent("subscriber"); });
    // The log's size marks where the trail begins, so the events of the level's start stay out of
    // the comparison.
    size_t from = game.App().GetService<EventLog>().Events().size();
    GameState::Instance()->Win();
    // The scene's own subscribers came first: the screens switcher (the game screen fades out,
    // the completed screen in), the pop-up maker with the win's banner and the tutorial (level
    // number 0 of a fresh install: stored as completed, and faded out); the win's sound after
    // them, before the save.
    EXPECT_EQ(EventTrail(game, from), (std::vector<std::string>{"round:Completed", "screen", "screen", "popup", "save:Progression_Tutorial", "tutorial", "subscriber",
                                                                "sound", "save:Analytics_LevelsAttempts", "analytics:level_complete",
                                                                "save:Progression_Level"}));
    EXPECT_EQ(StoredLevel(), 1);
    game.Step(3);
    EXPECT_EQ(game.Events("scene_load").size(), 1u);  // the scene stays until the player moves on
    // The stored level is already 1 while the loader still reports 0: the win changes the
    // progress, not the level being played.
    EXPECT_EQ(Orvekin::Gameplay::LevelLoader::Instance()->LevelNumber(), 0);
}

TEST(RoundTest, TurningEveryHumanOfTheCrowdWinsOnceAndStoresLevelOne) {
    GameHarness game(FixtureGame("Crowd"));
    game.Step();
    ASSERT_EQ(LiveHumans().size(), 12u);
    TurnEveryHuman();
    game.Step();
    // Twelve humans turn but the round may complete only once, so a second Win from a later turn
    // or frame would show up here or as a hook error.
    EXPECT_EQ(CountEvents(game, "round", "state", "Completed"), 1u);
    auto completes = game.Events("analytics");
    // Works on the test's own copy of the events and keeps just the level_complete ones, so
    // level_start does not disturb the count.
    std::erase_if(completes, [](const nlohmann::json& e) { return e["event"] != "level_complete"; });
    ASSERT_EQ(completes.size(), 1u);
    // The level with number 0 is reported as 1 in the analytics, and the first try at it as
    // attempt 1.
    EXPECT_EQ(completes[0]["level"], 1);
    EXPECT_EQ(completes[0]["attempt"], 1);
    // Parses the file itself rather than asking PlayerProgress, which proves that the new level
    // reached the disk and not just memory.
    nlohmann::json prefs = nlohmann::json::parse(std::ifstream(game.SaveDir() / "prefs.json"));
    EXPECT_EQ(prefs["values"]["Progression_Level"]["value"], 1);
    EXPECT_TRUE(game.HookErrors().empty());
}

struct WrongCallCase {
    const char* name;
    RoundState from;
    // A pointer to a member function lets one test body run either StartRound or Win on the
    // current GameState.
    void (GameState::*call)();
    const char* message;
};

class WrongCallTest : public ::testing::TestWithParam<WrongCallCase> {};

/// A Crowd round with no charge, brought to `state`.
void Reach(GameHarness& game, RoundState state) {
    // A new harness is on hold until its first frame, so this state is reached by not stepping at
    // all.
    if (state == RoundState::OnHold) return;
    game.Step();
    if (state == RoundState::Completed) GameState::Instance()->Win();
    // The check loses at once because the caller built the game with 0 charges and neither a flask
    // nor a zombie is present.
    if (state == RoundState::Failed) GameState::Instance()->CheckForLose();
    // ASSERT_EQ returns from the function it stands in, which is why this helper returns void; it
    // ends Reach, not the calling test.
    ASSERT_EQ(GameState::Instance()->State(), state);
}

TEST_P(WrongCallTest, RaisesTheMessageAndChangesNothing) {
    const WrongCallCase& c = GetParam();
    GameHarness game(FixtureGame("Crowd", 0));
    Reach(game, c.from);
    GameState& state = *GameState::Instance();
    // The counters, the log position and the stored level are all taken after Reach, so the
    // transitions that led to the state do not count as changes.
    SignalCounts signals(state);
    size_t events = game.App().GetService<EventLog>().Events().size();
    int level = StoredLevel();
    try {
        (state.*c.call)();
        // Reached only when the call returns normally; without it a transition that was wrongly
        // allowed could slip past the checks in the catch block.
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Argument);
        EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(state.State(), c.from);
    EXPECT_EQ(signals.Total(), 0);
    EXPECT_EQ(EventTrail(game, events), std::vector<std::string>{});  // no save, analytics or round event
    EXPECT_EQ(StoredLevel(), level);
}

// Each message names the state asked for and then the current one. The name field becomes the
// test's suffix, so it must be unique and free of spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Transitions, WrongCallTest,
    ::testing::Values(
        WrongCallCase{"StartWhileInProgress", RoundState::InProgress, &GameState::StartRound, "Can not set state 'InProgress' from state InProgress"},
        WrongCallCase{"StartAfterWin", RoundState::Completed, &GameState::StartRound, "Can not set state 'InProgress' from state Completed"},
        WrongCallCase{"StartAfterLoss", RoundState::Failed, &GameState::StartRound, "Can not set state 'InProgress' from state Failed"},
        WrongCallCase{"WinOnHold", RoundState::OnHold, &GameState::Win, "Can not set state 'Completed' from state OnHold"},
        WrongCallCase{"WinTwice", RoundState::Completed, &GameState::Win, "Can not set state 'Completed' from state Completed"},
        WrongCallCase{"WinAfterLoss", RoundState::Failed, &GameState::Win, "Can not set state 'Completed' from state Failed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RoundTest, AStartFromAHookInTheWrongStateIsLoggedAndTheFrameGoesOn) {
    GameHarness game(FixtureGame("Crowd"));
    GameState::Instance()->StartRound();  // before the first frame: the state machine's own start then fails
    game.Step(2);
    // Two frames leave one error, so the failed start is not tried again in the second. The single
    // level_start below comes from the direct call.
    ASSERT_EQ(game.HookErrors().size(), 1u);
    EXPECT_NE(game.HookErrors()[0].message.find("Can not set state 'InProgress' from state InProgress"), std::string::npos);
    EXPECT_EQ(CountEvents(game, "analytics", "event", "level_start"), 1u);
    EXPECT_EQ(GameState::Instance()->State(), RoundState::InProgress);
}

struct LossCase {
    const char* name;
    int charges;
    bool flask;
    bool zombie;
    const char* level;
    bool started;
    RoundState expected;
};

// Cases of this fixture run under Conditions/LossCheckTest. The plain TESTs further down share the
// name but not the class, and take no parameter.
class LossCheckTest : public ::testing::TestWithParam<LossCase> {};

// A level with a floor and no human.
const std::map<std::string, std::string> kEmptyLevel = {
    {"levels/fixtures/TestEmpty.json", R"({"name": "Empty", "components": [{"type": "Orvekin.Gameplay.Level"}],
        "children": [{"template": "templates/Floor", "name": "Floor", "transform": {"position": [0, -0.5, 0], "scale": [10, 1, 10]}}]})"}};

TEST_P(LossCheckTest, LosesOnlyWhenEveryConditionHolds) {
    const LossCase& c = GetParam();
    GameHarness::Options o = FixtureGame(c.level, c.charges);
    // Every case gets the extra file, though only NoHuman names the TestEmpty level; for the
    // others it lies unused beside Crowd.
    o.replacedFiles = kEmptyLevel;
    GameHarness game(o);
    if (c.started) game.Step();
    // Flask and zombie are added after the optional first frame and before the check, with no step
    // between, so nothing moves, bursts or leaves on its own.
    if (c.flask) ThrowFlask(game);
    if (c.zombie) SpawnZombie();
    GameState::Instance()->CheckForLose();
    EXPECT_EQ(GameState::Instance()->State(), c.expected);
    EXPECT_EQ(CountEvents(game, "analytics", "event", "level_fail"), c.expected == RoundState::Failed ? 1u : 0u);
}

// AllHold is the one losing case. Each other row differs from it in a single condition, so a row
// that fails points at the condition that is no longer checked.
INSTANTIATE_TEST_SUITE_P(Conditions, LossCheckTest,
                         ::testing::Values(LossCase{"AllHold", 0, false, false, "Crowd", true, RoundState::Failed},
                                           LossCase{"NotStarted", 0, false, false, "Crowd", false, RoundState::OnHold},
                                           LossCase{"ChargeLeft", 1, false, false, "Crowd", true, RoundState::InProgress},
                                           LossCase{"FlaskInTheAir", 0, true, false, "Crowd", true, RoundState::InProgress},
                                           LossCase{"ZombieLeft", 0, false, true, "Crowd", true, RoundState::InProgress},
                                           LossCase{"NoHuman", 0, false, false, "TestEmpty", true, RoundState::InProgress}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LossCheckTest, TheLastZombieLeavingLosesWithoutSavingOrChangingTheLevel) {
    GameHarness game(FixtureGame("Crowd", 0));
    game.Step();
    auto& zombie = SpawnZombie();
    // Counted after the first frame, so saves made by the level's start are part of the baseline
    // and any rise must come from the loss.
    size_t saves = game.Events("save").size();
    SignalCounts signals(*GameState::Instance());
    // CheckForLose is not called here: removing the last zombie has to run the check by itself.
    UnitsRoster::Instance()->RemoveZombie(zombie);
    EXPECT_EQ(GameState::Instance()->State(), RoundState::Failed);
    EXPECT_EQ(signals.fail, 1);
    EXPECT_EQ(CountEvents(game, "analytics", "event", "level_fail"), 1u);
    EXPECT_EQ(game.Events("save").size(), saves);
    EXPECT_EQ(StoredLevel(), 0);
}

TEST(LossCheckTest, TheLastZombieLeavingWithAChargeLeftWaitsForTheNextDrop) {
    GameHarness game(FixtureGame("Crowd", 1));
    game.Step();
    // The zombie comes and goes in one statement, leaving the roster without zombies; the one
    // charge alone keeps the round open.
    UnitsRoster::Instance()->RemoveZombie(SpawnZombie());
    EXPECT_EQ(GameState::Instance()->State(), RoundState::InProgress);
}

TEST(LossCheckTest, TheLastZombieLeavingWhileAFlaskFallsWaitsForItsBurst) {
    GameHarness game(FixtureGame("Crowd", 0));
    game.Step();
    Flask& flask = ThrowFlask(game);
    UnitsRoster::Instance()->RemoveZombie(SpawnZombie());
    EXPECT_EQ(GameState::Instance()->State(), RoundState::InProgress);
    // False although the charges are 0, because the flask still counts as a projectile.
    EXPECT_FALSE(PlayerAim::Instance()->NoChargesAndProjectiles());
    // Taking the flask away must repeat the check: with 0 charges, no projectile and no zombie,
    // the round now fails without another step.
    PlayerAim::Instance()->RemoveProjectile(flask);
    EXPECT_EQ(GameState::Instance()->State(), RoundState::Failed);
}

TEST(LossCheckTest, TheLastZombieLeavingAfterTheWinChangesNothing) {
    GameHarness game(FixtureGame("Crowd", 0));
    game.Step();
    TurnEveryHuman();
    ASSERT_EQ(GameState::Instance()->State(), RoundState::Completed);
    // The list is copied by value, because RemoveZombie changes the roster's own list and would
    // upset a loop over it.
    std::vector<Ref<Orvekin::Gameplay::Zombie>> zombies = UnitsRoster::Instance()->Zombies();
    for (auto& z : zombies) UnitsRoster::Instance()->RemoveZombie(*z);
    EXPECT_EQ(GameState::Instance()->State(), RoundState::Completed);
    EXPECT_EQ(CountEvents(game, "analytics", "event", "level_fail"), 0u);
    EXPECT_TRUE(game.HookErrors().empty());
}

TEST(ChargesTest, TheLevelsChargesAreAnnouncedInTheFirstFrameAndEveryChangeAfter) {
    GameHarness game(FixtureGame("Crowd", 2));
    std::vector<int> seen;
    // Subscribed before the first step to catch the level's own count of 2; the extra charge then
    // announces 3, giving 2, 3.
    PlayerAim::Instance()->OnChargesChange.Subscribe([&](int count) { seen.push_back(count); });
    game.Step();
    // Despite the Get in its name this call adds a charge and returns nothing used here.
    PlayerAim::Instance()->GetAdditionalCharge();
    EXPECT_EQ(seen, (std::vector<int>{2, 3}));
    EXPECT_EQ(PlayerAim::Instance()->Charges(), 3);
    auto events = game.Events("charges");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["count"], 2);
    EXPECT_EQ(events[1]["count"], 3);
}

TEST(ChargesTest, ANegativeCountInTheCatalogueIsADataErrorNamingTheField) {
    try {
        // The error must come while the harness is being built, so no frame is played and the next
        // line runs only if -1 was accepted.
        GameHarness game(FixtureGame("Crowd", -1));
        ADD_FAILURE() << "a negative charge count was taken";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Data);
        EXPECT_NE(std::string(e.what()).find("charges"), std::string::npos) << e.what();
    }
}

}  // namespace
