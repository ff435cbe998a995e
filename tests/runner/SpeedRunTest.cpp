// The game speed played by scripted taps alone: on the Burst fixture (time burst 2, 1.5 s after
// the last charge) tests/scripts/burst_speed.jsonl throws the one flask, then taps the speed
// button twice; the events and the observed scale follow, and the round's end brings 1 back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/runner/RunnerProcess.h"
#include "tests/support/TempResources.h"

namespace fs = std::filesystem;

namespace {

using namespace RunnerTest;

using Events = std::vector<nlohmann::json>;

Events Kinds(const Events& events, std::initializer_list<const char*> kinds) {
    Events out;
    for (const auto& e : events)
        for (const char* kind : kinds)
            if (e["kind"] == kind) out.push_back(e);
    return out;
}

/// The scale the last `world` record at or before `frame` observed.
double ObservedScale(const Events& events, int frame) {
    double scale = -1;
    for (const auto& e : events)
        if (e["kind"] == "world" && e["frame"].get<int>() <= frame) scale = e["timescale"].get<double>();
    return scale;
}

TEST(SpeedRunTest, TheLastChargeSpeedsUpTheButtonSwitchesSpeedsAndTheRoundsEndRestoresNormal) {
    TestSupport::TempResources dir;
    const fs::path events = dir.Root() / "e.jsonl";
    RunResult r = PlayFixtureScript(dir.Root(), "Burst", 1, "burst_speed.jsonl", "--frames 900 --observe 10");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const Events all = EventsOf(events);

    // The speed's story, in order: normal at start-up, the throw, the burst and the button, two
    // taps, the round's end.
    std::vector<std::string> story;
    int spent = -1, burst = -1, end = -1;
    std::string endState;
    for (const auto& e : Kinds(all, {"charges", "timescale", "time_burst", "time_button", "round"})) {
        std::string line = e["kind"];
        if (e["kind"] == "charges") {
            line.append(" ").append(std::to_string(e["count"].get<int>()));  // appended: " " + std::string trips GCC 12's -O3 -Wrestrict false positive
            if (e["count"] == 0) spent = e["frame"];
        } else if (e["kind"] == "timescale") {
            line += e["to"].get<double>() == 2.0 ? " 2" : e["to"].get<double>() == 1.0 ? " 1" : " ?";
            line += e["instant"].get<bool>() ? " at once" : " tween";
        } else if (e["kind"] == "time_burst") {
            burst = e["frame"];
        } else if (e["kind"] == "time_button") {
            line.append(" ").append(e["event"].get<std::string>()).append(" look ").append(std::to_string(e["look"].get<int>()));  // appended, as above
        } else {
            if (e["state"] == "InProgress") {
                line += " start";
            } else {
                line += " end";  // won or lost, as the zombies manage
                endState = e["state"];
                end = e["frame"];
            }
        }
        story.push_back(line);
    }
    EXPECT_EQ(story, (std::vector<std::string>{"round start", "timescale 1 at once", "charges 1", "charges 0", "timescale 2 tween",
                                               "time_burst", "time_button show look 1", "timescale 1 tween", "time_button tap look 0",
                                               "timescale 2 tween", "time_button tap look 1", "round end", "timescale 1 at once",
                                               "time_button hide look 1"}));
    ASSERT_GE(end, 0) << "the round did not end";
    EXPECT_TRUE(endState == "Completed" || endState == "Failed") << endState;
    EXPECT_GE(burst - spent, 89) << "the 1.5 s delay at 60 frames a second";
    EXPECT_LE(burst - spent, 92);

    // What the world records saw: 2 once the burst's 0.5 s tween is over, 1 after the first tap's,
    // 2 again after the second's, 1 after the round.
    EXPECT_EQ(ObservedScale(all, 150), 2.0);
    EXPECT_EQ(ObservedScale(all, 200), 1.0);
    EXPECT_EQ(ObservedScale(all, 260), 2.0);
    EXPECT_EQ(ObservedScale(all, end + 10), 1.0);

    // The first level of a fresh install shows the tutorial; the aim faded it out.
    const Events tutorial = Kinds(all, {"tutorial"});
    ASSERT_EQ(tutorial.size(), 1u);
    EXPECT_EQ(tutorial[0]["visible"], false);
}

}  // namespace
