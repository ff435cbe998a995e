// Unit animators: the random phase every unit starts its cycles at, the `anim` events of
// triggers and bool changes, and the zombie's run rate and its refusal of a run speed of 0 or less.
#include <gtest/gtest.h>

#include "engine/assets/Template.h"
#include "engine/core/Object.h"
#include "game/gameplay/UnitAnimator.h"
#include "game/gameplay/UnitRecords.h"
#include "game/gameplay/ZombieAnimator.h"
#include "tests/game/RoundFixtures.h"

using namespace Engine;
using namespace TestSupport;
using Orvekin::Gameplay::UnitAnimator;
using Orvekin::Gameplay::Zombie;
using Orvekin::Gameplay::ZombieAnimator;

namespace {

// Exercises animator components inside a real game built on the "Crowd" fixture, with one plain
// check of parameter ids. The usual path is to step once so that the level starts, make a unit,
// drive its animator, and then read either the Animator's parameters or the "anim" events the
// harness recorded. The event log belongs to the whole game, so tests note its size first and look
// only at what comes after. The two accessors dereference GetComponent's result unchecked, so the
// zombie must carry both components.
Animator& MachineOf(const Zombie& zombie) { return *zombie.GetComponent<Animator>(); }
ZombieAnimator& AnimatorOf(const Zombie& zombie) { return *zombie.GetComponent<ZombieAnimator>(); }

// Code sets parameters by id while controllers declare them by name, so a constant hashed from
// another spelling would address a parameter no controller has.
TEST(UnitAnimatorTest, ParameterIdsAreTheHashesOfTheNamesDesignersUse) {
    EXPECT_EQ(UnitAnimator::CycleOffset, Animator::ParamId("CycleOffset"));
    EXPECT_EQ(ZombieAnimator::SpeedMultiplier, Animator::ParamId("SpeedMultiplier"));
    EXPECT_EQ(ZombieAnimator::Dance, Animator::ParamId("Dance"));
    EXPECT_EQ(ZombieAnimator::Confused, Animator::ParamId("Confused"));
    EXPECT_EQ(ZombieAnimator::Running, Animator::ParamId("Running"));
    EXPECT_EQ(ZombieAnimator::Die, Animator::ParamId("Die"));
}

TEST(UnitAnimatorTest, UnitsMadeInOneFrameStartTheirCyclesAtTheirOwnPhases) {
    GameHarness game(FixtureGame("Crowd"));
    game.Step();
    std::vector<Zombie*> zombies;
    // The four stand at x -3, -1, 1 and 3, two units apart.
    for (int i = 0; i < 4; ++i) zombies.push_back(&SpawnZombie({-3.0f + 2.0f * static_cast<float>(i), 0, 5}));
    game.Step();  // every one starts in this frame's start pass
    std::vector<float> phases;
    for (Zombie* z : zombies) {
        float phase = MachineOf(*z).GetFloat(UnitAnimator::CycleOffset);
        EXPECT_GE(phase, 0.0f);
        EXPECT_LE(phase, 1.0f);
        // Comparing with each earlier phase covers all six pairs. A phase drawn once per frame, or
        // from a generator reseeded for each unit, would repeat and fail here.
        for (float other : phases) EXPECT_NE(phase, other);
        phases.push_back(phase);
    }
}

// The speed is a multiple of the zombie's own run speed, so the cases hold whatever the template
// says. At a run speed of 2.3, the 0.5 case passes 1.15 and expects a multiplier of 0.5.
struct RunRateCase {
    float speedTimesRunSpeed;
    float multiplier;
};

class ZombieRunRateTest : public ::testing::TestWithParam<RunRateCase> {};

TEST_P(ZombieRunRateTest, TheRunPlaysAtTheSpeedOverTheRunSpeed) {
    GameHarness game(FixtureGame("Crowd"));
    game.Step();
    Zombie& zombie = SpawnZombie();
    ZombieAnimator& anim = AnimatorOf(zombie);
    // Stops the test early, because a run speed of 0 would make every case pass a speed of 0 and
    // prove nothing about the ratio.
    ASSERT_GT(anim.SpeedForRunAnim(), 0.0f);
    anim.SetSpeedMultiplier(GetParam().speedTimesRunSpeed * anim.SpeedForRunAnim());
    // The speed was multiplied by the run speed and divided by it again, which may round, so the
    // comparison allows for the last bits.
    EXPECT_FLOAT_EQ(MachineOf(zombie).GetFloat(ZombieAnimator::SpeedMultiplier), GetParam().multiplier);
}

INSTANTIATE_TEST_SUITE_P(Speeds, ZombieRunRateTest, ::testing::Values(RunRateCase{1, 1}, RunRateCase{2, 2}, RunRateCase{0.5f, 0.5f}));

TEST(UnitAnimatorTest, EveryTriggerSetIsAnAnimEvent) {
    GameHarness game(FixtureGame("Crowd"));
    game.Step();
    Zombie& zombie = SpawnZombie();
    ZombieAnimator& anim = AnimatorOf(zombie);
    // Taken after the spawn. No step runs between here and the reading of the log, so other units
    // get no frame in which to add events of their own.
    size_t before = game.Events("anim").size();
    anim.PlayConfused();
    anim.PlayConfused();  // set again while still pending: still recorded
    anim.PlayRunning();
    anim.PlayVictory();
    anim.PlayDeath();
    auto events = game.Events("anim");
    // Five calls give five events: the second PlayConfused counts although it changes nothing in
    // the machine.
    ASSERT_EQ(events.size(), before + 5);
    std::vector<std::string> params;
    for (size_t i = before; i < events.size(); ++i) {
        EXPECT_EQ(events[i]["id"], Orvekin::Gameplay::ObjectId(zombie.GetObject()));
        EXPECT_EQ(events[i]["value"], true);
        params.push_back(events[i]["param"]);
    }
    // The log keeps the order of the calls, and the names are the controller's, so PlayVictory
    // shows up as "Dance".
    EXPECT_EQ(params, (std::vector<std::string>{"Confused", "Confused", "Running", "Dance", "Die"}));
    // Read before any step, so no transition has had the chance to consume the trigger.
    EXPECT_TRUE(MachineOf(zombie).GetBool(ZombieAnimator::Die));  // the trigger reached the machine
}

TEST(UnitAnimatorTest, ABoolIsAnAnimEventOnlyWhenItChanges) {
    GameHarness::Options o = FixtureGame("Crowd");
    // One bool and one state without transitions: nothing in this controller reacts to the writes,
    // which leaves the event log as the only thing under test.
    o.replacedFiles["animators/TestGait.json"] = R"({"parameters": [{"name": "Walk", "type": "bool"}],
      "states": [{"name": "Idle", "motion": "Idle"}]})";
    o.replacedFiles["templates/TestGaitUnit.json"] = R"({"name": "Unit", "components": [
      {"type": "Engine.Animator", "controller": "animators/TestGait"},
      {"type": "Orvekin.Gameplay.UnitAnimator", "animator": "."}]})";
    GameHarness game(o);
    game.Step();
    auto tmpl = game.App().GetService<TemplateLibrary>().Get("templates/TestGaitUnit");
    UnitAnimator& anim = *Instantiate(*tmpl).GetComponent<UnitAnimator>();
    const int walk = Animator::ParamId("Walk");
    const int unknown = Animator::ParamId("Run");
    size_t before = game.Events("anim").size();
    // Written every frame as a human's gait is: only the changes are events.
    for (bool value : {false, true, true, true, false, false, true}) anim.SetBool(walk, value);
    anim.SetBool(unknown, true);  // not in the machine: it stays false, so nothing changed
    auto events = game.Events("anim");
    // Walk starts false, so the first write changes nothing. Of false, true, true, true, false,
    // false, true only the second, fifth and seventh writes differ from the value before them.
    ASSERT_EQ(events.size(), before + 3);
    std::vector<bool> values;
    for (size_t i = before; i < events.size(); ++i) {
        EXPECT_EQ(events[i]["param"], "Walk");
        values.push_back(events[i]["value"]);
    }
    EXPECT_EQ(values, (std::vector<bool>{true, false, true}));
}

TEST(UnitAnimatorTest, AnUnsetAnimatorFieldNamesTheUnit) {
    GameHarness game(FixtureGame("Crowd"));
    game.Step();
    Object& unit = game.App().CreateObject("Lonely");
    // Adding the component raises nothing here. The failure comes in the next step and is
    // collected as a hook error instead of being thrown at the test.
    unit.AddComponent<UnitAnimator>();
    game.Step();  // its start fails: no machine to give the phase to
    // Guards the calls to back() below, which are undefined on an empty list.
    ASSERT_FALSE(game.HookErrors().empty());
    EXPECT_EQ(game.HookErrors().back().kind, ErrorKind::MissingObject);
    EXPECT_NE(game.HookErrors().back().message.find("'Lonely': field 'animator' is not set"), std::string::npos)
        << game.HookErrors().back().message;
}

// The value is text because it is spliced into the template's JSON as it stands; the name only
// labels the case.
struct BadRunSpeedCase {
    const char* name;
    const char* value;
};

class ZombieRunSpeedDataTest : public ::testing::TestWithParam<BadRunSpeedCase> {};

TEST_P(ZombieRunSpeedDataTest, ARunSpeedOfZeroOrLessIsADataErrorNamingTheTemplateAndField) {
    GameHarness::Options o = FixtureGame("Crowd");
    // Only this one field differs from the source template. The edit looks for the exact text with
    // 2.3, so a new run speed in the template has to be entered here too.
    o.replacedFiles["templates/units/Zombie.json"] =
        EditedSourceResource("templates/units/Zombie.json", "\"speedForRunAnim\": 2.3", std::string("\"speedForRunAnim\": ") + GetParam().value);
    GameHarness game(o);
    game.Step();
    try {
        SpawnZombie();
        // FAIL returns from the test at once, so the roster check below runs only after a spawn
        // that threw.
        FAIL() << "the zombie was made";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Data);
        std::string what = e.what();
        EXPECT_NE(what.find("templates/units/Zombie.json"), std::string::npos) << what;
        EXPECT_NE(what.find("field 'speedForRunAnim'"), std::string::npos) << what;
        EXPECT_NE(what.find("above 0"), std::string::npos) << what;
    }
    EXPECT_EQ(ZombieCount(), 0u);  // nothing half-built joined the roster
}

// Test names may hold only letters, digits and underscores, so a value such as -2.8 cannot label
// its own case.
INSTANTIATE_TEST_SUITE_P(Values, ZombieRunSpeedDataTest,
                         ::testing::Values(BadRunSpeedCase{"Zero", "0"}, BadRunSpeedCase{"Negative", "-2.8"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
