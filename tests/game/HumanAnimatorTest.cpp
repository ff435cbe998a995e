// Human animators: idle, walk or run from the agent's squared speed against the template's two
// thresholds (a walk threshold above the run threshold included), the order of the two writes, the
// phases of a crowd made at once, and a human animator without a behaviour to read.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/assets/Assets.h"
#include "game/gameplay/HumanAnimator.h"
#include "game/gameplay/UnitRecords.h"
#include "game/settings/GameSettings.h"
#include "tests/game/RoundFixtures.h"

using namespace Engine;
using namespace TestSupport;
using Orvekin::Gameplay::Human;
using Orvekin::Gameplay::HumanAnimator;
using Orvekin::Gameplay::UnitAnimator;

namespace {

// A long floor with one standing human whose animator has the given thresholds.
GameHarness::Options Runway(float speedToWalk, float speedToRun) {
    // The name given here and the path replaced below have to match, since the level under that
    // name is served from this JSON and not from a file on disk.
    GameHarness::Options o = FixtureGame("TestRunway");
    // In nlohmann's brace lists, a list made only of pairs that start with a string becomes an
    // object, so the extra braces around the components and children keep those as arrays. The
    // floor is 40 m long around x = 0 with its top at y = 0, so a start at x = -18 and a
    // destination at x = 18 both lie on it.
    o.replacedFiles["levels/fixtures/TestRunway.json"] = nlohmann::json{
        {"name", "Runway"},
        {"components", {{{"type", "Orvekin.Gameplay.Level"}}}},
        {"children",
         {{{"template", "templates/Floor"}, {"name", "Floor"}, {"transform", {{"position", {0, -0.5, 0}}, {"scale", {40, 1, 6}}}}},
          {{"template", "templates/units/Human"},
           {"name", "Runner"},
           {"transform", {{"position", {-18, 0, 0}}}},
           {"overrides",
            {{"", {{"components", {{"Orvekin.Gameplay.HumanAnimator", {{"speedToWalk", speedToWalk}, {"speedToRun", speedToRun}}}}}}}}}}}}}
                                                                 .dump();
    return o;
}

struct Runway1 {
    // The thresholds are in the level before the game is built, and wandering is turned off before
    // the first step starts the human. After that, the destination a test sets is the only reason
    // for the runner to move.
    explicit Runway1(float speedToWalk, float speedToRun) : game(Runway(speedToWalk, speedToRun)) {
        game.App().GetService<AssetCache>().SetField("Settings/GameSettings", "humanSettings", R"({"wanderingRange": 0})");
        game.Step();
    }
    Human& Runner() const { return *LiveHumans().at(0); }
    Animator& Machine() const { return *Runner().GetComponent<Animator>(); }
    NavAgent& Agent() const { return *Runner().GetComponent<NavAgent>(); }
    /// Sends the runner along the floor at `speed` until it goes at that speed.
    void RunAt(float speed) {
        // At sixty frames a second this is one second. Even the fastest case, 3.5 m/s, covers less
        // than 3.5 of the 36 m, so the runner is still travelling when the test reads its speed.
        Agent().speed = speed;
        Agent().SetDestination({18, 0, 0});
        game.Step(60);
    }
    GameHarness game;
};

// The thresholds are squared speeds while `speed` is a plain one: a threshold of 0.01 is reached
// at 0.1 m/s and one of 4 at 2 m/s.
struct GaitCase {
    const char* name;
    float speedToWalk, speedToRun;
    float speed;  ///< metres per second along +x
    const char* state;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures in
// place of its raw bytes.
void PrintTo(const GaitCase& c, std::ostream* os) { *os << c.name; }

class HumanGaitTest : public ::testing::TestWithParam<GaitCase> {};

TEST_P(HumanGaitTest, TheSquaredSpeedPicksTheGait) {
    const GaitCase& c = GetParam();
    Runway1 runway(c.speedToWalk, c.speedToRun);
    runway.RunAt(c.speed);
    // The gait is judged only once the agent really has the wanted speed; an agent still
    // accelerating would be tested against the wrong side of a threshold.
    ASSERT_FLOAT_EQ(runway.Agent().Velocity().Length(), c.speed);
    // A std::string makes the comparisons below compare text; comparing two const char pointers
    // would compare addresses.
    const std::string state = c.state;
    // Idle has no flag of its own: it is expected as Walk and Run both off, so a wrong flag also
    // fails the idle cases.
    EXPECT_EQ(runway.Machine().GetBool(HumanAnimator::Walk), state == "Walk");
    EXPECT_EQ(runway.Machine().GetBool(HumanAnimator::Run), state == "Run");
    // The flags are only inputs; this checks that the state machine has followed them into the
    // matching state.
    EXPECT_EQ(runway.Machine().CurrentStateName(), state);
    EXPECT_TRUE(runway.game.HookErrors().empty());
}

// 0.05 m/s squares to 0.0025, under 0.01, so it idles; 1 m/s gives 1 and walks; 2 m/s gives
// exactly 4 and runs, so the threshold itself counts as reached. With thresholds 9 and 4, a speed
// of 2 is under the walk threshold and still runs, which shows that running does not depend on
// walking.
INSTANTIATE_TEST_SUITE_P(Speeds, HumanGaitTest,
                         ::testing::Values(GaitCase{"StandingIsIdle", 0.01f, 4, 0, "Idle"},
                                           GaitCase{"FiveCentimetresASecondIsIdle", 0.01f, 4, 0.05f, "Idle"},
                                           GaitCase{"OneMetreASecondWalks", 0.01f, 4, 1, "Walk"},
                                           GaitCase{"TwoMetresASecondRuns", 0.01f, 4, 2, "Run"},
                                           GaitCase{"AWalkThresholdAboveTheRunsIdlesBelowTheRun", 9, 4, 1, "Idle"},
                                           GaitCase{"AWalkThresholdAboveTheRunsRunsAtTheRun", 9, 4, 2, "Run"},
                                           GaitCase{"AWalkThresholdAboveTheRunsRunsAboveBoth", 9, 4, 3.5f, "Run"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Records each parameter change while the runner accelerates from rest through walking to 3 m/s,
// whose square of 9 is past the run threshold of 4.
TEST(HumanAnimatorTest, SpeedingUpToARunTurnsTheRunOnBeforeTheWalkOff) {
    Runway1 runway(0.01f, 4);
    // Events logged before the runner sets off are skipped by starting at this index.
    const size_t from = runway.game.Events("anim").size();
    runway.Agent().speed = 3;
    runway.Agent().SetDestination({18, 0, 0});
    for (int frame = 0; frame < 60; ++frame) {
        runway.game.Step();
        // Both flags may be on for a moment between the two writes, but at the end of a frame at
        // most one is.
        EXPECT_FALSE(runway.Machine().GetBool(HumanAnimator::Walk) && runway.Machine().GetBool(HumanAnimator::Run)) << frame;
    }
    std::vector<std::string> changes;
    const auto events = runway.game.Events("anim");
    for (size_t i = from; i < events.size(); ++i) {
        EXPECT_EQ(events[i]["id"], Orvekin::Gameplay::ObjectId(runway.Runner().GetObject()));
        changes.push_back(events[i]["param"].get<std::string>() + "=" + (events[i]["value"].get<bool>() ? "true" : "false"));
    }
    // With Run written before Walk is cleared, no point between the two writes has both flags off,
    // which would read as idle in the middle of speeding up.
    EXPECT_EQ(changes, (std::vector<std::string>{"Walk=true", "Run=true", "Walk=false"}));
}

TEST(HumanAnimatorTest, TheTemplatesThresholdsFitTheTuningsSpeeds) {
    GameHarness game(FixtureGame("Field"));
    game.Step();
    const auto& tuning = Orvekin::Settings::GameSettings::Instance()->HumanSettings();
    const HumanAnimator& anim = *LiveHumans().at(0)->GetComponent<HumanAnimator>();
    // Speeds are squared to compare them with the thresholds. A quarter of the squared speed
    // stands for half the speed, so the walk has to begin before half the wandering speed is
    // reached.
    const float wander = tuning.WanderingSpeed() * tuning.WanderingSpeed(), flee = tuning.FleeSpeed() * tuning.FleeSpeed();
    EXPECT_LT(anim.SpeedToWalk(), wander / 4) << "a wandering human walks well before it reaches its speed";
    EXPECT_GT(anim.SpeedToRun(), wander) << "a wandering human walks";
    EXPECT_LT(anim.SpeedToRun(), flee) << "a fleeing human runs";
}

TEST(HumanAnimatorTest, HumansMadeInOneFrameStartTheirCyclesAtTheirOwnPhases) {
    GameHarness game(FixtureGame("Crowd"));
    game.Step();
    std::vector<float> phases;
    for (Human* h : LiveHumans()) {
        const float phase = h->GetComponent<Animator>()->GetFloat(UnitAnimator::CycleOffset);
        EXPECT_GE(phase, 0.0f);
        EXPECT_LE(phase, 1.0f);
        // Comparing with each phase collected so far makes the check pairwise, so two equal phases
        // anywhere in the crowd fail.
        for (float other : phases) EXPECT_NE(phase, other);
        phases.push_back(phase);
    }
    // Guards the loop above, which would pass without checking anything if no human were found.
    EXPECT_EQ(phases.size(), 12u);
}

TEST(HumanAnimatorTest, WithoutAHumanBehaviourItSaysWhatIsMissingOnce) {
    GameHarness::Options o = FixtureGame("TestMannequin");
    // The mannequin has its own Animator and a HumanAnimator but no HumanBehaviour, so there is
    // nothing to take a speed from.
    o.replacedFiles["levels/fixtures/TestMannequin.json"] = R"({"name": "Shop", "components": [{"type": "Orvekin.Gameplay.Level"}],
      "children": [
        {"template": "templates/Floor", "name": "Floor", "transform": {"position": [0, -0.5, 0], "scale": [10, 1, 10]}},
        {"name": "Mannequin", "components": [
          {"type": "Engine.Animator", "controller": "animators/Human"},
          {"type": "Orvekin.Gameplay.HumanAnimator", "animator": "Mannequin", "speedToWalk": 0.04, "speedToRun": 4}]}]})";
    GameHarness game(o);
    game.Step(10);
    // Ten frames have run, so a report repeated on each update would give more than one error.
    ASSERT_EQ(game.HookErrors().size(), 1u);
    EXPECT_NE(game.HookErrors()[0].message.find("HumanAnimator on 'Shop/Mannequin' needs an Orvekin.Gameplay.HumanBehaviour"), std::string::npos)
        << game.HookErrors()[0].message;
}

}  // namespace
