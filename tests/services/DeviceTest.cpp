// Device: platform names and the identifier kept in its own file.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/App.h"
#include "engine/core/Error.h"
#include "engine/services/Device.h"
#include "engine/services/PreferenceStore.h"
#include "tests/services/TempFolder.h"
#include "tests/support/ReadOnlyFolder.h"

namespace {

using Engine::Device;
using ServicesTest::ReadText;
using ServicesTest::TempFolder;
using ServicesTest::WriteText;

TEST(DeviceTest, PlatformNamesSetTheQueries) {
    struct Case {
        const char* name;
        bool iphone, android, desktop;
    };
    const Case cases[] = {
        {"iphone", true, false, false},
        {"android", false, true, false},
        {"desktop", false, false, true},
    };
    Engine::App app;
    TempFolder folder;
    // One folder serves all rows, as only the name given to Configure decides the queries. In each
    // row exactly one of them is true.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Device device(app);
        device.Configure(folder.Path(), c.name);
        EXPECT_EQ(device.Platform(), c.name);
        EXPECT_EQ(device.IsIPhone(), c.iphone);
        EXPECT_EQ(device.IsAndroid(), c.android);
        EXPECT_EQ(device.IsDesktop(), c.desktop);
    }
}

TEST(DeviceTest, DesktopBuildDefaultsToDesktop) {
    Engine::App app;
    TempFolder folder;
    Device device(app);
    // The platform can be asked before Configure, and a Configure without a name leaves it as it
    // was. The expected value holds for a desktop build.
    EXPECT_EQ(device.Platform(), "desktop");
    device.Configure(folder.Path());
    EXPECT_EQ(device.Platform(), "desktop");
}

TEST(DeviceTest, UnknownPlatformIsAnErrorListingTheNames) {
    Engine::App app;
    TempFolder folder;
    Device device(app);
    // Names match exactly: "iPhone" differs from the accepted "iphone" only by case, and "ios" is
    // not taken as another word for it.
    for (const char* bad : {"ios", "iPhone", "", "windows"}) {
        SCOPED_TRACE(bad);
        try {
            device.Configure(folder.Path(), bad);
            ADD_FAILURE() << "no error";
        } catch (const Engine::Error& e) {
            EXPECT_EQ(e.Kind(), Engine::ErrorKind::Argument);
            EXPECT_NE(std::string(e.what()).find("iphone, android or desktop"), std::string::npos);
        }
    }
}

TEST(DeviceTest, IdentifierIsMadeOnceAndKeptAcrossInstances) {
    Engine::App app;
    TempFolder folder;
    std::string first;
    {
        // The block ends this Device, so the second one below can learn the identifier only from
        // the file.
        Device device(app);
        device.Configure(folder.Path());
        first = device.UniqueId();
        EXPECT_TRUE(Engine::IsUuidV4(first)) << first;
        EXPECT_EQ(device.UniqueId(), first);
    }
    // The file holds the identifier and a newline, which reading has to strip: the next Device
    // returns the bare text.
    EXPECT_EQ(ReadText(folder / "device_id"), first + "\n");
    Device again(app);
    // Another platform name this time, to show that the identifier does not depend on it.
    again.Configure(folder.Path(), "android");
    EXPECT_EQ(again.UniqueId(), first);
}

// Two launches with the same game seed on two devices must not share an identifier.
TEST(DeviceTest, IdentifierComesFromEntropyNotTheGameSeed) {
    // Two folders, because in a shared one the second Device would simply read the first one's
    // file.
    TempFolder a, b;
    Engine::App appA;
    // Both apps get seed 42, so identifiers drawn from Rng() would come out equal and fail the
    // check at the end.
    appA.Rng().Seed(42);
    Device deviceA(appA);
    deviceA.Configure(a.Path());
    const std::string idA = deviceA.UniqueId();

    Engine::App appB;
    appB.Rng().Seed(42);
    Device deviceB(appB);
    deviceB.Configure(b.Path());
    EXPECT_NE(deviceB.UniqueId(), idA);
}

TEST(DeviceTest, IdentifierSurvivesDeleteAllAndIsNoPreference) {
    Engine::App app;
    TempFolder folder;
    Device device(app);
    device.Configure(folder.Path());
    const std::string id = device.UniqueId();

    auto& prefs = app.GetService<Engine::PreferenceStore>();
    prefs.Configure(folder.Path());
    // The identifier is already on disk in the same folder here, yet the store must not take it
    // for saved preferences.
    EXPECT_FALSE(prefs.DefaultFileExists()) << "the id file is not the preference file";
    prefs.Set("Progression_Level", int32_t{3});
    prefs.DeleteAll();
    EXPECT_EQ(prefs.Count(), 0u);
    // DeleteAll clears the store's own keys and leaves the other file in the folder untouched.
    EXPECT_EQ(ReadText(folder / "device_id"), id + "\n");

    // A fresh Device has nothing in memory, so this checks what is left on disk.
    Device next(app);
    next.Configure(folder.Path());
    EXPECT_EQ(next.UniqueId(), id);
}

TEST(DeviceTest, GarbledIdentifierFileIsReplacedWithAWarning) {
    Engine::App app;
    Engine::CaptureLogSink logs;
    app.Logs().Attach(&logs);
    TempFolder folder;
    // The text fails the form check, so UniqueId makes a new identifier, writes it over this one
    // and logs one warning naming the file.
    WriteText(folder / "device_id", "not-a-uuid");
    Device device(app);
    device.Configure(folder.Path());
    const std::string id = device.UniqueId();
    EXPECT_TRUE(Engine::IsUuidV4(id));
    EXPECT_EQ(ReadText(folder / "device_id"), id + "\n");
    EXPECT_EQ(logs.Count(Engine::LogLevel::Warning, (folder / "device_id").string()), 1);
    app.Logs().Detach(&logs);
}

TEST(DeviceTest, ReadOnlyFolderKeepsTheIdentifierForTheRunWithOneError) {
    Engine::CaptureLogSink logs;  // outlives the App it is attached to, also when the test skips
    Engine::App app;
    app.Logs().Attach(&logs);
    TempFolder folder;
    // Made before Configure and alive to the end of the test, so no step can write. It is declared
    // after the folder and is therefore destroyed before it.
    TestSupport::ReadOnlyFolder readOnly(folder.Path());
    if (!readOnly.Ok()) GTEST_SKIP() << "this file system lets the test write into any folder";
    Device device(app);
    device.Configure(folder.Path());
    std::string id;
    EXPECT_NO_THROW(id = device.UniqueId());
    EXPECT_TRUE(Engine::IsUuidV4(id));
    EXPECT_EQ(device.UniqueId(), id) << "the same identifier for the whole run";
    EXPECT_FALSE(std::filesystem::exists(folder / "device_id"));
    // UniqueId was called twice but only one line was logged: the second call answers from memory
    // and reports no second failure.
    ASSERT_EQ(logs.lines.size(), 1u);
    EXPECT_EQ(logs.lines[0].level, Engine::LogLevel::Error);
    EXPECT_NE(logs.lines[0].text.find("\"" + (folder / "device_id").string() + "\""), std::string::npos) << logs.lines[0].text;
    app.Logs().Detach(&logs);
}

TEST(DeviceTest, IdentifierBeforeConfigureIsAnError) {
    Engine::App app;
    Device device(app);
    // With no folder set there is nowhere to keep an identifier, so the call throws instead of
    // handing out one that would be lost.
    EXPECT_THROW(device.UniqueId(), Engine::Error);
}

TEST(DeviceTest, RandomUuidsAreVersionFourAndDistinct) {
    std::set<std::string> seen;
    // The set drops duplicates, so 1000 entries at the end mean no repeat. A version 4 UUID has
    // 122 random bits, which makes a chance collision here practically impossible.
    for (int i = 0; i < 1000; ++i) {
        std::string id = Engine::MakeRandomUuid();
        ASSERT_TRUE(Engine::IsUuidV4(id)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(DeviceTest, UuidFormCheckRefusesNearMisses) {
    // The third group starts with the version digit 4 (42d3), and the fourth with the variant
    // digit (a456), which may be 8, 9, a or b.
    EXPECT_TRUE(Engine::IsUuidV4("123e4567-e89b-42d3-a456-426614174000"));
    // The commented entries each change the valid identifier above in one way, so a failure points
    // at a single check.
    const char* bad[] = {
        "",
        "123e4567-e89b-12d3-a456-426614174000",   // version 1
        "123e4567-e89b-42d3-c456-426614174000",   // wrong variant
        "123E4567-E89B-42D3-A456-426614174000",   // upper case
        "123e4567e89b42d3a456426614174000",       // no dashes
        "123e4567-e89b-42d3-a456-42661417400",    // short
        "123e4567-e89b-42d3-a456-4266141740000",  // long
        "123e4567-e89b-42d3-a456_426614174000",   // wrong separator
        "g23e4567-e89b-42d3-a456-426614174000",   // not hexadecimal
    };
    for (const char* s : bad) EXPECT_FALSE(Engine::IsUuidV4(s)) << s;
}

}  // namespace
