// Turning humans into zombies: the steps and their order, a second turn in the same frame, the
// zombie template used, bosses' health, immune humans and the templates a round needs.
#include <gtest/gtest.h>

#include "game/gameplay/Boss.h"
#include "game/gameplay/GameState.h"
#include "game/gameplay/UnitsRoster.h"
#include "tests/game/RoundFixtures.h"

using namespace Engine;
using namespace TestSupport;
using Orvekin::Enums::RoundState;
using Orvekin::Gameplay::Boss;
using Orvekin::Gameplay::GameState;
using Orvekin::Gameplay::Human;
using Orvekin::Gameplay::UnitsRoster;
using Orvekin::Gameplay::Zombie;

namespace {

// Turns humans into zombies by direct calls, then checks the roster, the event log and the objects
// left behind. TurnToZombie does its work inside the call, so most results are read without
// stepping; only the human's object waits for the frame's end. Bosses have a second way in,
// TakeDamage, which counts health down before the turn. Each test writes its own options, some
// replacing level, template or settings files, before it builds the harness, and takes one step
// before it touches units.
TEST(TurningTest, AZombieTakesTheHumansPlaceAndTheHumanLeavesAtTheFramesEnd) {
    GameHarness::Options o = FixtureGame("Crowd");
    o.platform = "iphone";  // haptics are on
    GameHarness game(o);
    game.Step();
    Human& human = *LiveHumans()[4];
    // A rotation of its own lets the later check tell a copied heading from a default one.
    human.GetTransform().SetRotation(Quat::Euler({0, 40, 0}));
    // The Ref turns false once the object is destroyed, which makes it possible to test for that
    // after the next step, when the plain reference to the human must no longer be used.
    Ref<Object> object(&human.GetObject());
    const Vec3 at = human.GetTransform().Position();
    int deaths = 0;
    // The checks run inside the callback because they are about the moment of death: 12 humans
    // less this one is 11, with the new zombie already counted.
    human.OnDeath.Subscribe([&] {
        ++deaths;
        // The roster no longer holds the human; its zombie is already registered.
        EXPECT_EQ(LiveHumans().size(), 11u);
        EXPECT_EQ(ZombieCount(), 1u);
    });
    // Only the increase matters, so haptics played before the turn do not disturb the count.
    size_t haptics = CountEvents(game, "haptic", "pattern", "medium_impact");
    human.TurnToZombie();
    EXPECT_EQ(deaths, 1);
    auto icons = game.Events("icon");
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0]["name"], "infection");
    EXPECT_EQ(icons[0]["position"], (nlohmann::json{at.x, at.y, at.z}));
    EXPECT_TRUE(human.IsDead());
    EXPECT_FALSE(human.SelfCollider()->IsEnabled());
    EXPECT_EQ(CountEvents(game, "haptic", "pattern", "medium_impact"), haptics + 1);
    const Zombie& zombie = *UnitsRoster::Instance()->Zombies().at(0);
    EXPECT_EQ(zombie.GetTransform().Position(), at);
    EXPECT_NEAR(zombie.GetTransform().EulerAngles().y, 40.0f, 1e-3f);
    EXPECT_EQ(zombie.GetObject().Parent(), object->Parent());  // under the level, where the human stood
    EXPECT_TRUE(object);  // usable until the frame ends
    game.Step();
    EXPECT_FALSE(object);
    EXPECT_TRUE(game.HookErrors().empty());
}

TEST(TurningTest, TwoTurnsInOneFrameMakeOneZombieAndOneDeath) {
    GameHarness game(FixtureGame("Crowd"));
    game.Step();
    Human& human = *LiveHumans()[0];
    int deaths = 0;
    human.OnDeath.Subscribe([&] { ++deaths; });
    human.TurnToZombie();  // a burst
    // No step lies between the two calls, so the human still exists and the second call has to be
    // ignored because it is already dead.
    human.TurnToZombie();  // and a zombie's contact in the same frame
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(ZombieCount(), 1u);
    EXPECT_EQ(LiveHumans().size(), 11u);
    EXPECT_EQ(CountEvents(game, "unit", "event", "turn"), 1u);
    EXPECT_EQ(CountEvents(game, "icon", "name", "infection"), 1u);
}

TEST(TurningTest, TheLastHumansTurnWinsBeforeItsHapticAndDeath) {
    GameHarness::Options o = FixtureGame("Crowd");
    o.platform = "iphone";
    GameHarness game(o);
    game.Step();
    auto humans = LiveHumans();
    // Stops one short so that a single human remains. The loop walks its own list, which does not
    // shrink as the roster loses humans, and with no step in between the pointers stay valid.
    for (size_t i = 0; i + 1 < humans.size(); ++i) humans[i]->TurnToZombie();
    Human& last = *humans.back();
    // Writes the death callback into the event log, so its place can be compared with that of the
    // game's own events.
    last.OnDeath.Subscribe([] { EmitEvent("death"); });
    // Marks the log's end, so the trail holds nothing from the earlier turns.
    size_t from = game.App().GetService<EventLog>().Events().size();
    last.TurnToZombie();
    std::vector<std::string> trail = EventTrail(game, from);
    // Gives the index of the first match, or the trail's size when there is none. Since death must
    // sit at the last index and the others must come before it in a chain, the checks together
    // also prove that every entry is present.
    auto at = [&](const std::string& what) { return std::find(trail.begin(), trail.end(), what) - trail.begin(); };
    EXPECT_LT(at("unit:turn"), at("unit:spawn"));
    EXPECT_LT(at("unit:spawn"), at("round:Completed"));
    EXPECT_LT(at("round:Completed"), at("haptic"));
    EXPECT_LT(at("haptic"), at("death"));
    EXPECT_EQ(at("death"), static_cast<long>(trail.size()) - 1);
    EXPECT_EQ(GameState::Instance()->State(), RoundState::Completed);
}

// A level with one human that turns into a zombie of its own, and one that turns into the game's.
const std::map<std::string, std::string> kOwnZombie = {
    {"templates/TestRedZombie.json", R"({"template": "templates/units/Zombie", "name": "RedZombie"})"},
    {"levels/fixtures/TestOwnZombie.json", R"({"name": "OwnZombie", "components": [{"type": "Orvekin.Gameplay.Level"}],
      "children": [
        {"template": "templates/Floor", "name": "Floor", "transform": {"position": [0, -0.5, 0], "scale": [10, 1, 10]}},
        {"template": "templates/units/Human", "name": "Own", "transform": {"position": [-2, 0, 0]},
         "overrides": {"": {"components": {"Orvekin.Gameplay.Human": {"zombiePrefab": "templates/TestRedZombie"}}}}},
        {"template": "templates/units/Human", "name": "Plain", "transform": {"position": [2, 0, 0]}}]})"}};

TEST(TurningTest, AHumansOwnZombieTemplateWinsOverTheGameWideOne) {
    GameHarness::Options o = FixtureGame("TestOwnZombie");
    o.replacedFiles = kOwnZombie;
    GameHarness game(o);
    game.Step();
    HumanNamed("Own").TurnToZombie();
    HumanNamed("Plain").TurnToZombie();
    const auto& zombies = UnitsRoster::Instance()->Zombies();
    ASSERT_EQ(zombies.size(), 2u);
    // Zombies are listed in the order of the turns, so index 0 belongs to "Own". The two templates
    // differ in name, which shows which one was used.
    EXPECT_EQ(zombies[0]->GetObject().Name(), "RedZombie");
    EXPECT_EQ(zombies[1]->GetObject().Name(), "Zombie");
}

// A boss's starting health and the contacts it should take to turn: the health itself, but at
// least one, so 3 needs 3 while 0 and -1 need 1.
struct BossCase {
    int health;
    int contactsToTurn;
};

class BossHealthTest : public ::testing::TestWithParam<BossCase> {};

TEST_P(BossHealthTest, TurnsOnTheContactThatTakesItsLastPoint) {
    GameHarness::Options o = FixtureGame("TestBoss");
    o.replacedFiles["levels/fixtures/TestBoss.json"] = R"({"name": "Bosses", "components": [{"type": "Orvekin.Gameplay.Level"}],
      "children": [
        {"template": "templates/Floor", "name": "Floor", "transform": {"position": [0, -0.5, 0], "scale": [10, 1, 10]}},
        {"template": "templates/units/Human", "name": "Bystander", "transform": {"position": [3, 0, 0]}},
        {"template": "templates/units/Boss", "name": "Boss",
         "overrides": {"": {"components": {"Orvekin.Gameplay.Boss": {"health": )" + std::to_string(GetParam().health) + "}}}}}]}";
    GameHarness game(o);
    game.Step();
    Boss& boss = dynamic_cast<Boss&>(HumanNamed("Boss"));
    ASSERT_EQ(boss.Health(), GetParam().health);
    int contacts = 0;
    // The cap ends the loop if the boss never dies; the count of 10 then fails the comparison
    // below.
    while (!boss.IsDead() && contacts < 10) {
        boss.TakeDamage();
        ++contacts;
    }
    EXPECT_EQ(contacts, GetParam().contactsToTurn);
    auto hits = game.Events("unit");
    // Turning logs unit events as well, so only the hits are kept, one for each contact.
    std::erase_if(hits, [](const nlohmann::json& e) { return e["event"] != "hit"; });
    ASSERT_EQ(hits.size(), static_cast<size_t>(contacts));
    // The logged health is the value after the hit and is not held at zero: 3 ends at 0, 0 at -1
    // and -1 at -2.
    EXPECT_EQ(hits.back()["health"], GetParam().health - contacts);
    EXPECT_EQ(hits.back()["unit"], "boss");
}

INSTANTIATE_TEST_SUITE_P(Health, BossHealthTest, ::testing::Values(BossCase{3, 3}, BossCase{1, 1}, BossCase{0, 1}, BossCase{-1, 1}));

TEST(TurningTest, ABurstTurnsABossAtOnceWhateverItsHealth) {
    GameHarness game(FixtureGame("AllUnits"));
    game.Step();
    Boss& boss = dynamic_cast<Boss&>(HumanNamed("Boss"));
    ASSERT_EQ(boss.Health(), 3);
    // Goes past TakeDamage, so the boss dies with its 3 points unspent.
    boss.TurnToZombie();
    EXPECT_TRUE(boss.IsDead());
    EXPECT_EQ(boss.Health(), 3);
}

TEST(TurningTest, AnImmuneHumanTurnsOnAZombiesContact) {
    GameHarness game(FixtureGame("AllUnits"));
    game.Step();
    Human& immune = HumanNamed("ImmuneHuman");
    ASSERT_TRUE(immune.ImmuneToFlask());
    // Immunity is not consulted here: the turn itself works on any living human, whatever its
    // ImmuneToFlask says.
    immune.TurnToZombie();
    EXPECT_TRUE(immune.IsDead());
    EXPECT_EQ(ZombieCount(), 2u);  // the level's own zombie and the new one
}

struct RequiredCase {
    const char* field;
};

class RequiredTemplateTest : public ::testing::TestWithParam<RequiredCase> {};

TEST_P(RequiredTemplateTest, AnUnsetOneStopsTheGameSceneNamingTheFileAndField) {
    GameHarness::Options o = FixtureGame("Crowd");
    std::string field = GetParam().field;
    o.replacedFiles["Settings/GameSettings.json"] = [&] {
        nlohmann::json j = nlohmann::json::parse(SourceResourceText("Settings/GameSettings.json"));
        // The key stays in the file with a null value, and the other settings keep their shipped
        // values, so only this field can be at fault.
        j[field] = nullptr;
        return j.dump();
    }();
    GameHarness game(o);
    // No step is needed, as the error is already recorded when the harness has been built. The
    // assert also guards the index below.
    ASSERT_FALSE(game.HookErrors().empty());
    const auto& error = game.HookErrors()[0];
    EXPECT_EQ(error.kind, ErrorKind::Data);
    EXPECT_NE(error.message.find("Settings/GameSettings.json: field '" + field + "'"), std::string::npos) << error.message;
}

INSTANTIATE_TEST_SUITE_P(Templates, RequiredTemplateTest, ::testing::Values(RequiredCase{"zombiePrefab"}, RequiredCase{"infectionIcon"},
                                                                          RequiredCase{"zombieDieIcon"}),
                         [](const auto& info) { return std::string(info.param.field); });

// A frame length and the frames that make two seconds with it: 120 × 1/60 or 60 × 1/30.
struct StepCase {
    const char* name;
    float dt;
    int framesForTwoSeconds;
};

class IconLifetimeTest : public ::testing::TestWithParam<StepCase> {};

// Game time, not frames: a step of 1/30 s reaches the icon's two seconds in half the frames.
TEST_P(IconLifetimeTest, TheInfectionIconEndsAfterTwoSecondsOfGameTime) {
    GameHarness::Options o = FixtureGame("Crowd");
    o.dt = GetParam().dt;
    GameHarness game(o);
    game.Step();
    LiveHumans()[0]->TurnToZombie();
    Object* root = game.App().ActiveScene().Find("MainCanvas/PopUpTexts");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->Children().size(), 1u);
    // Followed by reference: the new zombie may infect a neighbour, whose icon is another one.
    const Ref<Object> icon(root->Children()[0]);
    const int n = GetParam().framesForTwoSeconds;
    // The icon may end one frame either side of frame n, because sums of 1/60 or 1/30 are not
    // exact in floating point: it must live after n - 1 frames and be gone after n + 1.
    game.Step(n - 1);
    EXPECT_TRUE(icon) << "gone before two seconds";
    game.Step(2);
    EXPECT_FALSE(icon) << "still there after two seconds";
    // The first step, n - 1 and 2 make n + 2 frames: 122/60 s or 62/30 s, which confirms that the
    // clock ran at the chosen step.
    EXPECT_NEAR(game.App().Clock().time, (n + 2) * static_cast<double>(GetParam().dt), 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Steps, IconLifetimeTest,
                         ::testing::Values(StepCase{"Sixtieth", 1.0f / 60.0f, 120}, StepCase{"Thirtieth", 1.0f / 30.0f, 60}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
