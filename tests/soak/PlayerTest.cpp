// The soak player between rounds and in them: Continue after a win, Restart after a loss, where
// the record puts the button; in a round the validator's bot throws once the board is quiet.
#include <gtest/gtest.h>

#include "tools/soak/Player.h"

namespace {

using nlohmann::json;

json Record(const std::string& round) {
    return {{"round", round},
            {"charges", 2},
            {"flasks", 0},
            {"aiming", false},
            {"infection_radius", 2.0},
            {"aim_offset", {0.0, 0.0, 1.0}},
            {"units", {{{"id", "1:1"}, {"unit", "human"}, {"position", {4.0, 0.0, 4.0}}},
                       {{"id", "2:1"}, {"unit", "human"}, {"position", {5.0, 0.0, 4.0}}}}},
            {"ui_buttons", {{{"name", "Continue"}, {"centre", {540.0, 700.0}}}, {{"name", "Restart"}, {"centre", {540.0, 500.0}}}}}};
}

TEST(BotPlayerTest, PressesContinueAfterAWinAndRestartAfterALossOnce) {
    for (const auto& [round, y] : {std::pair{"Completed", 700.0f}, std::pair{"Failed", 500.0f}}) {
        Soak::BotPlayer player;
        const auto taps = player.Decide(Record(round), 100, 10.0);
        ASSERT_EQ(taps.size(), 2u) << round;
        EXPECT_EQ(taps[0].type, Soak::Tap::Type::Down);
        EXPECT_EQ(taps[1].type, Soak::Tap::Type::Up);
        EXPECT_EQ(taps[0].frame, 101u);
        EXPECT_FALSE(taps[0].world.has_value());
        EXPECT_EQ(taps[0].screen.x, 540.0f) << round;
        EXPECT_EQ(taps[0].screen.y, y) << round;
        EXPECT_TRUE(player.Decide(Record(round), 101, 10.0).empty()) << "one press, not one a frame";

        json noButtons = Record(round);
        noButtons.erase("ui_buttons");  // the screen still fading in
        EXPECT_TRUE(Soak::BotPlayer().Decide(noButtons, 100, 10.0).empty()) << round;
    }
}

TEST(BotPlayerTest, ThrowsAtTheGroupOnceTheBoardIsQuiet) {
    Soak::BotPlayer player;
    std::vector<Soak::Tap> taps;
    uint64_t frame = 1;
    for (; frame < 600 && taps.empty(); ++frame) taps = player.Decide(Record("InProgress"), frame, frame / 60.0);
    ASSERT_EQ(taps.size(), 2u) << "no throw in 10 s of a still board";
    EXPECT_GT(frame, 30u) << "the bot waits for the board to be quiet first";
    ASSERT_TRUE(taps[0].world.has_value());
    EXPECT_NEAR(taps[0].world->x, 4.5f, 0.01f);  // between the two humans, less the aim's push
    EXPECT_NEAR(taps[0].world->z, 3.0f, 0.01f);
    EXPECT_EQ(taps[1].type, Soak::Tap::Type::Up);

    player.NewScene();  // a reload: the new bot watches the board again before it throws
    EXPECT_TRUE(player.Decide(Record("InProgress"), frame, frame / 60.0).empty());
}

}  // namespace
