// Save torture: every system call of a save failed in turn (EIO, ENOSPC, with and without hard
// links), and damaged files (truncated at every byte, every single-bit flip, a checksum that does
// not match, a folder in place of the file) recovered from the backup or an empty store.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/core/App.h"
#include "engine/core/Error.h"
#include "engine/services/Crc32.h"
#include "engine/services/PreferenceStore.h"
#include "tests/services/TempFolder.h"

namespace {

using Engine::DurableCall;
using Engine::LogLevel;
using Engine::PreferenceStore;
using Engine::PreferenceStoreOptions;
using ServicesTest::ReadText;
using ServicesTest::TempFolder;
using ServicesTest::WriteText;

namespace fs = std::filesystem;

class SaveTortureTest : public ::testing::Test {
protected:
    SaveTortureTest() { app.Logs().Attach(&logs); }
    ~SaveTortureTest() override { app.Logs().Detach(&logs); }

    /// A store over `dir`, as a launch of the game opens it.
    std::unique_ptr<PreferenceStore> Open(const fs::path& dir, PreferenceStoreOptions options = {}) {
        auto store = std::make_unique<PreferenceStore>(app);
        store->Configure(dir, std::move(options));
        return store;
    }
    /// Two saves in `dir`: prefs.json holds level 2 and sound on, its backup level 1 alone.
    void SaveTwice(const fs::path& dir) {
        auto store = Open(dir);
        store->Set("Progression_Level", int32_t{1});
        store->SetMissing({{"Progression_Level", int32_t{2}}, {"Settings_SoundEnabled", true}});
        store->Set("Progression_Level", int32_t{2});
    }

    Engine::App app;
    Engine::CaptureLogSink logs;
};

int32_t Level(const PreferenceStore& store) { return store.Get("Progression_Level", int32_t{-1}); }

/// A fault hook that counts the calls of a save and fails the `failAt`-th (1-based; 0: none) with
/// `err`; with `noLinks` every link answers EPERM, as on a file system without hard links.
struct CallFaults {
    int failAt = 0;
    int err = 0;
    bool noLinks = false;
    int calls = 0;
    std::vector<std::string> names;

    std::function<int(DurableCall)> Hook() {
        return [this](DurableCall call) {
            if (noLinks && call == DurableCall::Link) return EPERM;
            names.push_back(Engine::DurableCallName(call));
            return ++calls == failAt ? err : 0;
        };
    }
};

TEST_F(SaveTortureTest, ASaveMakesTheseCallsInThisOrder) {
    TempFolder dir;
    CallFaults counting;
    PreferenceStoreOptions options;
    options.saveFault = counting.Hook();
    auto store = Open(dir.Path(), options);
    store->Set("Progression_Level", int32_t{1});  // no file yet: the link finds nothing to keep
    EXPECT_EQ(counting.names, (std::vector<std::string>{"open", "write", "fsync", "close", "link", "rename", "open folder", "fsync folder"}));
    counting.names.clear();
    store->Set("Progression_Level", int32_t{2});
    EXPECT_EQ(counting.names, (std::vector<std::string>{"open", "write", "fsync", "close", "link", "rename", "open folder",
                                                        "fsync folder", "rename", "open folder", "fsync folder"}));
}

struct FaultCase {
    const char* name;
    int err;
    bool noLinks;
};

class WriteFaultTest : public SaveTortureTest, public ::testing::WithParamInterface<FaultCase> {};

// For every N, the N-th call of a save fails: the file holds the old values whole (or, when only
// the folder sync after the replace failed, the new ones whole), one error names the file, memory
// keeps the new value, nothing is left over, and the next save writes everything.
TEST_P(WriteFaultTest, EveryCallOfASaveFailedInTurnLosesNothing) {
    const FaultCase& c = GetParam();
    int callsOfASave = 0;
    {
        TempFolder dir;
        SaveTwice(dir.Path());
        CallFaults counting{.noLinks = c.noLinks};
        PreferenceStoreOptions options;
        options.saveFault = counting.Hook();
        Open(dir.Path(), options)->Set("Progression_Level", int32_t{3});
        callsOfASave = counting.calls;
    }
    ASSERT_GE(callsOfASave, 11) << "open, write, fsync, close, link or copy, renames and folder syncs";

    for (int n = 1; n <= callsOfASave; ++n) {
        TempFolder dir;
        SaveTwice(dir.Path());
        const std::string oldText = ReadText(dir / "prefs.json");
        CallFaults faults{.failAt = n, .err = c.err, .noLinks = c.noLinks};
        PreferenceStoreOptions options;
        options.saveFault = faults.Hook();
        auto store = Open(dir.Path(), options);
        SCOPED_TRACE(testing::Message() << "call " << n << " of " << callsOfASave);
        int saves = 0;
        store->OnSave.Subscribe([&](std::string_view) { ++saves; });
        logs.lines.clear();

        EXPECT_NO_THROW(store->Set("Progression_Level", int32_t{3}));
        faults.failAt = 0;
        const std::string failed = faults.names[static_cast<size_t>(n - 1)];
        SCOPED_TRACE(failed);
        EXPECT_EQ(saves, 0);
        EXPECT_EQ(Level(*store), 3) << "memory keeps the new value";
        EXPECT_TRUE(store->HasUnsavedChanges());
        ASSERT_EQ(logs.lines.size(), 1u);
        EXPECT_EQ(logs.lines[0].level, LogLevel::Error);
        EXPECT_NE(logs.lines[0].text.find("\"" + (dir / "prefs.json").string() + "\""), std::string::npos) << logs.lines[0].text;
        EXPECT_NE(logs.lines[0].text.find(std::strerror(c.err)), std::string::npos) << logs.lines[0].text;
        EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp"));
        EXPECT_FALSE(fs::exists(dir / "prefs.json.bak.tmp"));

        // What the next launch would find: the old file whole, or the new one once it replaced it.
        const bool replaced = ReadText(dir / "prefs.json") != oldText;
        if (replaced) {
            EXPECT_NE(failed.find("folder"), std::string::npos) << "only the folder sync follows the replace";
        }
        {
            auto relaunch = Open(dir.Path());
            EXPECT_EQ(Level(*relaunch), replaced ? 3 : 2);
            EXPECT_TRUE(relaunch->Get("Settings_SoundEnabled", false));
        }
        EXPECT_EQ(logs.Count(LogLevel::Warning, ""), 0) << "the file the failed save left reads well";

        // The next save retries and writes everything memory holds.
        store->Set("Settings_HapticEnabled", true);
        EXPECT_EQ(saves, 1);
        EXPECT_FALSE(store->HasUnsavedChanges());
        auto after = Open(dir.Path());
        EXPECT_EQ(Level(*after), 3);
        EXPECT_TRUE(after->Get("Settings_HapticEnabled", false));
    }
}

INSTANTIATE_TEST_SUITE_P(Errors, WriteFaultTest,
                         ::testing::Values(FaultCase{"EIO", EIO, false}, FaultCase{"ENOSPC", ENOSPC, false},
                                           FaultCase{"EIOWithoutLinks", EIO, true}, FaultCase{"ENOSPCWithoutLinks", ENOSPC, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveTortureTest, ThrowingSavesLeaveMemoryAsItWas) {
    TempFolder dir;
    SaveTwice(dir.Path());
    CallFaults faults{.failAt = 2, .err = ENOSPC};
    PreferenceStoreOptions options;
    options.saveFault = faults.Hook();
    options.throwOnFailedSave = true;
    auto store = Open(dir.Path(), options);
    try {
        store->Set("Progression_Level", int32_t{3});
        ADD_FAILURE() << "the save did not throw";
    } catch (const Engine::Error& e) {
        EXPECT_NE(std::string(e.what()).find((dir / "prefs.json.tmp").string()), std::string::npos) << e.what();
    }
    EXPECT_EQ(Level(*store), 2);
    EXPECT_FALSE(store->HasUnsavedChanges());
    EXPECT_EQ(logs.Count(LogLevel::Error, ""), 0);
}

// ---- damage ----

/// What one damaged launch should show: prefs.json moved to corrupt-1 with `damaged` in it, the
/// backup's values (or none), a warning naming both files, and prefs.json readable again.
void ExpectRecovered(PreferenceStore& store, const fs::path& dir, const std::string& damaged,
                     int32_t level, const Engine::CaptureLogSink& logs) {
    EXPECT_EQ(Level(store), level);
    EXPECT_EQ(ReadText(dir / "prefs.json.corrupt-1"), damaged);
    ASSERT_EQ(logs.lines.size(), 1u);
    const std::string& text = logs.lines[0].text;
    EXPECT_EQ(logs.lines[0].level, LogLevel::Warning);
    EXPECT_NE(text.find("\"" + (dir / "prefs.json").string() + "\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"" + (dir / "prefs.json.corrupt-1").string() + "\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"" + (dir / "prefs.json.bak").string() + "\""), std::string::npos) << text;
}

TEST_F(SaveTortureTest, PrefsTruncatedAtEveryByteLoadsTheBackup) {
    TempFolder source;
    SaveTwice(source.Path());
    const std::string whole = ReadText(source / "prefs.json");
    const std::string backup = ReadText(source / "prefs.json.bak");
    ASSERT_EQ(whole.back(), '\n');
    PreferenceStoreOptions fast;
    fast.skipSync = true;
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        TempFolder dir;
        const std::string cut = whole.substr(0, length);
        WriteText(dir / "prefs.json", cut);
        WriteText(dir / "prefs.json.bak", backup);
        logs.lines.clear();
        auto store = Open(dir.Path(), fast);
        if (length == whole.size() - 1) {  // only the closing line break is gone: nothing is lost
            EXPECT_EQ(Level(*store), 2);
            EXPECT_TRUE(logs.lines.empty());
            continue;
        }
        ExpectRecovered(*store, dir.Path(), cut, 1, logs);
        EXPECT_EQ(Level(*Open(dir.Path(), fast)), 1) << "the backup's values are back in prefs.json";
    }
}

TEST_F(SaveTortureTest, DamagedPrefsWithABackupTruncatedAtEveryByteStartsEmpty) {
    TempFolder source;
    SaveTwice(source.Path());
    const std::string backup = ReadText(source / "prefs.json.bak");
    PreferenceStoreOptions fast;
    fast.skipSync = true;
    for (size_t length = 0; length + 1 < backup.size(); ++length) {
        SCOPED_TRACE(length);
        TempFolder dir;
        WriteText(dir / "prefs.json", "");
        WriteText(dir / "prefs.json.bak", backup.substr(0, length));
        logs.lines.clear();
        auto store = Open(dir.Path(), fast);
        ExpectRecovered(*store, dir.Path(), "", -1, logs);
        EXPECT_EQ(store->Count(), 0u);
        EXPECT_NE(logs.lines[0].text.find("empty store"), std::string::npos) << logs.lines[0].text;
    }
}

TEST_F(SaveTortureTest, EverySingleBitFlipIsDamageThatTheBackupRepairs) {
    TempFolder source;
    SaveTwice(source.Path());
    const std::string whole = ReadText(source / "prefs.json");
    const std::string backup = ReadText(source / "prefs.json.bak");
    PreferenceStoreOptions fast;
    fast.skipSync = true;
    int flips = 0;
    for (size_t byte = 0; byte < whole.size(); ++byte) {
        for (int bit = 0; bit < 8; ++bit) {
            SCOPED_TRACE(testing::Message() << "byte " << byte << " ('" << whole[byte] << "') bit " << bit);
            std::string flipped = whole;
            flipped[byte] = static_cast<char>(flipped[byte] ^ (1 << bit));
            if (byte == whole.size() - 1 && (flipped[byte] == ' ' || flipped[byte] == '\r' || flipped[byte] == '\t')) {
                continue;  // the closing line break turned into other trailing white space: nothing changed
            }
            TempFolder dir;
            WriteText(dir / "prefs.json", flipped);
            WriteText(dir / "prefs.json.bak", backup);
            logs.lines.clear();
            auto store = Open(dir.Path(), fast);
            ExpectRecovered(*store, dir.Path(), flipped, 1, logs);
            ++flips;
        }
    }
    EXPECT_GE(flips, static_cast<int>(whole.size()) * 8 - 8);
}

TEST_F(SaveTortureTest, AChangedValueUnderAnOldChecksumIsDamage) {
    TempFolder dir;
    SaveTwice(dir.Path());
    nlohmann::json file = nlohmann::json::parse(ReadText(dir / "prefs.json"));
    ASSERT_EQ(file["version"], 2);
    file["values"]["Progression_Level"]["value"] = 20;  // valid JSON of the right shape, a wrong value
    const std::string edited = file.dump(2) + "\n";
    WriteText(dir / "prefs.json", edited);
    auto store = Open(dir.Path());
    ExpectRecovered(*store, dir.Path(), edited, 1, logs);
    EXPECT_NE(logs.lines[0].text.find("field crc32: does not match the values"), std::string::npos) << logs.lines[0].text;
}

TEST_F(SaveTortureTest, AFolderInPlaceOfTheFileIsMovedAside) {
    TempFolder dir;
    SaveTwice(dir.Path());
    fs::remove(dir / "prefs.json");
    fs::create_directory(dir / "prefs.json");
    WriteText(dir / "prefs.json" / "inside", "kept");
    auto store = Open(dir.Path());
    EXPECT_EQ(Level(*store), 1);
    ASSERT_TRUE(fs::is_directory(dir / "prefs.json.corrupt-1"));
    EXPECT_EQ(ReadText(dir / "prefs.json.corrupt-1" / "inside"), "kept");
    ASSERT_EQ(logs.lines.size(), 1u);
    EXPECT_NE(logs.lines[0].text.find((dir / "prefs.json.corrupt-1").string()), std::string::npos) << logs.lines[0].text;
    EXPECT_NE(logs.lines[0].text.find((dir / "prefs.json.bak").string()), std::string::npos) << logs.lines[0].text;
    EXPECT_TRUE(fs::is_regular_file(dir / "prefs.json"));
    store->Set("Progression_Level", int32_t{5});
    EXPECT_EQ(Level(*Open(dir.Path())), 5);
}

// Files written before the checksum existed keep loading; the next save writes version 2.
TEST_F(SaveTortureTest, AVersionOneFileLoadsAndIsRewrittenWithAChecksum) {
    TempFolder dir;
    const std::string old = R"({
  "values": {
    "Analytics_LevelsAttempts": {"type": "int_map", "value": {"1": 3}},
    "Progression_Level": {"type": "int", "value": 7},
    "Settings_SoundEnabled": {"type": "bool", "value": false}
  },
  "version": 1
}
)";
    WriteText(dir / "prefs.json", old);
    auto store = Open(dir.Path());
    EXPECT_EQ(Level(*store), 7);
    EXPECT_FALSE(store->Get("Settings_SoundEnabled", true));
    EXPECT_EQ(store->Get("Analytics_LevelsAttempts", Engine::IntMap{}), (Engine::IntMap{{1, 3}}));
    EXPECT_TRUE(logs.lines.empty());
    EXPECT_EQ(ReadText(dir / "prefs.json"), old) << "loading rewrites nothing";

    store->Set("Progression_Level", int32_t{8});
    nlohmann::json file = nlohmann::json::parse(ReadText(dir / "prefs.json"));
    EXPECT_EQ(file["version"], 2);
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(Engine::Crc32(file["values"].dump())));
    EXPECT_EQ(file["crc32"], crc);
    EXPECT_EQ(ReadText(dir / "prefs.json.bak"), old) << "the version 1 file is the backup";
}

TEST(Crc32Test, MatchesTheStandardCheckValues) {
    EXPECT_EQ(Engine::Crc32(""), 0u);
    EXPECT_EQ(Engine::Crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(Engine::Crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
}

}  // namespace
