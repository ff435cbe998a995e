// The bot's choices on fixed layouts: the densest group and the lone human, the gate between
// zombies and humans and its button, the press point before the aim's offset, and the waiting.
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "tools/levelbot/Bot.h"

namespace {

using namespace LevelBot;
using Engine::Vec3;

// Feeds small hand-built worlds to the bot's functions and checks what they choose: a group of
// humans, a gate's button, or a timed throw. DensestGroup, LoneHuman and GateButton are asked
// directly with positions or a World, while Bot::Decide is called repeatedly because a Bot
// remembers what it saw and when. The last test reads a World from a JSON record, the form the
// others build by hand.
TEST(BotGroups, TheDensestGroupIsTheOneAFlaskCatchesMostOf) {
    struct Case {
        const char* what;
        std::vector<Vec3> humans;
        int count;
        Vec3 centre;  // where the group's middle is
    };
    // The expected middle is the mean of the humans caught: the trio gives x = 1.5 / 3 = 0.5 and z
    // = 0.9 / 3 = 0.3. In the line, a circle of radius 2.5 around the human at 1.5 holds 0, 1.5
    // and 3 but not 4.5, hence three.
    const std::vector<Case> cases = {
        {"a trio beats a pair and a loner",
         {{6, 0, 0}, {7, 0, 0}, {-6, 0, 5}, {0, 0, 0}, {1, 0, 0}, {0.5f, 0, 0.9f}},
         3,
         {0.5f, 0, 0.3f}},
        {"two equal pairs: the first found", {{-5, 0, 0}, {-4, 0, 0}, {5, 0, 0}, {4, 0, 0}}, 2, {-4.5f, 0, 0}},
        {"a line longer than the circle: the middle of the part it holds", {{0, 0, 0}, {1.5f, 0, 0}, {3, 0, 0}, {4.5f, 0, 0}, {6, 0, 0}}, 3,
         {1.5f, 0, 0}},
        {"no humans", {}, 0, {}},
    };
    for (const Case& c : cases) {
        const Group g = DensestGroup(c.humans, 2.5f);
        EXPECT_EQ(g.count, c.count) << c.what;
        EXPECT_NEAR(g.centre.x, c.centre.x, 0.05f) << c.what;
        EXPECT_NEAR(g.centre.z, c.centre.z, 0.05f) << c.what;
    }
}

TEST(BotGroups, TheSinglesBotPicksTheHumanWithTheFewestNeighbours) {
    // The human at (-6, 0, 5) has nobody within 2.5, those of the pair have one neighbour and
    // those of the trio two. The count includes the human itself, so alone means 1.
    const Group g = LoneHuman({{0, 0, 0}, {1, 0, 0}, {0.5f, 0, 0.9f}, {-6, 0, 5}, {6, 0, 0}, {7, 0, 0}}, 2.5f);
    EXPECT_EQ(g.count, 1);
    EXPECT_EQ(g.centre, Vec3(-6, 0, 5));
}

// Zombie and human face each other along z at x = 0. A gate 3 wide centred there covers x from
// -1.5 to 1.5 and blocks the way; centred at x = 6 it starts at 4.5 and does not. The button
// listed first opens something else, so taking the first one would fail.
World GateWorld(bool gateClosed, Vec3 gateCentre) {
    World w;
    w.round = "InProgress";
    w.units = {{"1:1", true, false, false, 0, {0, 0, -5}}, {"2:1", false, false, false, 0, {0, 0, 5}}};
    w.obstacles = {{"Gate", gateClosed, true, gateCentre, {3, 2, 0.5f}, 0}};
    w.buttons = {{"Other", {4, 0.2f, -4}, {"Elsewhere"}}, {"Button", {-3, 0.2f, -4}, {"Gate"}}};
    return w;
}

TEST(BotGates, AButtonIsPressedOnlyForAClosedObstacleBetweenZombiesAndHumans) {
    struct Case {
        const char* what;
        bool closed;
        Vec3 centre;
        bool pressed;
    };
    for (const Case& c : {Case{"closed, in the way", true, {0, 1, 0}, true}, Case{"open, in the way", false, {0, 1, 0}, false},
                          Case{"closed, off to the side", true, {6, 1, 0}, false}}) {
        const World w = GateWorld(c.closed, c.centre);
        const Button* b = GateButton(w);
        EXPECT_EQ(b != nullptr, c.pressed) << c.what;
        if (b) {
            EXPECT_EQ(b->name, "Button") << c.what;
        }
    }
}

TEST(BotGates, AYawedGateIsMeasuredInItsOwnFrame) {
    // A thin gate 0.5 wide along x and 6 long along z, turned 90°, runs across the x axis
    // between the zombie and the human.
    World w = GateWorld(true, {0, 1, 0});
    w.obstacles[0].size = {0.5f, 2, 6};
    w.obstacles[0].yaw = 90;
    EXPECT_NE(GateButton(w), nullptr);
    w.obstacles[0].yaw = 0;  // along z: the zombie's way to the human runs inside it, still blocked
    EXPECT_NE(GateButton(w), nullptr);
    // The gate now covers x from 1.75 to 2.25, clear of the straight way at x = 0.
    w.obstacles[0].center = {2, 1, 0};  // along z beside the way
    EXPECT_EQ(GateButton(w), nullptr);
}

// The two humans that can be hit stand at x = 2 and x = 3 with z = 3, so the expected throw is a
// count of 2 at (2.5, 0, 3).
World QuietWorld() {
    World w;
    w.round = "InProgress";
    w.charges = 2;
    w.infectionRadius = 2.5f;
    w.aimOffset = {0, 0, 1.671f};
    w.units = {{"1:1", false, false, false, 0, {2, 0, 3}}, {"2:1", false, false, false, 0, {3, 0, 3}},
               {"3:1", false, true, false, 0, {-6, 0, 0}}};  // the immune one is no target
    return w;
}

TEST(BotWaiting, TheBotThrowsOnlyOnceTheBoardIsQuietAndPressesBeforeTheOffset) {
    Bot bot(Style::Densest);
    World w = QuietWorld();
    EXPECT_FALSE(bot.Decide(w, 10, 0.1)) << "counts not yet quiet for a second";
    // At 1.2 the world has been unchanged for 1.1 seconds, so the flask alone holds the bot back.
    World inAir = w;
    inAir.flasks = 1;
    EXPECT_FALSE(bot.Decide(inAir, 70, 1.2)) << "a flask in the air";
    World marker = w;
    marker.marker = Vec3{0, 0, 0};
    EXPECT_FALSE(bot.Decide(marker, 71, 1.3)) << "the marker still shows";
    // Comes only 0.1 seconds after the last refusal, so neither the flask nor the marker may
    // restart the quiet second.
    const auto d = bot.Decide(w, 72, 1.4);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->expected, 2);
    EXPECT_NEAR(d->target.x, 2.5f, 1e-4f);
    EXPECT_NEAR(d->target.z, 3.0f, 1e-4f);
    ASSERT_EQ(d->steps.size(), 2u);
    EXPECT_EQ(d->steps[0].frame, 73u) << "a decision on frame F's record acts at F + 1";
    EXPECT_EQ(d->steps[0].type, "down");
    EXPECT_EQ(d->steps[1].frame, 74u);
    EXPECT_EQ(d->steps[1].type, "up");
    EXPECT_NEAR(d->steps[0].world.z, 3.0f - 1.671f, 1e-4f) << "pressed short by the aim's offset";
    EXPECT_FALSE(bot.Decide(w, 73, 1.41)) << "busy while its own steps play";
}

TEST(BotWaiting, NoThrowWithoutChargesOrWithOnlyImmuneHumansLeft) {
    World w = QuietWorld();
    w.charges = 0;
    Bot spent(Style::Densest);
    EXPECT_FALSE(spent.Decide(w, 1, 0));
    // Three seconds on, the wait is long over, so only the missing charges can explain the
    // refusal.
    EXPECT_FALSE(spent.Decide(w, 200, 3));
    World immune = QuietWorld();
    // Drops the first two units and leaves the immune human alone.
    immune.units.erase(immune.units.begin(), immune.units.begin() + 2);
    Bot bot(Style::Densest);
    EXPECT_FALSE(bot.Decide(immune, 1, 0));
    EXPECT_FALSE(bot.Decide(immune, 200, 3));
}

TEST(BotWorld, ARecordIsReadWithItsUnitsObstaclesAndButtons) {
    const auto record = nlohmann::json::parse(R"({
      "round": "InProgress", "charges": 2, "flasks": 1, "infection_radius": 2.5, "aiming": false, "marker": null,
      "aim_offset": [0, 0, 1.671],
      "units": [{"id": "4:1", "unit": "human", "position": [1, 0, 2], "immune": true},
                {"id": "5:1", "unit": "boss", "position": [0, 0, 0], "health": 3},
                {"id": "6:2", "unit": "zombie", "position": [3, 0, 4], "state": "chasing"}],
      "obstacles": [{"name": "Gate", "active": true, "center": [0, 1, 0], "size": [3, 2, 0.5], "yaw": 90}, {"name": "Bare", "active": false}],
      "floor_buttons": [{"name": "Button", "position": [-3, 0.2, -4], "obstacles": ["Gate"]}]})");
    const World w = ParseWorld(record);
    // The boss counts among the humans: one human and one boss make 2.
    EXPECT_EQ(w.Humans(), 2);
    EXPECT_EQ(w.Zombies(), 1);
    EXPECT_TRUE(w.units[0].immune);
    EXPECT_EQ(w.units[1].health, 3);
    EXPECT_TRUE(w.units[2].chasing);
    EXPECT_FALSE(w.marker);
    EXPECT_EQ(w.aimOffset, Vec3(0, 0, 1.671f));
    ASSERT_EQ(w.obstacles.size(), 2u);
    EXPECT_TRUE(w.obstacles[0].hasBox);
    // Bare has neither center nor size in the record, so it is kept but marked as having no box.
    EXPECT_FALSE(w.obstacles[1].hasBox);
    EXPECT_EQ(w.obstacles[0].yaw, 90);
    ASSERT_EQ(w.buttons.size(), 1u);
    EXPECT_EQ(w.buttons[0].obstacles, std::vector<std::string>{"Gate"});
}

}  // namespace
