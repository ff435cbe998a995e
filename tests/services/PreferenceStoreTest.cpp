// Preference store: typed round trips, the file layout, crash safety, corrupt-file recovery,
// the backup, "default file exists", delete-all and type errors.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/App.h"
#include "engine/core/Error.h"
#include "engine/services/PreferenceStore.h"
#include "tests/services/TempFolder.h"
#include "tests/support/ReadOnlyFolder.h"

namespace {

using Engine::DurableWriteStep;
using Engine::IntMap;
using Engine::PreferenceStore;
using Engine::PreferenceValue;
using ServicesTest::ReadText;
using ServicesTest::TempFolder;
using ServicesTest::WriteText;

// Each test gets its own App, log capture and folder. Several stores opened one after another over
// that folder stand for successive launches, so what a later one reads has come from disk.
class PreferenceStoreTest : public ::testing::Test {
protected:
    PreferenceStoreTest() { app.Logs().Attach(&logs); }
    // Detaching here is needed because members are destroyed in reverse order: `logs` goes before
    // `app`, which would otherwise still point at it.
    ~PreferenceStoreTest() override { app.Logs().Detach(&logs); }

    /// A store over the test folder, as a new launch of the game would open it.
    std::unique_ptr<PreferenceStore> Open(Engine::PreferenceStoreOptions options = {}) {
        auto store = std::make_unique<PreferenceStore>(app);
        // Configure loads the file and also does the recovery: some tests call Open() and drop the
        // result just to have a damaged file moved aside.
        store->Configure(folder.Path(), std::move(options));
        return store;
    }
    std::filesystem::path Prefs() const { return folder / "prefs.json"; }

    Engine::App app;
    Engine::CaptureLogSink logs;
    TempFolder folder;
};

// Get picks the type to read from its fallback, so this visits `like` to find the type and passes
// an empty value of it. With `like` holding int32_t{-7} it calls Get(key, int32_t{0}).
PreferenceValue ReadBack(const PreferenceStore& store, const std::string& key, const PreferenceValue& like) {
    // The explicit return type is needed because std::visit wants the same result type from every
    // alternative; decay_t strips the const reference from `v`.
    return std::visit([&](const auto& v) -> PreferenceValue { return store.Get(key, std::decay_t<decltype(v)>{}); },
                      like);
}

TEST_F(PreferenceStoreTest, EveryTypeComesBackFromTheFileWithItsValue) {
    // The cases sit at the edges of each type: both int32 limits, floats that have no short
    // decimal form, text that needs escaping. Map keys are 64 bits wide while map values are 32:
    // 2147483648 is one more than an int32 can hold and must survive as a key.
    const std::vector<std::pair<std::string, PreferenceValue>> cases = {
        {"bool_true", true},
        {"bool_false", false},
        {"int_zero", int32_t{0}},
        {"int_negative", int32_t{-7}},
        {"int_max", std::numeric_limits<int32_t>::max()},
        {"int_min", std::numeric_limits<int32_t>::min()},
        {"float_tenth", 0.1f},
        {"float_tiny", -1.0e-30f},
        {"float_huge", 3.4e38f},
        {"float_third", 1.0f / 3.0f},
        {"string_empty", std::string()},
        {"string_escaped", std::string("quote \" slash \\ newline \n ü")},
        {"map_empty", IntMap{}},
        {"map_mixed", IntMap{{1, 1}, {25, 3}, {-2, std::numeric_limits<int32_t>::min()}}},
        {"map_wide_keys", IntMap{{2147483648LL, 1}, {std::numeric_limits<int64_t>::min(), 2}}},
    };
    {
        auto store = Open();
        // `k = key` makes a copy because before C++20 a lambda cannot capture a structured
        // binding. The visit hands Set the plain type, not the variant.
        for (const auto& [key, value] : cases) std::visit([&, k = key](const auto& v) { store->Set(k, v); }, value);
    }
    auto reopened = Open();
    // Needed beside the value checks: a lost "int_zero" or "map_empty" would read back as the
    // fallback, which equals the stored value, and go unnoticed.
    EXPECT_EQ(reopened->Count(), cases.size());
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(key);
        EXPECT_EQ(ReadBack(*reopened, key, value), value);
    }
}

TEST_F(PreferenceStoreTest, FileHoldsVersionAndTypedEntries) {
    auto store = Open();
    store->Set("Progression_Level", int32_t{7});
    store->Set("Settings_SoundEnabled", true);
    // The file has to hold 0.1, the short text that reads back as the same float. Widened to
    // double it would be 0.10000000149011612 and differ from the expected JSON.
    store->Set("Volume", 0.1f);
    store->Set("Name", "Ana");
    store->Set("Analytics_LevelsAttempts", IntMap{{1, 2}, {25, 1}});

    // crc32: zlib's CRC-32 of the compact "values" text with sorted keys, as `python3 -c "import
    // zlib; print('%08x' % zlib.crc32(b'{\"Analytics_LevelsAttempts\":…}'))"` gives it.
    auto expected = nlohmann::json::parse(R"({"version": 2, "crc32": "526ab15d", "values": {
        "Progression_Level": {"type": "int", "value": 7},
        "Settings_SoundEnabled": {"type": "bool", "value": true},
        "Volume": {"type": "float", "value": 0.1},
        "Name": {"type": "string", "value": "Ana"},
        "Analytics_LevelsAttempts": {"type": "int_map", "value": {"1": 2, "25": 1}}}})");
    // Parsed values are compared, not text, so white space and the order of keys do not matter
    // here.
    EXPECT_EQ(nlohmann::json::parse(ReadText(Prefs())), expected);
}

TEST_F(PreferenceStoreTest, MissingKeyGivesTheFallbackAndNothingIsWritten) {
    auto store = Open();
    EXPECT_EQ(store->Get("Progression_Level", int32_t{4}), 4);
    EXPECT_EQ(store->Get("Name", "none"), "none");
    EXPECT_EQ(store->Get("Map", IntMap{{1, 1}}), (IntMap{{1, 1}}));
    // Three reads with fallbacks have not created the file, so Get does not store what it falls
    // back to.
    EXPECT_FALSE(std::filesystem::exists(Prefs()));
}

TEST_F(PreferenceStoreTest, SettingAnotherTypeReplacesTheValue) {
    auto store = Open();
    store->Set("k", int32_t{3});
    store->Set("k", "three");
    // Read through a second store, so the new type is checked on disk. Only reading is strict
    // about types; Set may replace an int with a string.
    EXPECT_EQ(Open()->Get("k", ""), "three");
}

TEST_F(PreferenceStoreTest, ReadingWithAnotherTypeNamesKeyAndBothTypes) {
    auto store = Open();
    store->Set("Progression_Level", int32_t{2});
    struct Case {
        const char* asked;
        std::function<void()> read;
    };
    // The fallback chooses the type asked for. Nothing is converted: even an int read as a float
    // is refused.
    const Case cases[] = {
        {"bool", [&] { store->Get("Progression_Level", false); }},
        {"float", [&] { store->Get("Progression_Level", 0.0f); }},
        {"string", [&] { store->Get("Progression_Level", ""); }},
        {"int_map", [&] { store->Get("Progression_Level", IntMap{}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        try {
            c.read();
            ADD_FAILURE() << "no error";
        } catch (const Engine::Error& e) {
            EXPECT_EQ(e.Kind(), Engine::ErrorKind::Argument);
            const std::string message = e.what();
            EXPECT_NE(message.find("\"Progression_Level\""), std::string::npos) << message;
            // The value is an int32_t, so each message names int as the stored type and the row's
            // own type as the one asked for.
            EXPECT_NE(message.find("stored as int"), std::string::npos) << message;
            EXPECT_NE(message.find(std::string("read as ") + c.asked), std::string::npos) << message;
        }
    }
}

TEST_F(PreferenceStoreTest, NonFiniteFloatIsRefusedAndNothingChanges) {
    auto store = Open();
    store->Set("f", 1.5f);
    // JSON has no form for NaN or infinity, so Set refuses them before the file is touched; a
    // fresh store still finds 1.5.
    EXPECT_THROW(store->Set("f", std::numeric_limits<float>::quiet_NaN()), Engine::Error);
    EXPECT_THROW(store->Set("f", std::numeric_limits<float>::infinity()), Engine::Error);
    EXPECT_EQ(Open()->Get("f", 0.0f), 1.5f);
}

TEST_F(PreferenceStoreTest, EachSaveRaisesOnSaveWithItsKey) {
    auto store = Open();
    std::vector<std::string> saved;
    store->OnSave.Subscribe([&](std::string_view key) { saved.emplace_back(key); });
    store->Set("a", true);
    store->Set("b", int32_t{1});
    store->Set("a", false);
    store->DeleteKey("b");
    store->DeleteKey("never-stored");
    store->DeleteAll();
    // Six calls give five signals. Writing "a" twice reports it twice, deleting a stored key
    // counts as a save, and deleting a key that was not there raises nothing.
    EXPECT_EQ(saved, (std::vector<std::string>{"a", "b", "a", "b", ""}));
}

/// The level prefs.json holds now; fails the test when the file is missing or does not parse.
int32_t LevelOnDisk(const std::filesystem::path& file) {
    EXPECT_TRUE(std::filesystem::exists(file)) << "no prefs.json";
    // The last argument turns parse exceptions off; a bad file gives a discarded value instead,
    // which can be tested without a catch.
    auto json = nlohmann::json::parse(ReadText(file), nullptr, false);
    EXPECT_FALSE(json.is_discarded()) << "prefs.json does not parse";
    // EXPECT does not stop the function, so a file that does not parse still needs a result: -1 is
    // a level none of the tests store. A file that parses but has no level entry makes get throw.
    return json.is_discarded() ? -1 : json["values"]["Progression_Level"]["value"].get<int32_t>();
}

TEST_F(PreferenceStoreTest, PrefsFileExistsAndParsesAtEveryStepOfASave) {
    std::vector<std::pair<DurableWriteStep, int32_t>> seen;
    bool watch = false;  // from the second save on, when there is a file to watch
    Engine::PreferenceStoreOptions watching;
    // The hook runs in the middle of Set, so it sees the file as a crash at that step would leave
    // it. It holds `watch` and `seen` by reference, so both are declared before the store.
    watching.onSaveStep = [&](DurableWriteStep s) {
        if (watch) seen.emplace_back(s, LevelOnDisk(Prefs()));
    };
    auto store = Open(watching);
    store->Set("Progression_Level", int32_t{1});
    watch = true;
    store->Set("Progression_Level", int32_t{2});
    // While 2 is saved over 1, prefs.json still reads 1 after the temp file is written and after
    // the backup is kept, and reads 2 only once it has been replaced.
    EXPECT_EQ(seen, (std::vector<std::pair<DurableWriteStep, int32_t>>{
                        {DurableWriteStep::TempWritten, 1}, {DurableWriteStep::BackupKept, 1}, {DurableWriteStep::Replaced, 2}}));
    EXPECT_EQ(LevelOnDisk(folder / "prefs.json.bak"), 1);
}

// A crash is simulated by throwing from the step hook: the files stay exactly as the process
// would have left them, and a new store opens them like the next launch.
TEST_F(PreferenceStoreTest, CrashDuringSaveLeavesALoadableFile) {
    struct Case {
        DurableWriteStep crashAfter;
        int32_t loadedNext;
    };
    const Case cases[] = {
        {DurableWriteStep::TempWritten, 1},  // the old file is untouched
        {DurableWriteStep::BackupKept, 1},   // the backup holds the old file too; the main one is untouched
        {DurableWriteStep::Replaced, 2},     // the new file is complete
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.crashAfter));
        // A folder for each case, so the backup and temp file left by one crash cannot help or
        // disturb the next.
        TempFolder caseFolder;
        {
            PreferenceStore before(app);
            before.Configure(caseFolder.Path());
            before.Set("Progression_Level", int32_t{1});
        }
        const std::string oldText = ReadText(caseFolder / "prefs.json");
        {
            Engine::PreferenceStoreOptions crashing;
            crashing.onSaveStep = [&](DurableWriteStep s) {
                // LevelOnDisk gives -1 for a file that does not parse, so at least 1 means there
                // is a loadable file at this step, old or new.
                EXPECT_GE(LevelOnDisk(caseFolder / "prefs.json"), 1) << "at step " << static_cast<int>(s);
                // An exception from the hook passes through Set to the caller, while a write the
                // system refuses is only logged.
                if (s == c.crashAfter) throw std::runtime_error("power cut");
            };
            PreferenceStore dying(app);
            dying.Configure(caseFolder.Path(), crashing);
            bool saved = false;
            dying.OnSave.Subscribe([&](std::string_view) { saved = true; });
            EXPECT_THROW(dying.Set("Progression_Level", int32_t{2}), std::runtime_error);
            EXPECT_FALSE(saved);
            // Memory changes only after the whole save has returned. With the crash after
            // Replaced, the disk already holds 2 while this store still answers 1.
            EXPECT_EQ(dying.Get("Progression_Level", int32_t{0}), 1) << "a failed save must not change memory";
        }
        // Before the replacement the old file must be the same byte for byte, not merely hold the
        // same level.
        if (c.crashAfter != DurableWriteStep::Replaced) {
            EXPECT_EQ(ReadText(caseFolder / "prefs.json"), oldText);
        }
        EXPECT_EQ(LevelOnDisk(caseFolder / "prefs.json"), c.loadedNext) << "prefs.json after the crash";

        PreferenceStore next(app);
        next.Configure(caseFolder.Path());
        EXPECT_EQ(next.Get("Progression_Level", int32_t{0}), c.loadedNext);
        EXPECT_TRUE(next.DefaultFileExists());
        EXPECT_TRUE(std::filesystem::exists(caseFolder / "prefs.json"));
        next.Set("Progression_Level", int32_t{3});  // the left-over temp file does not get in the way
        // A third store shows that the save after the crash reached the disk, not just the memory
        // of `next`.
        PreferenceStore after(app);
        after.Configure(caseFolder.Path());
        EXPECT_EQ(after.Get("Progression_Level", int32_t{0}), 3);
    }
}

TEST_F(PreferenceStoreTest, PreviousGoodFileIsKeptAsBackup) {
    auto store = Open();
    store->Set("Progression_Level", int32_t{1});
    // The first save has no earlier file to keep, so there is no backup yet.
    EXPECT_FALSE(std::filesystem::exists(folder / "prefs.json.bak"));
    store->Set("Progression_Level", int32_t{2});
    auto backup = nlohmann::json::parse(ReadText(folder / "prefs.json.bak"));
    EXPECT_EQ(backup["values"]["Progression_Level"]["value"], 1);
    store->Set("Progression_Level", int32_t{3});
    // The backup trails by one save: with 3 in prefs.json it holds 2.
    backup = nlohmann::json::parse(ReadText(folder / "prefs.json.bak"));
    EXPECT_EQ(backup["values"]["Progression_Level"]["value"], 2);
}

TEST_F(PreferenceStoreTest, MissingFileIsRestoredFromTheBackup) {
    {
        auto store = Open();
        store->Set("Progression_Level", int32_t{5});
        store->Set("Progression_Level", int32_t{6});  // the backup now holds 5
    }
    std::filesystem::remove(Prefs());
    auto store = Open();
    // Recovery costs the latest save: 6 was only in the removed file, so the store goes back to 5.
    EXPECT_EQ(store->Get("Progression_Level", int32_t{0}), 5);
    EXPECT_EQ(logs.Count(Engine::LogLevel::Warning, "is missing; loaded the backup"), 1);
    // Opening also writes prefs.json again, without waiting for the next Set.
    EXPECT_EQ(LevelOnDisk(Prefs()), 5);
}

TEST_F(PreferenceStoreTest, LeftOverStagedBackupIsReplaced) {
    auto store = Open();
    store->Set("Progression_Level", int32_t{1});
    // The backup is staged under this name before it becomes prefs.json.bak. A stale file here
    // must be overwritten, or the backup would stop following the saves.
    WriteText(folder / "prefs.json.bak.tmp", "left by a crash");
    store->Set("Progression_Level", int32_t{2});
    EXPECT_EQ(LevelOnDisk(folder / "prefs.json.bak"), 1);
    EXPECT_FALSE(std::filesystem::exists(folder / "prefs.json.bak.tmp"));
    store->Set("Progression_Level", int32_t{3});
    EXPECT_EQ(LevelOnDisk(folder / "prefs.json.bak"), 2) << "the backup follows every save, not only the first";
}

TEST_F(PreferenceStoreTest, SetMissingWritesOnlyAbsentKeysInOneSave) {
    int replaced = 0;
    Engine::PreferenceStoreOptions counting;
    // The comparison adds 1 at the Replaced step and 0 at the others, so `replaced` counts
    // completed file writes.
    counting.onSaveStep = [&](DurableWriteStep s) { replaced += s == DurableWriteStep::Replaced; };
    auto store = Open(counting);
    store->Set("Settings_SoundEnabled", false);
    // Drops the write of the Set above, so only SetMissing is counted from here on.
    replaced = 0;
    std::vector<std::string> saved;
    store->OnSave.Subscribe([&](std::string_view key) { saved.emplace_back(key); });
    const Engine::PreferenceValues defaults = {
        {"Settings_SoundEnabled", true}, {"Settings_HapticEnabled", false}, {"Progression_Level", int32_t{0}}};
    // The keys come back sorted by name, not in the order listed. Settings_SoundEnabled is absent
    // because it is stored already, although with another value.
    EXPECT_EQ(store->SetMissing(defaults), (std::vector<std::string>{"Progression_Level", "Settings_HapticEnabled"}));
    EXPECT_EQ(replaced, 1) << "one durable write for every default";
    // One file write, but one signal for each key added.
    EXPECT_EQ(saved, (std::vector<std::string>{"Progression_Level", "Settings_HapticEnabled"}));
    auto reopened = Open();
    EXPECT_FALSE(reopened->Get("Settings_SoundEnabled", true)) << "a stored value is never replaced";
    // The fallback -1 tells a stored 0 from a missing key.
    EXPECT_EQ(reopened->Get("Progression_Level", int32_t{-1}), 0);

    EXPECT_TRUE(store->SetMissing(defaults).empty());
    EXPECT_EQ(replaced, 1) << "nothing missing: nothing written";
    EXPECT_THROW(store->SetMissing({{"Volume", std::numeric_limits<float>::infinity()}}), Engine::Error);
    // The infinite value is refused before it is stored, so memory does not hold the key either.
    EXPECT_FALSE(store->HasKey("Volume"));
}

// Each entry must be refused as a whole file. Besides text that is not JSON, they cover a missing
// version, an unknown extra field, version 2 without its crc32, and values that do not fit their
// type. Version 1 files have no crc32 and do load, so those entries fail on their contents. Two
// sit just past a limit: 3000000000 is more than int32's 2147483647, and the key
// 9223372036854775808 is one above the int64 maximum.
const char* const kCorruptFiles[] = {
    "",
    "not json at all",
    "[1, 2, 3]",
    R"({"version": 2, "values": {}})",
    R"({"values": {}})",
    R"({"version": 1, "values": {}, "extra": 0})",
    R"({"version": 1, "values": {"k": 5}})",
    R"({"version": 1, "values": {"k": {"type": "int", "value": 1.5}}})",
    R"({"version": 1, "values": {"k": {"type": "int", "value": 3000000000}}})",
    R"({"version": 1, "values": {"k": {"type": "bool", "value": 1}}})",
    R"({"version": 1, "values": {"k": {"type": "string", "value": 1}}})",
    R"({"version": 1, "values": {"k": {"type": "int_map", "value": {"one": 1}}}})",
    R"({"version": 1, "values": {"k": {"type": "int_map", "value": {"1": "x"}}}})",
    R"({"version": 1, "values": {"k": {"type": "int_map", "value": {"9223372036854775808": 1}}}})",
    R"({"version": 1, "values": {"k": {"type": "double", "value": 1}}})",
    R"({"version": 1, "values": {"k": {"type": "int"}}})",
    R"({"version": 1, "values": {"k": {"type": "int", "value": 1, "when": 0}}})",
    R"({"version": 1, "values": {"k": {"type": "int", "value": 1}})",
};

TEST_F(PreferenceStoreTest, CorruptFileIsMovedAsideAndTheStoreStartsEmpty) {
    for (const char* garbage : kCorruptFiles) {
        SCOPED_TRACE(garbage);
        TempFolder caseFolder;
        WriteText(caseFolder / "prefs.json", garbage);
        // The capture is shared by all cases, so it is emptied to count only this store's lines.
        logs.lines.clear();

        PreferenceStore store(app);
        store.Configure(caseFolder.Path());
        EXPECT_EQ(store.Count(), 0u);
        EXPECT_FALSE(store.DefaultFileExists());
        // The damaged file is renamed away and no empty one takes its place; prefs.json comes back
        // with the next save.
        EXPECT_FALSE(std::filesystem::exists(caseFolder / "prefs.json"));
        EXPECT_EQ(ReadText(caseFolder / "prefs.json.corrupt-1"), garbage);
        ASSERT_EQ(logs.lines.size(), 1u);
        EXPECT_EQ(logs.lines[0].level, Engine::LogLevel::Warning);
        const std::string& text = logs.lines[0].text;
        // The closing quote is part of the search because the path of the moved file starts with
        // the same characters; without it that path alone would satisfy the check.
        EXPECT_NE(text.find((caseFolder / "prefs.json").string() + "\""), std::string::npos) << text;
        EXPECT_NE(text.find((caseFolder / "prefs.json.corrupt-1").string()), std::string::npos) << text;
    }
}

TEST_F(PreferenceStoreTest, SecondCorruptFileTakesTheNextFreeNumber) {
    WriteText(Prefs(), "first garbage");
    // Opening is enough to move the file to corrupt-1, which frees the name prefs.json for the
    // second one.
    Open();
    WriteText(Prefs(), "second garbage");
    logs.lines.clear();
    Open();
    // The number 1 is taken, so the second file goes to 2 and the first stays as it was.
    EXPECT_EQ(ReadText(folder / "prefs.json.corrupt-1"), "first garbage");
    EXPECT_EQ(ReadText(folder / "prefs.json.corrupt-2"), "second garbage");
    EXPECT_EQ(logs.Count(Engine::LogLevel::Warning, (folder / "prefs.json.corrupt-2").string()), 1);
}

TEST_F(PreferenceStoreTest, CorruptFileFallsBackToAGoodBackupAndRestoresIt) {
    {
        auto store = Open();
        store->Set("Progression_Level", int32_t{5});
        store->Set("Progression_Level", int32_t{6});  // the backup now holds 5
    }
    WriteText(Prefs(), "{ torn write");
    auto store = Open();
    // The backup holds the save before the last, so the store resumes at 5 and not at 6.
    EXPECT_EQ(store->Get("Progression_Level", int32_t{0}), 5);
    EXPECT_TRUE(store->DefaultFileExists());
    EXPECT_EQ(logs.Count(Engine::LogLevel::Warning, (folder / "prefs.json.bak").string()), 1);
    // An ASSERT, because the next line parses the file and would throw on a missing one.
    ASSERT_TRUE(std::filesystem::exists(Prefs())) << "prefs.json is written again from the backup";
    EXPECT_EQ(nlohmann::json::parse(ReadText(Prefs()))["values"]["Progression_Level"]["value"], 5);
}

TEST_F(PreferenceStoreTest, CorruptFileAndCorruptBackupGiveAnEmptyStore) {
    WriteText(Prefs(), "garbage");
    WriteText(folder / "prefs.json.bak", "garbage too");
    auto store = Open();
    EXPECT_EQ(store->Count(), 0u);
    // Two bad files still give a usable empty store and one warning that says so, not an
    // exception.
    EXPECT_EQ(logs.Count(Engine::LogLevel::Warning, "empty store"), 1);
}

struct ReadOnlyCase {
    const char* name;
    const char* file;  ///< what prefs.json holds; nullptr: there is none
    int32_t level;     ///< what the store reads back (0: nothing stored)
    // Text that the single warning at opening has to contain.
    const char* warning;
};

// Adds a parameter to the fixture, so the test below runs once for each ReadOnlyCase with its own
// folder and log.
class ReadOnlyFolderTest : public PreferenceStoreTest, public ::testing::WithParamInterface<ReadOnlyCase> {};

TEST_P(ReadOnlyFolderTest, StartsFromWhatItCanReadAndLogsEachFailedSaveUntilOneSucceeds) {
    const ReadOnlyCase& c = GetParam();
    if (c.file) WriteText(Prefs(), c.file);
    // Declared outside the block so that the store outlives the read-only guard: the same object
    // has to save its kept changes afterwards.
    std::unique_ptr<PreferenceStore> store;
    int saves = 0;
    {
        // Comes after the case's file is written and before the store opens, so the store finds
        // the folder read-only from the start.
        TestSupport::ReadOnlyFolder readOnly(folder.Path());
        if (!readOnly.Ok()) GTEST_SKIP() << "this file system lets the test write into any folder";

        store = Open();
        // Being unable to write does not stop loading: the Good case reads 4. The Damaged file
        // cannot be moved aside here, so it stays in place and the store starts empty.
        EXPECT_EQ(store->Get("Progression_Level", int32_t{0}), c.level);
        ASSERT_EQ(logs.lines.size(), 1u);
        EXPECT_EQ(logs.lines[0].level, Engine::LogLevel::Warning);
        const std::string& text = logs.lines[0].text;
        EXPECT_NE(text.find(c.warning), std::string::npos) << text;
        EXPECT_NE(text.find("changes are kept in memory"), std::string::npos) << text;

        store->OnSave.Subscribe([&](std::string_view) { ++saves; });
        // A refused write keeps the new value in memory and does not throw. This differs from an
        // exception in the step hook, after which memory keeps the old value.
        EXPECT_NO_THROW(store->Set("Progression_Level", int32_t{9}));
        EXPECT_NO_THROW(store->SetMissing({{"Settings_SoundEnabled", true}}));
        EXPECT_EQ(store->Get("Progression_Level", int32_t{0}), 9);
        EXPECT_TRUE(store->Get("Settings_SoundEnabled", false));
        EXPECT_TRUE(store->HasUnsavedChanges());
        // OnSave stands for data on disk, so it stays silent while changes are only in memory.
        EXPECT_EQ(saves, 0) << "nothing was saved";
        EXPECT_EQ(logs.Count(Engine::LogLevel::Error, Prefs().string()), 2) << "one error naming the file per failed save";
        // The warning from opening and one error for each of the two failed saves.
        EXPECT_EQ(logs.lines.size(), 3u);
        EXPECT_EQ(std::filesystem::exists(Prefs()), c.file != nullptr);
        if (c.file) {
            EXPECT_EQ(ReadText(Prefs()), c.file) << "the file stays as it was";
        }
    }
    // The folder takes writes again: the next save writes everything memory kept.
    store->Set("Settings_HapticEnabled", false);
    EXPECT_FALSE(store->HasUnsavedChanges());
    // Only the key being set is reported, although this write also carries the two changes that
    // had failed before.
    EXPECT_EQ(saves, 1);
    auto next = Open();
    EXPECT_EQ(next->Get("Progression_Level", int32_t{0}), 9);
    EXPECT_TRUE(next->Get("Settings_SoundEnabled", false));
    EXPECT_TRUE(next->HasKey("Settings_HapticEnabled"));
    // `name` is a plain char pointer, so it is turned into a string; == on the pointers would
    // compare addresses.
    if (c.file && std::string(c.name) == "Damaged") {
        EXPECT_EQ(ReadText(folder / "prefs.json.corrupt-1"), c.file) << "the damaged file was moved aside before the save";
    }
}

// The last argument names each run after its case, so a failure shows as .../Damaged and not as a
// number. GoogleTest needs these names to be unique and without spaces. The Good file is version 1
// with no crc32, which still loads.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadOnlyFolderTest,
    ::testing::Values(ReadOnlyCase{"Damaged", "{ torn write", 0, "is unreadable (field (file): not valid JSON); left it in place"},
                      ReadOnlyCase{"Good", R"({"version": 1, "values": {"Progression_Level": {"type": "int", "value": 4}}})", 4,
                                   "is not writable"},
                      ReadOnlyCase{"None", nullptr, 0, "is not writable"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferenceStoreTest, DefaultFileExistsOnlyWithAtLeastOneKey) {
    auto store = Open();
    EXPECT_FALSE(store->DefaultFileExists()) << "no file yet";
    store->Set("Settings_SoundEnabled", true);
    EXPECT_TRUE(store->DefaultFileExists());
    EXPECT_TRUE(Open()->DefaultFileExists());
    store->DeleteAll();
    // DeleteAll writes a file without entries and does not remove it, so the answer has to depend
    // on the stored keys and not on the file being there.
    EXPECT_TRUE(std::filesystem::exists(Prefs()));
    EXPECT_FALSE(store->DefaultFileExists()) << "the file exists but holds no key";
    EXPECT_FALSE(Open()->DefaultFileExists());

    // A valid file with no values, so this is the empty case and not the damaged one.
    WriteText(Prefs(), R"({"version": 1, "values": {}})");
    EXPECT_FALSE(Open()->DefaultFileExists());
}

TEST_F(PreferenceStoreTest, DeleteAllEmptiesTheStoreOnDisk) {
    auto store = Open();
    store->Set("a", true);
    store->Set("b", IntMap{{1, 1}});
    store->DeleteAll();
    EXPECT_EQ(store->Count(), 0u);
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_EQ(store->Get("a", false), false);
    // The checks above could be met from memory alone; a new store shows that the file was emptied
    // as well.
    auto reopened = Open();
    EXPECT_EQ(reopened->Count(), 0u);
    EXPECT_EQ(reopened->Get("b", IntMap{}), IntMap{});
}

TEST_F(PreferenceStoreTest, SaveFolderIsCreatedOrNamedInTheError) {
    // None of the three levels exists, so the whole chain has to be created, not just the last
    // folder.
    const auto nested = folder / "a/b/c";
    PreferenceStore store(app);
    store.Configure(nested);
    store.Set("k", true);
    EXPECT_TRUE(std::filesystem::exists(nested / "prefs.json"));

    WriteText(folder / "plain-file", "x");
    try {
        // A regular file stands where the folder should be, so none can be made there. Configure
        // itself throws, and the message names the path.
        store.Configure(folder / "plain-file");
        ADD_FAILURE() << "no error";
    } catch (const Engine::Error& e) {
        EXPECT_NE(std::string(e.what()).find((folder / "plain-file").string()), std::string::npos) << e.what();
    }
}

TEST_F(PreferenceStoreTest, UseBeforeConfigureIsAnError) {
    PreferenceStore store(app);
    // This query may be asked before Configure and answers false, while Set and Get throw.
    EXPECT_FALSE(store.DefaultFileExists());
    try {
        store.Set("k", true);
        ADD_FAILURE() << "no error";
    } catch (const Engine::Error& e) {
        EXPECT_EQ(e.Kind(), Engine::ErrorKind::MissingObject);
        // The message names the call that has to come first.
        EXPECT_NE(std::string(e.what()).find("Configure"), std::string::npos);
    }
    EXPECT_THROW(store.Get("k", false), Engine::Error);
}

TEST_F(PreferenceStoreTest, AppGivesOneStoreAsAService) {
    auto& store = app.GetService<PreferenceStore>();
    store.Configure(folder.Path());
    store.Set("k", int32_t{9});
    // The same address comes back, so callers share one store and its Configure is needed only
    // once for the app.
    EXPECT_EQ(&app.GetService<PreferenceStore>(), &store);
    EXPECT_EQ(app.GetService<PreferenceStore>().Get("k", int32_t{0}), 9);
}

TEST_F(PreferenceStoreTest, SkippingSyncsStillWritesTheSameFile) {
    Engine::PreferenceStoreOptions fast;
    // Leaves out the syncs but keeps the steps of a save: the second Set still turns the first
    // file into the backup.
    fast.skipSync = true;
    auto store = Open(fast);
    store->Set("k", int32_t{4});
    store->Set("k", int32_t{5});
    EXPECT_EQ(Open()->Get("k", int32_t{0}), 5);
    EXPECT_TRUE(std::filesystem::exists(folder / "prefs.json.bak"));
}

}  // namespace
