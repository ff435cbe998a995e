// Analytics sink: one JSON line per event with unset fields left out, in the queue file and the signal.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/App.h"
#include "engine/core/Error.h"
#include "engine/services/AnalyticsSink.h"
#include "tests/services/TempFolder.h"
#include "tests/support/ReadOnlyFolder.h"

namespace {

using Engine::AnalyticsEvent;
using ServicesTest::ReadText;
using ServicesTest::TempFolder;

// The expected text is compared whole, so it fixes the order of the keys too: event, level,
// attempt, mission_type, mission_name.
TEST(AnalyticsSinkTest, LinesCarryOnlyTheFieldsThatAreSet) {
    struct Case {
        AnalyticsEvent event;
        const char* line;
    };
    // An unset field is std::nullopt or a member left out of the braces, and its key is missing
    // from the line. A zero counts as set: the last case has no level but attempt 0, and its line
    // still carries "attempt":0.
    const Case cases[] = {
        {{"game_start"}, R"({"event":"game_start"})"},
        {{"level_start", 1, std::nullopt, "Level", "Level"},
         R"({"event":"level_start","level":1,"mission_type":"Level","mission_name":"Level"})"},
        {{"level_complete", 3, 3, "Level", "Level"},
         R"({"event":"level_complete","level":3,"attempt":3,"mission_type":"Level","mission_name":"Level"})"},
        {{"level_fail", 25, std::nullopt, "Level", "Level"},
         R"({"event":"level_fail","level":25,"mission_type":"Level","mission_name":"Level"})"},
        {{"level_complete", std::nullopt, 0}, R"({"event":"level_complete","attempt":0})"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.event.ToJsonLine(), c.line);
}

TEST(AnalyticsSinkTest, EventsAreAppendedToTheQueueAndRaisedInOrder) {
    Engine::App app;
    TempFolder folder;
    auto& sink = app.GetService<Engine::AnalyticsSink>();
    // The test does not make the "save" folder, so the sink has to create it by the time the first
    // line is written.
    sink.Configure(folder / "save");
    std::vector<std::string> raised;
    sink.OnSend.Subscribe([&](const AnalyticsEvent& e) { raised.push_back(e.event); });

    sink.Send({"game_start"});
    sink.Send({"level_start", 1, std::nullopt, "Level", "Level"});
    EXPECT_EQ(sink.QueuePath(), folder / "save" / "analytics.jsonl");
    // Each line ends with its own newline, so the next append starts on a fresh line.
    EXPECT_EQ(ReadText(sink.QueuePath()),
              "{\"event\":\"game_start\"}\n"
              "{\"event\":\"level_start\",\"level\":1,\"mission_type\":\"Level\",\"mission_name\":\"Level\"}\n");
    EXPECT_EQ(raised, (std::vector<std::string>{"game_start", "level_start"}));

    // Built directly, so it is a separate object from the app's service and shares only the queue
    // file with it.
    Engine::AnalyticsSink relaunched(app);  // the queue survives a relaunch and keeps growing
    relaunched.Configure(folder / "save");
    relaunched.Send({"level_fail", 1, std::nullopt, "Level", "Level"});
    const std::string queue = ReadText(sink.QueuePath());
    // Two lines from the first sink and one from the second; a sink that truncated the file on
    // opening would leave 1.
    EXPECT_EQ(std::count(queue.begin(), queue.end(), '\n'), 3);
}

TEST(AnalyticsSinkTest, AQueueThatRefusesTheLineLogsOneErrorPerEventAndStillRaisesIt) {
    Engine::CaptureLogSink logs;  // outlives the App it is attached to, also when the test skips
    Engine::App app;
    app.Logs().Attach(&logs);
    TempFolder folder;
    auto& sink = app.GetService<Engine::AnalyticsSink>();
    sink.Configure(folder.Path());
    std::vector<std::string> raised;
    sink.OnSend.Subscribe([&](const AnalyticsEvent& e) { raised.push_back(e.event); });
    {
        // The guard lives only in this block, so the folder takes writes again before the last
        // Send.
        TestSupport::ReadOnlyFolder readOnly(folder.Path());
        if (!readOnly.Ok()) GTEST_SKIP() << "this file system lets the test write into any folder";
        EXPECT_NO_THROW(sink.Send({"game_start"}));
        EXPECT_NO_THROW(sink.Send({"level_start", 1, std::nullopt, "Level", "Level"}));
    }
    EXPECT_EQ(raised, (std::vector<std::string>{"game_start", "level_start"}));
    // The path is searched for with its quotes, so the message has to quote it. Two refused events
    // give two errors, and the total below shows that nothing else was logged.
    EXPECT_EQ(logs.Count(Engine::LogLevel::Error, "\"" + sink.QueuePath().string() + "\""), 2);
    EXPECT_EQ(logs.lines.size(), 2u);
    sink.Send({"level_fail", 1, std::nullopt, "Level", "Level"});  // writable again: queued as before
    // The two refused events are not kept for a later try: the file starts with the first event
    // sent after the folder opened up.
    EXPECT_EQ(ReadText(sink.QueuePath()), "{\"event\":\"level_fail\",\"level\":1,\"mission_type\":\"Level\",\"mission_name\":\"Level\"}\n");
    app.Logs().Detach(&logs);
}

TEST(AnalyticsSinkTest, UnknownEventIsRefusedAndNothingIsQueued) {
    Engine::App app;
    TempFolder folder;
    Engine::AnalyticsSink sink(app);
    sink.Configure(folder.Path());
    int raised = 0;
    sink.OnSend.Subscribe([&](const AnalyticsEvent&) { ++raised; });
    // Names must match exactly: "level_finish" is not a known event, and "LEVEL_START" differs
    // from a known one only by case.
    for (const char* bad : {"", "level_finish", "LEVEL_START"}) {
        try {
            sink.Send({bad});
            // Reached only when Send returns normally; it records the failure and lets the loop go
            // on to the next name.
            ADD_FAILURE() << "no error for " << bad;
        } catch (const Engine::Error& e) {
            EXPECT_EQ(e.Kind(), Engine::ErrorKind::Argument);
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + bad + "\""), std::string::npos);
        }
    }
    // The name is checked before the signal is raised and before the queue file is created, so a
    // refused event leaves no trace in either.
    EXPECT_EQ(raised, 0);
    EXPECT_FALSE(std::filesystem::exists(sink.QueuePath()));
}

TEST(AnalyticsSinkTest, SendBeforeConfigureIsAnError) {
    Engine::App app;
    Engine::AnalyticsSink sink(app);
    // Without a folder Send throws, unlike a queue file that cannot be written, which is only
    // logged.
    EXPECT_THROW(sink.Send({"game_start"}), Engine::Error);
}

}  // namespace
