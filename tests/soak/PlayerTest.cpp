// The soak player's choices from a world record: the densest group, the end screens' buttons,
// and waiting while a flask is in the air or zombies still chase.
#include <gtest/gtest.h>

#include "tools/soak/Player.h"

namespace {

using nlohmann::json;

TEST(DensestGroupTest, CentresOnTheLargestGroupWithinTheRadius) {
    const std::vector<Engine::Vec3> humans = {{10, 0, 10}, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {-8, 0, 0}};
    const Soak::Group g = Soak::DensestGroup(humans, 1.5f);
    EXPECT_EQ(g.count, 3);
    EXPECT_NEAR(g.centre.x, 1.0f / 3, 1e-5);
    EXPECT_NEAR(g.centre.z, 1.0f / 3, 1e-5);
    EXPECT_EQ(Soak::DensestGroup({}, 1.5f).count, 0);
}

json Record(const std::string& round) {
    return {{"round", round},
            {"charges", 2},
            {"flasks", 0},
            {"aiming", false},
            {"infection_radius", 2.0},
            {"aim_offset", {0.0, 0.0, 1.0}},
            {"units", {{{"unit", "human"}, {"position", {4.0, 0.0, 4.0}}},
                       {{"unit", "human"}, {"position", {5.0, 0.0, 4.0}}},
                       {{"unit", "human"}, {"position", {-6.0, 0.0, 0.0}}, {"immune", false}}}},
            {"ui_buttons", {{{"name", "Continue"}, {"centre", {540.0, 700.0}}}, {{"name", "Restart"}, {"centre", {540.0, 500.0}}}}}};
}

TEST(CrowdPlayerTest, ThrowsAtTheGroupLessTheAimOffset) {
    Soak::CrowdPlayer player;
    const auto taps = player.Decide(Record("InProgress"), 100, 10.0);
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_EQ(taps[0].type, Soak::Tap::Type::Down);
    EXPECT_EQ(taps[0].frame, 101u);
    EXPECT_EQ(taps[1].type, Soak::Tap::Type::Up);
    ASSERT_TRUE(taps[0].world.has_value());
    EXPECT_NEAR(taps[0].world->x, 4.5f, 1e-5);
    EXPECT_NEAR(taps[0].world->z, 3.0f, 1e-5);
}

struct WaitCase {
    const char* name;
    json change;
};

class CrowdPlayerWaitTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(CrowdPlayerWaitTest, DoesNotThrow) {
    json record = Record("InProgress");
    record.merge_patch(GetParam().change);
    Soak::CrowdPlayer player;
    EXPECT_TRUE(player.Decide(record, 100, 10.0).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, CrowdPlayerWaitTest,
                         ::testing::Values(WaitCase{"FlaskInTheAir", {{"flasks", 1}}}, WaitCase{"NoCharge", {{"charges", 0}}},
                                           WaitCase{"Aiming", {{"aiming", true}}}, WaitCase{"RoundNotStarted", {{"round", "OnHold"}}},
                                           WaitCase{"NoHumanLeft", {{"units", json::array()}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CrowdPlayerTest, WaitsWhileZombiesChaseThenLosesPatience) {
    json record = Record("InProgress");
    record["units"].push_back({{"unit", "zombie"}, {"state", "chasing"}, {"position", {0.0, 0.0, 0.0}}});
    Soak::CrowdPlayer player;
    ASSERT_EQ(player.Decide(record, 100, 10.0).size(), 2u);  // the first throw
    EXPECT_TRUE(player.Decide(record, 200, 12.0).empty());     // zombies chase: wait
    EXPECT_EQ(player.Decide(record, 600, 10.0 + player.patienceSeconds).size(), 2u);
}

TEST(CrowdPlayerTest, PressesContinueAfterAWinAndRestartAfterALoss) {
    for (const auto& [round, y] : {std::pair{"Completed", 700.0f}, std::pair{"Failed", 500.0f}}) {
        Soak::CrowdPlayer player;
        const auto taps = player.Decide(Record(round), 100, 10.0);
        ASSERT_EQ(taps.size(), 2u) << round;
        EXPECT_FALSE(taps[0].world.has_value());
        EXPECT_EQ(taps[0].screen.y, y) << round;
        json noButtons = Record(round);
        noButtons.erase("ui_buttons");
        EXPECT_TRUE(Soak::CrowdPlayer().Decide(noButtons, 100, 10.0).empty()) << round;
    }
}

}  // namespace
