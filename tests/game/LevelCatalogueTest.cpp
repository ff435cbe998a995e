// The level catalogue's cycling rule, labels and validation of a broken catalogue.
#include <gtest/gtest.h>

#include <climits>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "game/settings/LevelsSettings.h"
#include "tests/game/GameHarness.h"

using namespace Engine;
using Orvekin::Settings::LevelsSettings;

namespace {

// Builds a catalogue of `count` entries with charges 1, 2, 3 and so on. A description goes to the
// third entry only and is pasted in unescaped, so it must not contain quotes. Values out of range
// go through as they are, which the broken cases rely on.
std::string Catalogue(int count, int startCycle, const char* descriptions = nullptr) {
    std::string levels;
    for (int i = 0; i < count; ++i) {
        if (i) levels += ",";
        levels += R"({"prefab": "levels/fixtures/Courtyard", "charges": )" + std::to_string(i + 1) + "," +
                  R"("description": ")" + std::string(descriptions && i == 2 ? descriptions : "") + "\"}";
    }
    return R"({"type": "Orvekin.Settings.LevelsSettings", "startCycleWithLevel": )" + std::to_string(startCycle) +
           R"(, "levels": [)" + levels + "]}";
}

struct CatalogueFixture : ::testing::Test {
    // Held by the fixture because tests go on using the loaded settings after Load has returned.
    std::unique_ptr<TestSupport::GameHarness> game;
    CaptureLogSink log;
    LevelsSettings* Load(const std::string& json) {
        game = std::make_unique<TestSupport::GameHarness>(
            TestSupport::GameHarness::Options{.replacedFiles = {{"Settings/Probe.json", json}}});
        // Attached only after the game is up, so the counted errors come from reading the
        // catalogue and not from starting the game.
        game->App().Logs().Attach(&log);
        LevelsSettings* s = Assets::Load<LevelsSettings>("Settings/Probe");
        game->App().Logs().Detach(&log);
        return s;
    }
};

// `startCycle` counts levels from 1, while `levelNumber` and `index` count from 0.
struct IndexCase {
    int count, startCycle, levelNumber, index, cycle;
};

// CatalogueFixture is already a ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CycleTest : public CatalogueFixture, public ::testing::WithParamInterface<IndexCase> {};

TEST_P(CycleTest, MapsLevelNumbersToCatalogueIndices) {
    const IndexCase& c = GetParam();
    LevelsSettings* s = Load(Catalogue(c.count, c.startCycle));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetLevelIndex(c.levelNumber), c.index);
    EXPECT_EQ(s->GetCycleNumber(c.levelNumber), c.cycle);
}

// With 10 levels and a cycle from level 4, the repeat covers indices 3 to 9, seven entries. Level
// 16 is 6 past the end: index 3 + 6 = 9, cycle 1. Level 17 is 7 past, which wraps to index 3 in
// cycle 2. A cycle starting at the last level repeats that one entry, so the cycle number grows
// with each level.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, CycleTest,
    ::testing::Values(IndexCase{10, 4, 0, 0, 0}, IndexCase{10, 4, 9, 9, 0}, IndexCase{10, 4, 10, 3, 1}, IndexCase{10, 4, 16, 9, 1},
                      IndexCase{10, 4, 17, 3, 2}, IndexCase{10, 4, 23, 9, 2}, IndexCase{10, 4, 24, 3, 3},
                      IndexCase{10, 1, 10, 0, 1}, IndexCase{10, 1, 25, 5, 2}, IndexCase{1, 1, 5, 0, 5},
                      IndexCase{10, 10, 9, 9, 0}, IndexCase{10, 10, 10, 9, 1}, IndexCase{10, 10, 11, 9, 2}));

TEST_F(CatalogueFixture, LabelsEntriesWithTheirDescriptions) {
    LevelsSettings* s = Load(Catalogue(3, 1, "Bridge"));
    // The label uses the entry's place counted from 1, and an empty description leaves out the
    // dash as well.
    EXPECT_EQ(s->Levels()[0].Name(), "Level 1");
    EXPECT_EQ(s->Levels()[2].Name(), "Level 3 - Bridge");
}

// Level templates are read when their level is first used, not with the catalogue: what the
// catalogue alone shows wrong (no such file, not a path) is still refused when it is read; a
// template that exists but cannot be expanded is the same data error, naming the catalogue's file
// and field, when its level is loaded or checked.
struct TemplateCase {
    // Raw JSON text, quotes included, so that a case can also put a number where a path belongs.
    const char* prefab;
    bool refusedWithTheCatalogue;
    const char* named;  ///< what the error names besides the catalogue's file
};

class LevelTemplateTest : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(LevelTemplateTest, BrokenTemplatesAreErrorsNamingTheCatalogue) {
    const TemplateCase& c = GetParam();
    // The first entry is sound and the second holds the case, so the test can also show that a
    // broken entry does not harm its neighbour.
    const std::string catalogue = R"({"type": "Orvekin.Settings.LevelsSettings", "levels": [
        {"prefab": "levels/fixtures/Courtyard", "charges": 3}, {"prefab": )" + std::string(c.prefab) + R"(, "charges": 3}]})";
    // This level file exists, so the catalogue accepts its path; only expanding it reveals the
    // child template that does not.
    TestSupport::GameHarness game({.replacedFiles = {{"Settings/Probe.json", catalogue},
                                                     {"levels/TestNested.json", R"({"name": "Nested", "children": [{"template": "templates/NoSuchPart"}]})"}}});
    // Still null in the handler if Load itself threw, which tells a refusal of the catalogue from
    // a failure on first use.
    LevelsSettings* s = nullptr;
    try {
        s = Assets::Load<LevelsSettings>("Settings/Probe");
        s->GetLevelPrefab(0);  // a sound entry expands whatever its neighbours hold
        EXPECT_FALSE(c.refusedWithTheCatalogue) << "the catalogue was read";
        // Asking for the second entry and checking it forces its template to be expanded, where
        // the late error has to appear.
        s->GetLevelPrefab(1).Check();
        ADD_FAILURE() << "the broken template went unnoticed";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Data);
        EXPECT_EQ(s == nullptr, c.refusedWithTheCatalogue) << e.what();
        EXPECT_NE(std::string(e.what()).find("Settings/Probe.json"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("prefab"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, LevelTemplateTest,
                         ::testing::Values(TemplateCase{R"("levels/NoSuchLevel")", true, "levels/NoSuchLevel"},
                                           TemplateCase{"42", true, "template path"},
                                           TemplateCase{R"("levels/TestNested")", false, "templates/NoSuchPart"}));

// Unlike a broken template, these faults are logged and the catalogue still loads, with the value
// moved into its valid range.
struct BrokenCase {
    int count, startCycle;
    const char* field;
    int levelNumber, expectedIndex;
};

class BrokenCatalogueTest : public CatalogueFixture, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenCatalogueTest, NamesTheFieldAndUsesTheNearestValidValue) {
    const BrokenCase& c = GetParam();
    LevelsSettings* s = Load(Catalogue(c.count, c.startCycle));
    ASSERT_NE(s, nullptr);
    // Exactly one error names the asset and exactly one names the field, so a single fault is not
    // reported twice.
    EXPECT_EQ(log.Count(LogLevel::Error, "Settings/Probe"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, c.field), 1);
    // An empty catalogue has no entry to map to, so only its error is checked.
    if (c.count > 0) {
        EXPECT_EQ(s->GetLevelIndex(c.levelNumber), c.expectedIndex);
    }
}

// With five levels, 0 becomes 1 and the repeat covers all five: level 7 is 2 past the end, giving
// index 2. A start of 9 becomes 5, the repeat is the last entry alone, and level 7 gives index 4.
// The two integer limits must end at the same values.
INSTANTIATE_TEST_SUITE_P(Invariant, BrokenCatalogueTest,
                         ::testing::Values(BrokenCase{0, 1, "'levels'", 0, 0}, BrokenCase{5, 0, "'startCycleWithLevel'", 7, 2},
                                           BrokenCase{5, 9, "'startCycleWithLevel'", 7, 4},
                                           BrokenCase{5, INT_MIN, "'startCycleWithLevel'", 7, 2},  // no overflow on the way
                                           BrokenCase{5, INT_MAX, "'startCycleWithLevel'", 7, 4}));

}  // namespace
