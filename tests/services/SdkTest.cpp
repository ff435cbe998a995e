// SDK facades and their build settings: form checks, masking, start records, skipped starts.
#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/core/Error.h"
#include "engine/services/AdMediationSdk.h"
#include "engine/services/AttributionSdk.h"
#include "engine/services/SdkSettings.h"
#include "engine/services/SecondAnalyticsSdk.h"
#include "tests/services/TempFolder.h"

namespace {

using Engine::SecretCheck;
using ServicesTest::TempFolder;
using ServicesTest::WriteText;

// Twelve lower-case letters and digits, the form the token check accepts. The masking and start
// tests expect its first four characters, so a new value here means changing their "a1b2…" strings
// too.
const std::string kGoodToken = "a1b2c3d4e5f6";
// 4 + 40 + 40 + 2 characters make the 86. The first four put upper case, lower case, a dash and an
// underscore in the accepted key, and they are also what the masked "Ab-_…" expectations show.
const std::string kGoodKey = "Ab-_" + std::string(40, 'x') + std::string(40, '7') + "Zz";  // 86

// An empty token is reported as Missing, apart from Malformed, because a skipped start gives the
// two as different reasons.
TEST(SdkSettingsTest, AttributionTokenForm) {
    struct Case {
        std::string token;
        SecretCheck expected;
    };
    const Case cases[] = {
        {"a1b2c3d4e5f6", SecretCheck::Ok},
        {"abcdefghijkl", SecretCheck::Ok},
        {"012345678901", SecretCheck::Ok},
        {"", SecretCheck::Missing},
        {"a1b2c3d4e5f", SecretCheck::Malformed},    // 11
        {"a1b2c3d4e5f67", SecretCheck::Malformed},  // 13
        {"A1b2c3d4e5f6", SecretCheck::Malformed},   // upper case
        {"a1b2c3d4e5f-", SecretCheck::Malformed},
        {"a1b2c3d4e5 6", SecretCheck::Malformed},
        {"a1b2c3d4\xc3\xa9" "6", SecretCheck::Malformed},  // é: 12 bytes, not ASCII
    };
    for (const auto& c : cases) EXPECT_EQ(Engine::CheckAttributionAppToken(c.token), c.expected) << c.token;
}

TEST(SdkSettingsTest, AdKeyForm) {
    // Asserted first because the rows below derive their lengths from this key.
    ASSERT_EQ(kGoodKey.size(), 86u);
    struct Case {
        std::string key;
        SecretCheck expected;
    };
    // Dropping the first character leaves 85, so the rows that then append one character are back
    // at 86. Their length is right and the appended character alone makes them malformed.
    const Case cases[] = {
        {kGoodKey, SecretCheck::Ok},
        {std::string(86, '_'), SecretCheck::Ok},
        {"", SecretCheck::Missing},
        {kGoodKey.substr(1), SecretCheck::Malformed},  // 85
        {kGoodKey + "a", SecretCheck::Malformed},       // 87
        {kGoodKey.substr(1) + ".", SecretCheck::Malformed},
        {kGoodKey.substr(1) + "+", SecretCheck::Malformed},
        {kGoodKey.substr(1) + " ", SecretCheck::Malformed},
        {kGoodKey.substr(1) + "=", SecretCheck::Malformed},
    };
    for (const auto& c : cases) EXPECT_EQ(Engine::CheckAdSdkKey(c.key), c.expected) << c.key;
}

// Five characters or more keep their first four and gain an ellipsis, so "abcde" becomes "abcd…".
// With four or fewer that prefix would be the whole secret, so the ellipsis stands alone. An empty
// secret stays empty, which keeps "not set" distinguishable from "hidden".
TEST(SdkSettingsTest, MaskShowsOnlyTheFirstFourCharacters) {
    EXPECT_EQ(Engine::MaskSecret(kGoodToken), "a1b2…");
    EXPECT_EQ(Engine::MaskSecret(kGoodKey), "Ab-_…");
    EXPECT_EQ(Engine::MaskSecret("abcde"), "abcd…");
    EXPECT_EQ(Engine::MaskSecret("abcd"), "…");
    EXPECT_EQ(Engine::MaskSecret("ab"), "…");
    EXPECT_EQ(Engine::MaskSecret(""), "");
}

TEST(SdkSettingsTest, BuildConfigFileOverridesTheCompiledValues) {
    Engine::App app;
    TempFolder folder;
    // The pieces join into one JSON object: each raw string ends with the opening quote of a
    // value, and the piece after the value begins with its closing quote.
    WriteText(folder / "build-config.json",
              R"({"attributionAppToken": ")" + kGoodToken + R"(", "adSdkKey": ")" + kGoodKey + "\"}");
    auto& settings = app.GetService<Engine::SdkSettings>();
    settings.Configure(folder / "build-config.json");
    EXPECT_EQ(settings.AttributionAppToken(), kGoodToken);
    EXPECT_EQ(settings.AdSdkKey(), kGoodKey);

    WriteText(folder / "only-token.json", R"({"attributionAppToken": "zzzzzzzzzzzz"})");
    // The same settings object is configured again without a reset, so the key checked below can
    // only come from the first file.
    settings.Configure(folder / "only-token.json");
    EXPECT_EQ(settings.AttributionAppToken(), "zzzzzzzzzzzz");
    EXPECT_EQ(settings.AdSdkKey(), kGoodKey) << "a field the file leaves out keeps its value";
}

TEST(SdkSettingsTest, BadBuildConfigNamesFileAndField) {
    struct Case {
        const char* text;  // nullptr: the file does not exist
        const char* mentions;
    };
    // A misspelled field name is an error, not something to ignore. The quotes inside the expected
    // text make sure the message names the field exactly, as in "adSdkKeys" with its extra s.
    const Case cases[] = {
        {nullptr, "does not exist"},
        {"not json", "not a JSON object"},
        {"[]", "not a JSON object"},
        {R"({"adSdkKeys": "x"})", "\"adSdkKeys\""},
        {R"({"attributionAppToken": 12})", "\"attributionAppToken\""},
    };
    Engine::App app;
    TempFolder folder;
    Engine::SdkSettings settings(app);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mentions);
        // Rows with text overwrite the same build-config.json in turn, while absent.json is never
        // written and so stays missing for the nullptr row.
        const auto file = folder / (c.text ? "build-config.json" : "absent.json");
        if (c.text) WriteText(file, c.text);
        try {
            settings.Configure(file);
            // This records the failure without leaving the test, so the remaining rows still run.
            ADD_FAILURE() << "no error";
        } catch (const Engine::Error& e) {
            EXPECT_EQ(e.Kind(), Engine::ErrorKind::Data);
            const std::string message = e.what();
            EXPECT_NE(message.find(file.string()), std::string::npos) << message;
            EXPECT_NE(message.find(c.mentions), std::string::npos) << message;
        }
    }
}

/// Records every SDK report and every log line of an App.
class SdkFacadeTest : public ::testing::Test {
protected:
    SdkFacadeTest() { app.Logs().Attach(&logs); }
    // Members are destroyed in reverse order, so logs goes before app. Detaching here, while both
    // are alive, keeps app from holding a sink that no longer exists.
    ~SdkFacadeTest() override { app.Logs().Detach(&logs); }

    template <class Sdk>
    Sdk& Recorded() {
        auto& sdk = app.GetService<Sdk>();
        // Subscribed before the test gets the facade, so the first start is recorded too. The
        // record is copied, which lets tests read it after the event has returned.
        sdk.OnRecord.Subscribe([this](const Engine::SdkRecord& r) { records.push_back(r); });
        return sdk;
    }
    /// True when no log line and no record holds `secret` whole.
    bool NeverShown(const std::string& secret) const {
        // Only the whole secret counts, so a masked form such as "a1b2…" passes. The secret must
        // not be empty: an empty string is found in every line.
        for (const auto& l : logs.lines)
            if (l.text.find(secret) != std::string::npos) return false;
        // Searching the dumped text covers field names and nested values as well as top-level
        // ones.
        for (const auto& r : records)
            if (r.config.dump().find(secret) != std::string::npos) return false;
        return true;
    }

    Engine::App app;
    Engine::CaptureLogSink logs;
    std::vector<Engine::SdkRecord> records;
};

TEST_F(SdkFacadeTest, SecondAnalyticsStartsOnceWithNothingPassed) {
    auto& sdk = Recorded<Engine::SecondAnalyticsSdk>();
    sdk.Start();
    // The second start adds no record; its only trace is the warning counted below.
    sdk.Start();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].sdk, "second_analytics");
    EXPECT_EQ(records[0].step, "start");
    EXPECT_TRUE(records[0].config.empty());
    EXPECT_TRUE(sdk.IsStarted());
    EXPECT_EQ(logs.Count(Engine::LogLevel::Warning, "started already"), 1);
}

TEST_F(SdkFacadeTest, AttributionStartRecordsItsConfigurationWithTheTokenMasked) {
    auto& sdk = Recorded<Engine::AttributionSdk>();
    Engine::AttributionConfig config(kGoodToken, Engine::AttributionEnvironment::Production, true);
    config.logLevel = Engine::AttributionLogLevel::Info;
    config.sendInBackground = true;
    sdk.Start(config);

    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].sdk, "attribution");
    EXPECT_EQ(records[0].step, "start");
    // Compared as text, so the order of the fields counts as well as their values. The
    // constructor's last argument appears as allow_suppress_log_level.
    EXPECT_EQ(records[0].config.dump(),
              R"({"app_token":"a1b2…","environment":"production","allow_suppress_log_level":true,)"
              R"("log_level":"info","send_in_background":true})");
    EXPECT_TRUE(sdk.IsStarted());
    EXPECT_EQ(logs.Count(Engine::LogLevel::Info, "a1b2…"), 1);
    EXPECT_EQ(logs.Count(Engine::LogLevel::Warning), 0);
    EXPECT_TRUE(NeverShown(kGoodToken));
}

TEST_F(SdkFacadeTest, AttributionWithABadTokenIsSkippedWithAWarningNamingTheSetting) {
    struct Case {
        std::string token;
        const char* reason;
    };
    const Case cases[] = {{"", "missing"}, {"a1b2c3d4e5f6g", "malformed"}, {"A1B2C3D4E5F6", "malformed"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        // Each row gets its own app, sink and facade, so the counts of one below belong to that
        // row alone.
        Engine::App caseApp;
        Engine::CaptureLogSink caseLogs;
        caseApp.Logs().Attach(&caseLogs);
        Engine::AttributionSdk sdk(caseApp);
        std::vector<Engine::SdkRecord> seen;
        sdk.OnRecord.Subscribe([&](const Engine::SdkRecord& r) { seen.push_back(r); });
        sdk.Start(Engine::AttributionConfig(c.token, Engine::AttributionEnvironment::Production, true));

        EXPECT_FALSE(sdk.IsStarted());
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].step, "skipped");
        EXPECT_EQ(seen[0].config["setting"], "AttributionAppToken");
        EXPECT_EQ(seen[0].config["reason"], c.reason);
        ASSERT_EQ(caseLogs.Count(Engine::LogLevel::Warning, "AttributionAppToken"), 1);
        EXPECT_EQ(caseLogs.Count(Engine::LogLevel::Warning, "ORVEKIN_ATTRIBUTION_APP_TOKEN"), 1);
        // The empty token is left out because searching for it would match at position 0 of any
        // line.
        if (!c.token.empty()) {
            for (const auto& l : caseLogs.lines) EXPECT_EQ(l.text.find(c.token), std::string::npos) << l.text;
        }
        caseApp.Logs().Detach(&caseLogs);
    }
}

TEST_F(SdkFacadeTest, AdMediationInitialisesWithKeyUserAndVerboseLogging) {
    auto& sdk = Recorded<Engine::AdMediationSdk>();
    sdk.SetSdkKey(kGoodKey);
    sdk.SetUserId("123e4567-e89b-42d3-a456-426614174000");
    sdk.SetVerboseLogging(true);
    sdk.Initialize();

    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].sdk, "ad_mediation");
    EXPECT_EQ(records[0].step, "start");
    // The record says only that a user id was set, never which one, while the getter below still
    // returns it in full.
    EXPECT_EQ(records[0].config.dump(),
              R"({"sdk_key":"Ab-_…","has_user_id":true,"verbose_logging":true,"ad_unit_ids":[]})");
    EXPECT_EQ(sdk.UserId(), "123e4567-e89b-42d3-a456-426614174000");
    EXPECT_TRUE(sdk.IsStarted());
    EXPECT_TRUE(NeverShown(kGoodKey));
    EXPECT_TRUE(NeverShown("123e4567")) << "the device id changes per save folder and stays out of records";
}

TEST_F(SdkFacadeTest, AdMediationWithABadKeyIsSkipped) {
    auto& sdk = Recorded<Engine::AdMediationSdk>();
    // 85 good characters plus "!" keep the length at 86, so the start is skipped for the character
    // and not for the length.
    const std::string badKey = kGoodKey.substr(0, 85) + "!";
    sdk.SetSdkKey(badKey);
    sdk.Initialize();
    EXPECT_FALSE(sdk.IsStarted());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].step, "skipped");
    EXPECT_EQ(records[0].config["setting"], "AdSdkKey");
    EXPECT_EQ(logs.Count(Engine::LogLevel::Warning, "AdSdkKey"), 1);
    EXPECT_EQ(logs.Count(Engine::LogLevel::Warning, "86 characters"), 1);
    EXPECT_TRUE(NeverShown(badKey));

    sdk.SetSdkKey(kGoodKey);  // a skipped start leaves the SDK free to start later
    // The key is checked at each call, so replacing it on the same object is enough.
    sdk.Initialize();
    EXPECT_TRUE(sdk.IsStarted());
}

}  // namespace
