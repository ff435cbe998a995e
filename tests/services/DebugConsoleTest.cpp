// Debug console: keeps the last log lines and reports opening once.
#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/services/DebugConsole.h"

namespace {

TEST(DebugConsoleTest, KeepsTheLastLinesOfTheAppLog) {
    Engine::App app;
    // Fetched before the first log call, because the console keeps only what is logged while it
    // listens.
    auto& console = app.GetService<Engine::DebugConsole>();
    console.SetCapacity(3);
    Engine::Log::Info("one");
    Engine::Log::Warning("two");
    Engine::Log::Error("three");
    Engine::Log::Info("EVENT <b>level_start</b> level 1");
    // Four lines went into room for three, so "one" was dropped; index 0 is the oldest line kept.
    ASSERT_EQ(console.Lines().size(), 3u);
    EXPECT_EQ(console.Lines()[0].text, "two");
    EXPECT_EQ(console.Lines()[0].level, Engine::LogLevel::Warning);
    EXPECT_EQ(console.Lines()[2].text, "EVENT <b>level_start</b> level 1") << "rich-text markers stay";
    // Lowering the capacity trims the stored lines at once, again from the oldest end.
    console.SetCapacity(1);
    ASSERT_EQ(console.Lines().size(), 1u);
    EXPECT_EQ(console.Lines()[0].text, "EVENT <b>level_start</b> level 1");
}

TEST(DebugConsoleTest, OpeningIsReportedOnceUntilClosed) {
    Engine::App app;
    Engine::DebugConsole console(app);
    int opened = 0;
    console.OnOpen.Subscribe([&] { ++opened; });
    EXPECT_FALSE(console.IsOpen());
    console.Open();
    // Opening an open console raises nothing; only the Close below makes the next Open count,
    // taking the total from 1 to 2.
    console.Open();
    EXPECT_TRUE(console.IsOpen());
    EXPECT_EQ(opened, 1);
    console.Close();
    console.Open();
    EXPECT_EQ(opened, 2);
}

TEST(DebugConsoleTest, StopsListeningWhenDestroyed) {
    Engine::App app;
    // A second sink that stays attached, to show that the log still delivers after the console has
    // gone.
    Engine::CaptureLogSink logs;
    app.Logs().Attach(&logs);
    { Engine::DebugConsole console(app); }
    Engine::Log::Info("after");  // a dangling sink would crash here under ASan
    EXPECT_EQ(logs.Count(Engine::LogLevel::Info, "after"), 1);
    app.Logs().Detach(&logs);
}

}  // namespace
