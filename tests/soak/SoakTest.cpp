// A minute of game time over fixture levels (units of every kind, obstacles with buttons,
// turrets), played by the soak's player through end screens and reloads: every load of a level
// shows the counts of its first, one save subscriber, no non-finite number, no error.
#include <gtest/gtest.h>

#include "tests/support/TempResources.h"
#include "tools/soak/SoakRun.h"

namespace {

TEST(SoakTest, AMinuteOfPlayOverFixtureLevelsLeavesEveryCountAsItWas) {
    TestSupport::TempResources save;
    Soak::Options options;
    options.saveDir = save.Root();
    options.frames = 3600;  // 60 s at 1/60 s
    options.levels = nlohmann::json::array({{{"prefab", "levels/fixtures/Throw"}, {"charges", 3}},
                                            {{"prefab", "levels/fixtures/AllUnits"}, {"charges", 3}},
                                            {{"prefab", "levels/fixtures/Gates"}, {"charges", 3}},
                                            {{"prefab", "levels/fixtures/Turrets"}, {"charges", 3}}});
    Soak::BotPlayer player;
    const Soak::Report report = Soak::Run(options, player);

    EXPECT_TRUE(report.Clean()) << report.ToJson().dump(2);
    EXPECT_EQ(report.frames, 3600u);
    EXPECT_GE(report.reloads, 4) << "the player should get through several rounds in a minute";
    EXPECT_GE(report.wins + report.losses, report.reloads - report.stalls);
    int reloaded = 0;
    for (const Soak::LevelCounts& level : report.levels) reloaded += level.loads > 1;
    EXPECT_GE(reloaded, 1) << "some level should come round again, so its counts are compared";
    EXPECT_EQ(report.saveSubscribersMin, 1);
    EXPECT_EQ(report.saveSubscribersMax, 1);
}

}  // namespace
