// Quality levels: the project file, broken files named with their field, and the level switch.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/App.h"
#include "engine/core/Error.h"
#include "engine/render/Quality.h"

using namespace Engine;

namespace {

// Quality levels are checked from the JSON file up to the service that switches between them. The
// project file must list its levels from lowest to highest, an order the service relies on when it
// starts at the last index. Broken files are written to a temporary path one by one, and loading
// them must raise a data error with the file and the field in its message. The comparisons are
// between the first and the last level and leave the actual values free to change.
TEST(QualityLevels, ProjectFileListsLevelsLowestFirst) {
    auto levels = LoadQualityLevels(std::string(ORVEKIN_SOURCE_DIR) + "/resources/Settings/Quality.json");
    ASSERT_GE(levels.size(), 2u);
    const QualityLevel& low = levels.front();
    const QualityLevel& high = levels.back();
    EXPECT_LT(low.particleScale, high.particleScale);
    EXPECT_LT(low.particleBudget, high.particleBudget);
    EXPECT_LT(low.resolutionScale, high.resolutionScale);
    EXPECT_FALSE(low.outlineSmoothing);
    EXPECT_TRUE(high.outlineSmoothing);
}

// One malformed file. The name serves both as the test's suffix and as part of the temporary
// file's name, so it has to be unique.
struct BrokenFile {
    const char* name;
    const char* text;
    const char* field;  // the message must name it
};

class BrokenQualityFile : public ::testing::TestWithParam<BrokenFile> {};

TEST_P(BrokenQualityFile, IsADataErrorNamingFileAndField) {
    // The case name in the path keeps cases that run at the same time from overwriting each
    // other's file.
    auto path = std::filesystem::temp_directory_path() / (std::string("quality_") + GetParam().name + ".json");
    // The stream is a temporary, so the text is flushed and the file closed before loading begins.
    std::ofstream(path) << GetParam().text;
    try {
        LoadQualityLevels(path.string());
        FAIL() << "expected an error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Data);
        std::string msg = e.what();
        EXPECT_NE(msg.find(path.string()), std::string::npos) << msg;
        // Fields inside a level are named with their index from zero, so a mistake in the second
        // level B must be reported as levels[1].particleBudget.
        EXPECT_NE(msg.find(GetParam().field), std::string::npos) << msg;
    }
    std::filesystem::remove(path);
}

// The numeric cases fail in different ways: 1.5 is no whole number, 3000000000 is whole but above
// the largest 32-bit int, 2147483647, and 1e999 is beyond the largest double, about 1.8e308. A
// field nobody knows is an error as well, so a misspelt setting does not pass unnoticed.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenQualityFile,
    ::testing::Values(BrokenFile{"NotJson", "{levels: ", "JSON"},
                      BrokenFile{"NoLevels", R"({"tiers": []})", "levels"},
                      BrokenFile{"EmptyLevels", R"({"levels": []})", "levels"},
                      BrokenFile{"ScaleTooBig", R"({"levels": [{"name": "A", "particleScale": 2}]})", "levels[0].particleScale"},
                      BrokenFile{"BudgetNotWhole", R"({"levels": [{"name": "A"}, {"name": "B", "particleBudget": 1.5}]})",
                                 "levels[1].particleBudget"},
                      BrokenFile{"BudgetBeyondAnInt", R"({"levels": [{"name": "A", "particleBudget": 3000000000}]})",
                                 "levels[0].particleBudget"},
                      BrokenFile{"NumberBeyondADouble", R"({"levels": [{"name": "A", "particleScale": 1e999}]})", "levels[0].particleScale"},
                      BrokenFile{"SmoothingNotBool", R"({"levels": [{"name": "A", "outlineSmoothing": "yes"}]})",
                                 "levels[0].outlineSmoothing"},
                      BrokenFile{"ResolutionTooSmall", R"({"levels": [{"name": "A", "resolutionScale": 0.1}]})",
                                 "levels[0].resolutionScale"},
                      BrokenFile{"UnknownField", R"({"levels": [{"name": "A", "shadows": true}]})", "levels[0].shadows"},
                      BrokenFile{"MissingName", R"({"levels": [{"particleScale": 0.5}]})", "levels[0].name"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that can not be opened must be reported with its path, as there is no field to name.
TEST(QualityLevels, MissingFileNamesThePath) {
    try {
        LoadQualityLevels("/nonexistent/Quality.json");
        FAIL();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/Quality.json"), std::string::npos);
    }
}

TEST(QualitySettingsService, StartsAtTheHighestAndRejectsBadIndices) {
    App app;
    auto& q = app.GetService<QualitySettings>();
    q.Load(std::string(ORVEKIN_SOURCE_DIR) + "/resources/Settings/Quality.json");
    // Loading selects the last level, which is the highest because the file lists the lowest
    // first.
    EXPECT_EQ(q.QualityLevel(), static_cast<int>(q.Levels().size()) - 1);
    q.SetQualityLevel(0);
    EXPECT_EQ(q.QualityLevel(), 0);
    EXPECT_EQ(q.Current().name, q.Levels()[0].name);
    // The two indices just outside the valid range, one before the first level and one past the
    // last.
    for (int bad : {-1, static_cast<int>(q.Levels().size())}) {
        try {
            q.SetQualityLevel(bad);
            FAIL() << bad;
        } catch (const Error& e) {
            EXPECT_EQ(e.Kind(), ErrorKind::OutOfRange);
        }
    }
    // Level 0 was chosen before the bad calls, so a switch that stored the index before checking
    // it would show here.
    EXPECT_EQ(q.QualityLevel(), 0) << "a rejected switch changes nothing";
}

}  // namespace
