// Command-line parsing: every flag's value is checked and a bad one names the flag.
#include <gtest/gtest.h>

#include "app/RunnerOptions.h"

using namespace Orvekin::Runner;

namespace {

// Calls `Parse` directly, without starting the binary. Good argument lists must fill the fields of
// `Options`, while each row of the bad table must throw a `UsageError` whose message begins with
// the row's text. The rows share one test body, so a new bad flag needs only a new row.
TEST(RunnerOptionsTest, ReadsEveryFlag) {
    Options o = Parse({"--headless", "--frames", "60", "--dt", "0.02", "--seed", "9", "--scene", "Sandbox", "--resources", "res",
                       "--save-dir", "save", "--platform", "iphone", "--screen", "1080x2340", "--safe-area", "0,100,1080,2140",
                       "--script", "s.jsonl", "--events=e.jsonl", "--observe", "30", "--stats", "st.json", "--screenshot", "o.png",
                       "--set", "Settings/GeneralSettings:debugMode=true"});
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(*o.frames, 60);
    EXPECT_DOUBLE_EQ(o.dt, 0.02);
    EXPECT_EQ(o.seed, 9u);
    EXPECT_EQ(o.scene, "Sandbox");
    EXPECT_EQ(o.platform, "iphone");
    EXPECT_EQ(o.screenWidth, 1080);
    EXPECT_EQ(o.screenHeight, 2340);
    ASSERT_TRUE(o.safeArea);
    // Fourth number of "0,100,1080,2140". The area ends at 100 + 2140 = 2240, inside the screen
    // height of 2340; a larger one would be refused.
    EXPECT_FLOAT_EQ(o.safeArea->height, 2140);
    // Given as "--events=e.jsonl", so the joined spelling is covered beside the split one.
    EXPECT_EQ(o.events, "e.jsonl");
    EXPECT_EQ(o.observe, 30);
    ASSERT_EQ(o.sets.size(), 1u);
    EXPECT_EQ(o.sets[0].asset, "Settings/GeneralSettings");
    EXPECT_EQ(o.sets[0].field, "debugMode");
    EXPECT_EQ(o.sets[0].value, "true");
}

struct BadCase {
    std::vector<std::string> args;
    std::string flag;
};

class BadFlagTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadFlagTest, NamesTheFlag) {
    try {
        Parse(GetParam().args);
        // Reached only when `Parse` returns normally. An exception of another type is not caught
        // below and fails the test as well.
        FAIL() << "accepted";
    } catch (const UsageError& e) {
        // The message must begin with the text, not just contain it.
        EXPECT_EQ(std::string(e.what()).rfind(GetParam().flag, 0), 0u) << e.what();
    }
}

// "--dt 5" is a proper number and still refused, so the step has an upper limit too. "stray"
// belongs to no flag, so its row expects the opening words of the message.
INSTANTIATE_TEST_SUITE_P(
    Flags, BadFlagTest,
    ::testing::Values(BadCase{{"--frames", "x"}, "--frames"}, BadCase{{"--frames", "-3"}, "--frames"}, BadCase{{"--frames"}, "--frames"},
                      BadCase{{"--dt", "0"}, "--dt"}, BadCase{{"--dt", "abc"}, "--dt"}, BadCase{{"--dt", "5"}, "--dt"},
                      BadCase{{"--seed", "1.5"}, "--seed"}, BadCase{{"--scene", "../Game"}, "--scene"},
                      BadCase{{"--platform", "windows"}, "--platform"}, BadCase{{"--screen", "1080"}, "--screen"},
                      BadCase{{"--screen", "0x100"}, "--screen"}, BadCase{{"--safe-area", "1,2,3"}, "--safe-area"},
                      BadCase{{"--screen", "100x100", "--safe-area", "0,0,200,50"}, "--safe-area"},
                      BadCase{{"--observe", "0"}, "--observe"}, BadCase{{"--set", "debugMode=true"}, "--set"},
                      BadCase{{"--events", ""}, "--events"}, BadCase{{"--bogus"}, "--bogus"}, BadCase{{"stray"}, "unexpected argument 'stray'"},
                      BadCase{{"--frames", "1", "--frames", "2"}, "--frames is given twice"},
                      BadCase{{"--seed=1", "--seed", "1"}, "--seed is given twice"},
                      BadCase{{"--stats", "a.json", "--scene", "Game", "--stats=b.json"}, "--stats is given twice"}));

// `--set` may repeat where other flags are refused as given twice, and the entries keep their
// command-line order.
TEST(RunnerOptionsTest, SetRepeatsInOrderAndQuietIsAFlag) {
    Options o = Parse({"--set", "Settings/A:x=1", "--quiet", "--set=Settings/B:y=2"});
    EXPECT_TRUE(o.quiet);
    ASSERT_EQ(o.sets.size(), 2u);
    EXPECT_EQ(o.sets[0].asset, "Settings/A");
    EXPECT_EQ(o.sets[1].field, "y");
    EXPECT_FALSE(Parse({}).quiet);
}

}  // namespace
