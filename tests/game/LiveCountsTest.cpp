// Live counts on `scene_load`: a fixture level played and reloaded again and again shows the same
// objects, handles, tweens, routines, navigation units, obstacles and save subscribers each time,
// and something a scene leaves behind shows in the next load's count.
#include <gtest/gtest.h>

#include "engine/core/Signal.h"
#include "engine/events/EventLog.h"
#include "game/enums/SaveKey.h"
#include "game/system/PlayerProgress.h"
#include "tests/game/GameHarness.h"
#include "tests/game/ThrowFixtures.h"

namespace {

using Orvekin::Enums::SaveKey;
using Orvekin::System::PlayerProgress;
using TestSupport::GameHarness;

const char* const kCountFields[] = {"objects",   "handles",   "tweens",         "routines",
                                    "nav_units", "obstacles", "obstacle_boxes", "save_subscribers"};

GameHarness::Options FixtureGame(const char* level) {
    GameHarness::Options o;
    o.levels = nlohmann::json::array({{{"prefab", level}, {"charges", 3}}});
    return o;
}

/// Where the first human of the world record stands, if any is left.
std::optional<Engine::Vec3> FirstHuman(GameHarness& game) {
    const nlohmann::json world = game.App().GetService<Engine::EventLog>().World();
    for (const nlohmann::json& unit : world.value("units", nlohmann::json::array()))
        if (unit["unit"] == "human") return Engine::Vec3{unit["position"][0], unit["position"][1], unit["position"][2]};
    return std::nullopt;
}

class LiveCountsTest : public ::testing::TestWithParam<const char*> {};

TEST_P(LiveCountsTest, EveryReloadAfterPlayShowsTheCountsOfTheFirstReload) {
    GameHarness game(FixtureGame(GetParam()));
    PlayerProgress::SaveValue(SaveKey::TutorialComplete, true);  // the first load's tutorial is not placed again
    constexpr int kReloads = 4;
    for (int i = 0; i <= kReloads; ++i) {
        game.Reload();
        game.Step(2);
        // The attempt counter subscribes in the scene's first frame, once.
        EXPECT_EQ(PlayerProgress::OnSave.Count(), 1u) << "reload " << i;
        game.Step(28);
        // A throw, zombies chasing, humans turning (perhaps a win): tweens, routines, agents
        // and subscriptions made during play that the reload must take away.
        if (auto human = FirstHuman(game)) TestSupport::DropAt(game, *human);
        game.Step(300);
    }
    const auto loads = game.Events("scene_load");
    ASSERT_EQ(loads.size(), kReloads + 2u);
    const nlohmann::json& first = loads[1];
    for (const char* field : kCountFields) ASSERT_TRUE(first.contains(field)) << field;
    EXPECT_GT(first["objects"].get<int>(), 0);
    EXPECT_GE(first["handles"].get<int>(), first["objects"].get<int>());  // components hold handles too
    for (size_t k = 2; k < loads.size(); ++k)
        for (const char* field : kCountFields) EXPECT_EQ(loads[k][field], first[field]) << field << " at reload " << k;
    for (const auto& load : loads) EXPECT_EQ(load["save_subscribers"], 0);  // none left from the last scene
    EXPECT_TRUE(game.HookErrors().empty()) << game.HookErrors().front().message;
}

// Humans, zombies and bosses; obstacles with floor buttons; turrets with their bolts.
INSTANTIATE_TEST_SUITE_P(Fixtures, LiveCountsTest,
                         ::testing::Values("levels/fixtures/AllUnits", "levels/fixtures/Gates", "levels/fixtures/Turrets"));

TEST(LiveCountsLeakTest, ASubscriberTheSceneLeavesBehindShowsInTheNextLoad) {
    GameHarness game(FixtureGame("levels/fixtures/Gates"));
    const Engine::SignalToken stray = PlayerProgress::OnSave.Subscribe([] {});
    game.Reload();
    game.Step(1);
    PlayerProgress::OnSave.Unsubscribe(stray);
    const auto loads = game.Events("scene_load");
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0]["save_subscribers"], 0);
    EXPECT_EQ(loads[1]["save_subscribers"], 1);
    EXPECT_GT(loads[0]["obstacles"].get<int>(), 0);  // the gates register their obstacles
}

}  // namespace
