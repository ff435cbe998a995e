// Bonus carriers: their visuals, the extra shot (the charge at once, the flying flask after),
// the zombie multiplier, and a bonus type the settings do not have.
#include <gtest/gtest.h>

#include "game/gameplay/GameState.h"
#include "game/gameplay/PlayerAim.h"
#include "game/gameplay/UnitRecords.h"
#include "game/gameplay/UnitsRoster.h"
#include "game/ui/IconFly.h"
#include "tests/game/RoundFixtures.h"

using namespace Engine;
using namespace TestSupport;
using Orvekin::Enums::RoundState;
using Orvekin::Gameplay::GameState;
using Orvekin::Gameplay::Human;
using Orvekin::Gameplay::PlayerAim;
using Orvekin::Gameplay::UnitsRoster;

namespace {

/// A level: a floor, a zombie, a bystander and a multiplier carrier with `multiplier`.
std::map<std::string, std::string> CarrierLevel(int multiplier, bool bystander = true) {
    std::string units = R"({"template": "templates/units/Zombie", "name": "Zombie", "transform": {"position": [4, 0, 4]}},
        {"template": "templates/units/MultiplierCarrier", "name": "Carrier", "transform": {"position": [-2, 0, 0]},
         "overrides": {"": {"components": {"Orvekin.Gameplay.HumanBonus": {"multiplier": )" +
                        std::to_string(multiplier) + "}}}}}";
    // The bystander keeps one human alive after the carrier turns; without it the carrier is the
    // last human and its turning wins the round.
    if (bystander) units += R"(, {"template": "templates/units/Human", "name": "Bystander", "transform": {"position": [2, 0, -3]}})";
    // The map goes into the harness's replacedFiles, where it puts this level in place of the
    // TestCarrier fixture.
    return {{"levels/fixtures/TestCarrier.json", R"({"name": "Carrier", "components": [{"type": "Orvekin.Gameplay.Level"}],
      "children": [{"template": "templates/Floor", "name": "Floor", "transform": {"position": [0, -0.5, 0], "scale": [12, 1, 12]}}, )" +
                                                     units + "]}"}};
}

// A wrong count fails the test without stopping it. With no event the result is a null value, so
// the caller's field checks fail in turn instead of reading past the end.
nlohmann::json Only(GameHarness& game, const std::string& kind) {
    auto events = game.Events(kind);
    EXPECT_EQ(events.size(), 1u) << kind;
    return events.empty() ? nlohmann::json() : events[0];
}

TEST(BonusTest, CarriersWearTheirBonusVisual) {
    GameHarness game(FixtureGame("AllUnits"));
    game.Step();
    EXPECT_NE(HumanNamed("ShotCarrier").GetObject().FindChild("FlaskBonus"), nullptr);
    EXPECT_NE(HumanNamed("MultiplierCarrier").GetObject().FindChild("MultiplierBadge"), nullptr);
    // The bonus visuals are child objects, so a plain human having no children shows that it wears
    // none.
    EXPECT_EQ(HumanNamed("Human").GetObject().Children().size(), 0u);
    EXPECT_TRUE(game.HookErrors().empty());
}

TEST(BonusTest, AnExtraShotAddsTheChargeAtOnceAndAFlaskFliesToTheCounter) {
    GameHarness game(FixtureGame("AllUnits", 3));
    game.Step();
    Human& carrier = HumanNamed("ShotCarrier");
    const std::string id = Orvekin::Gameplay::ObjectId(carrier.GetObject());
    // Stays -1 unless the listener is called, so a missing call cannot pass for a count.
    int seen = -1;
    PlayerAim::Instance()->OnChargesChange.Subscribe([&](int count) { seen = count; });
    carrier.TurnToZombie();
    // No step has run since the turning, so the charge, its listener, the bonus event and the
    // flying icon must all come from within that one call: 3 + 1 = 4.
    EXPECT_EQ(seen, 4);
    EXPECT_EQ(PlayerAim::Instance()->Charges(), 4);
    nlohmann::json bonus = Only(game, "bonus");
    EXPECT_EQ(bonus["type"], "AdditionalShot");
    EXPECT_EQ(bonus["id"], id);
    EXPECT_EQ(bonus["zombies_added"], 0);
    EXPECT_EQ(CountEvents(game, "icon", "name", "flask_fly"), 1u);
    Object* hud = game.App().ActiveScene().Find("ScreensCanvas/Screens/Game/HUD");
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->GetComponentInChildren<Orvekin::UI::IconFly>(), nullptr);  // beside the counter's flask icon
    // 60 frames are one second, by which time the flask has arrived and its object is gone.
    game.Step(60);
    EXPECT_EQ(hud->GetComponentInChildren<Orvekin::UI::IconFly>(), nullptr);  // arrived and gone
    EXPECT_TRUE(game.HookErrors().empty());
}

TEST(BonusTest, AnExtraShotWithoutAFlyingFlaskStillAddsTheCharge) {
    GameHarness::Options o = FixtureGame("AllUnits", 3);
    // With the prefab set to null there is nothing to fly, which must not hold back the charge or
    // the bonus event, nor raise a hook error.
    o.replacedFiles["Settings/GameSettings.json"] =
        EditedSourceResource("Settings/GameSettings.json", R"("flaskFlyPrefab": "templates/hud/FlaskFly")", R"("flaskFlyPrefab": null)");
    GameHarness game(o);
    game.Step();
    HumanNamed("ShotCarrier").TurnToZombie();
    EXPECT_EQ(PlayerAim::Instance()->Charges(), 4);
    EXPECT_EQ(CountEvents(game, "icon", "name", "flask_fly"), 0u);
    EXPECT_EQ(game.Events("bonus").size(), 1u);
    EXPECT_TRUE(game.HookErrors().empty());
}

// Three zombies stand before the copies: the level's, the spawned one and the carrier's own. The
// total is three times the multiplier, so 2 gives 6 and 1 gives 3, with no copies.
struct MultiplierCase {
    int multiplier;
    size_t zombiesAfter;
};

class MultiplierBonusTest : public ::testing::TestWithParam<MultiplierCase> {};

TEST_P(MultiplierBonusTest, EveryLiveZombieTheCarriersOwnIncludedBecomesMultiplierZombies) {
    GameHarness::Options o = FixtureGame("TestCarrier");
    o.replacedFiles = CarrierLevel(GetParam().multiplier);
    GameHarness game(o);
    game.Step();
    SpawnZombie({-4, 0, 4});
    ASSERT_EQ(ZombieCount(), 2u);
    Human& carrier = HumanNamed("Carrier");
    // Read before the turning, because the human's object does not outlast it and the icon's
    // position is compared later.
    const Vec3 at = carrier.GetTransform().Position();
    carrier.TurnToZombie();  // its own zombie makes three
    EXPECT_EQ(ZombieCount(), GetParam().zombiesAfter);
    // Only the copies are reported, not the three zombies that were there already: 6 - 3 = 3, or 3
    // - 3 = 0.
    EXPECT_EQ(Only(game, "bonus")["zombies_added"], GetParam().zombiesAfter - 3);
    // The multiplier icon shows over the carrier whatever the multiplier.
    nlohmann::json icon;
    for (auto& e : game.Events("icon"))
        if (e["name"] == "multiplier") icon = e;
    ASSERT_FALSE(icon.is_null());
    EXPECT_EQ(icon["position"], (nlohmann::json{at.x, at.y, at.z}));
    // One infection icon for the carrier's own turning and one for each copy: 1 + 6 - 3 = 4 for
    // multiplier 2, and 1 for multiplier 1.
    EXPECT_EQ(CountEvents(game, "icon", "name", "infection"), 1 + GetParam().zombiesAfter - 3);
    EXPECT_TRUE(game.HookErrors().empty());
}

INSTANTIATE_TEST_SUITE_P(Multipliers, MultiplierBonusTest, ::testing::Values(MultiplierCase{2, 6}, MultiplierCase{1, 3}));

TEST(BonusTest, TheLastHumanCarryingTheMultiplierWinsFirstThenItsCopiesCome) {
    GameHarness::Options o = FixtureGame("TestCarrier");
    o.replacedFiles = CarrierLevel(2, false);
    GameHarness game(o);
    game.Step();
    // Marks the end of the level's setup, so its own spawns are not in the trail searched below.
    size_t from = game.App().GetService<EventLog>().Events().size();
    HumanNamed("Carrier").TurnToZombie();
    EXPECT_EQ(GameState::Instance()->State(), RoundState::Completed);
    // No bystander and no extra zombie here: the level's zombie and the carrier's own make two,
    // and doubling gives four.
    EXPECT_EQ(ZombieCount(), 4u);
    std::vector<std::string> trail = EventTrail(game, from);
    auto won = std::find(trail.begin(), trail.end(), "round:Completed");
    ASSERT_NE(won, trail.end());
    // Counting starts at the win, so exactly 2 also means that the carrier's own zombie was
    // spawned before it.
    EXPECT_EQ(std::count(won, trail.end(), "unit:spawn"), 2);  // both copies after the win
    EXPECT_EQ(std::find(won, trail.end(), "bonus") != trail.end(), true);
}

TEST(BonusTest, ABonusTypeMissingFromTheSettingsFailsTheCarriersStartAndGrantsNothing) {
    GameHarness::Options o = FixtureGame("TestCarrier");
    o.replacedFiles = CarrierLevel(2);
    // The replaced settings list only the extra shot, so the carrier's lookup of its Multiplier
    // entry finds no match when it starts.
    o.replacedFiles["Settings/BonusSettings.json"] = R"({"type": "Orvekin.Settings.BonusSettings", "bonuses": [
        {"bonusType": "AdditionalShot", "prefab": "templates/bonuses/FlaskBonus"}]})";
    GameHarness game(o);
    game.Step();
    // The failure is reported as a hook error, and the game stays playable: the carrier is still
    // there and can be turned, only without a visual or a bonus.
    ASSERT_EQ(game.HookErrors().size(), 1u);
    EXPECT_EQ(game.HookErrors()[0].kind, ErrorKind::NoMatch);
    EXPECT_NE(game.HookErrors()[0].message.find("Multiplier"), std::string::npos) << game.HookErrors()[0].message;
    Human& carrier = HumanNamed("Carrier");
    EXPECT_EQ(carrier.GetObject().Children().size(), 0u);
    carrier.TurnToZombie();
    EXPECT_EQ(ZombieCount(), 2u);  // the level's and the carrier's own: no copies
    EXPECT_TRUE(game.Events("bonus").empty());
}

}  // namespace
