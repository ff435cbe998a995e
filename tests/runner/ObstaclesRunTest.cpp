// Gates and buttons played by the runner: on the Gates fixture a scripted tap on the button's
// world point, as the world record gives it, opens the way for the confused zombies, who then
// chase and infect; on the BadObstacles fixture both misconfigured obstacles are reported in the
// log and the run ends normally.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/runner/RunnerProcess.h"
#include "tests/support/TempResources.h"

namespace fs = std::filesystem;

namespace {

using namespace RunnerTest;

std::vector<nlohmann::json> Play(const std::string& level, const TestSupport::TempResources& dir, const std::string& extra) {
    const fs::path events = dir.Root() / "e.jsonl";
    RunResult r = RunOrvekin("--headless --quiet --set 'Settings/LevelsSettings:levels=[{\"prefab\":\"levels/fixtures/" + level +
                                 "\",\"charges\":3}]' --events " + Quote(events.string()) + " --save-dir " +
                                 Quote((dir.Root() / "save").string()) + " " + extra,
                             dir.Root());
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    return EventsOf(events);
}

std::vector<nlohmann::json> Where(const std::vector<nlohmann::json>& events, const char* kind) {
    std::vector<nlohmann::json> out;
    for (const auto& e : events)
        if (e["kind"] == kind) out.push_back(e);
    return out;
}

/// "kind" or "kind:detail" of each event of the kinds the obstacles' story is told in.
std::vector<std::string> Story(const std::vector<nlohmann::json>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) {
        const std::string kind = e["kind"];
        if (kind == "button" || kind == "infect") out.push_back(kind);
        if (kind == "obstacle") out.push_back(kind + ":" + e["name"].get<std::string>() + (e["active"] ? ":closes" : ":opens"));
        if (kind == "zombie" && (out.empty() || out.back() != "zombie:" + e["state"].get<std::string>()))
            out.push_back("zombie:" + e["state"].get<std::string>());
    }
    return out;
}

TEST(ObstaclesRunTest, ATapOnTheGatesButtonLetsTheConfusedZombiesThroughToInfect) {
    TestSupport::TempResources dir;
    // First where a bot reads the button to be; the script taps that point.
    const auto look = Where(Play("Gates", dir, "--frames 1 --observe 1"), "world");
    ASSERT_EQ(look.size(), 1u);
    const nlohmann::json button = look[0]["floor_buttons"].at(0);
    EXPECT_EQ(button["obstacles"], (nlohmann::json{"Gate", "Barrier", "PenBarrier"}));
    const fs::path script = fs::path(ORVEKIN_SOURCE_DIR) / "tests" / "scripts" / "gates_press.jsonl";
    for (const auto& step : EventsOf(script)) EXPECT_EQ(step["world"], button["position"]) << step.dump();

    TestSupport::TempResources run;
    const auto events = Play("Gates", run, "--frames 600 --script " + Quote(script.string()));
    const std::vector<std::string> story = Story(events);
    ASSERT_GE(story.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(story.begin(), story.begin() + 7),
              (std::vector<std::string>{"zombie:confused", "button", "obstacle:Gate:opens", "obstacle:Barrier:opens",
                                        "obstacle:PenBarrier:closes", "zombie:chasing", "infect"}));
}

TEST(ObstaclesRunTest, ObstaclesWithoutAUsableRootAreLoggedAndTheRunGoesOn) {
    TestSupport::TempResources dir;
    const auto events = Play("BadObstacles", dir, "--frames 30 --observe 30");
    std::vector<std::string> errors;
    for (const auto& e : events)
        if (e["kind"] == "log" && e["level"] == "error") errors.push_back(e["text"]);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("Assign root for obstacle NoRoot"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("Root of obstacle SelfRoot cannot be the main"), std::string::npos) << errors[1];
    const auto worlds = Where(events, "world");
    ASSERT_EQ(worlds.size(), 1u);
    EXPECT_EQ(worlds[0]["frame"], 30) << "every frame ran";
    EXPECT_EQ(worlds[0]["round"], "InProgress");
}

}  // namespace
