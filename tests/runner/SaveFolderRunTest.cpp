// A run whose save folder refuses writes: the won level plays on, each save that failed printed one
// error naming prefs.json, and the exit code is 0, as it is for the same run on a writable folder.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/runner/RunnerProcess.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/TempResources.h"

namespace {

using namespace RunnerTest;

TEST(SaveFolderRunTest, AReadOnlySaveFolderPrintsAnErrorPerFailedSaveAndExitsZero) {
    TestSupport::TempResources dir;
    const std::string script = (fs::path(ORVEKIN_SOURCE_DIR) / "tests" / "scripts" / "throw_win.jsonl").string();
    const std::string args =
        R"(--headless --frames 300 --set 'Settings/LevelsSettings:levels=[{"prefab":"levels/fixtures/Throw","charges":3}]' --script )" +
        Quote(script);

    const fs::path writable = dir.Root() / "writable";
    const fs::path events = dir.Root() / "writable.events.jsonl";
    RunResult good = RunOrvekin(args + " --save-dir " + Quote(writable.string()) + " --events " + Quote(events.string()), dir.Root());
    ASSERT_EQ(good.exitCode, 0) << good.stderrText;
    const auto all = EventsOf(events);
    ASSERT_EQ(Where(all, "round", "state", "Completed").size(), 1u) << "the script wins";
    // One `save` event per key written; the first-launch defaults are three keys in one save.
    const size_t saves = Where(all, "save").size() - 2;
    ASSERT_GE(saves, 4u) << "defaults, switches, the win's saves and the exit's";

    const fs::path locked = dir.Root() / "locked";
    fs::create_directory(locked);
    TestSupport::ReadOnlyFolder readOnly(locked);
    if (!readOnly.Ok()) GTEST_SKIP() << "this file system lets the test write into any folder";
    const fs::path lockedEvents = dir.Root() / "locked.events.jsonl";
    RunResult r = RunOrvekin(args + " --save-dir " + Quote(locked.string()) + " --events " + Quote(lockedEvents.string()), dir.Root());
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    const auto played = EventsOf(lockedEvents);
    EXPECT_EQ(Where(played, "round", "state", "Completed").size(), 1u) << "the same win";
    EXPECT_TRUE(Where(played, "save").empty());
    const std::vector<std::string> lines = Lines(r.stderrText);
    // Appended piece by piece: GCC 12 at -O3 reports a false -Wrestrict overlap on "literal" + a temporary.
    std::string prefs = "\"";
    prefs += (locked / "prefs.json").string();
    prefs += '"';
    const auto failedSaves = std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.rfind("orvekin: error: Preferences not saved to " + prefs, 0) == 0;
    });
    EXPECT_EQ(static_cast<size_t>(failedSaves), saves) << r.stderrText;
    EXPECT_TRUE(fs::is_empty(locked)) << "nothing was written";
}

}  // namespace
