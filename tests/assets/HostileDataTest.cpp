// Hostile data: one small generated reproducer per class of damage found by mutating real files.
// Each must be a data error naming the file (and the field or object) that builds nothing and
// quotes only a short excerpt of what it read.
#include <gtest/gtest.h>

#include <functional>

#include "engine/assets/Assets.h"
#include "engine/assets/JsonReader.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/assets/SceneFiles.h"
#include "engine/assets/Template.h"
#include "tests/assets/ProbeTypes.h"
#include "tests/support/TempResources.h"

using namespace Engine;

namespace {

// Generated damaged JSON is written to a temporary resource folder and loaded as scene 0, and the
// Error that comes back is checked for its kind, its wording and its length. The table rows share
// one fixture: SetUp writes the minimal valid files, the row adds its own, and the load must throw
// while the App's object count stays as it was. The string builders make the deep or bulky input
// at run time, so the table stays readable. The plain tests after the table send similar input
// straight to SetField, ReadDataFile and the excerpt functions.
std::string Nested(int depth, const std::string& inner = "0") { return std::string(depth, '[') + inner + std::string(depth, ']'); }

/// An object `levels` deep, each the only child of the one above.
std::string ObjectChain(int levels) {
    // The openings are written first and the matching closings after them, so ObjectChain(2) gives
    // {"name": "L", "children": [{"name": "L", "children": []}]}. The innermost object has an
    // empty child list.
    std::string s;
    for (int i = 0; i < levels; ++i) s += R"({"name": "L", "children": [)";
    for (int i = 0; i < levels; ++i) s += "]}";
    return s;
}

// The argument is pasted in as raw JSON after the "type" entry and its comma. It must hold at
// least one complete "key": value pair without a trailing comma, or the scene fails as a syntax
// error instead of for the damage under test.
std::string ProbeScene(const std::string& fields) {
    return R"({"objects": [{"name": "A", "components": [{"type": "Tests.Probe", )" + fields + "}]}]}";
}

// The name becomes the last part of the test's name, so it must be unique in the table and made of
// letters, digits and underscores.
struct HostileRow {
    const char* name;
    // Maps a resource path to the file's text. A function is stored instead of the map because
    // gtest builds the whole table up front, and some rows produce megabytes.
    std::function<std::map<std::string, std::string>()> files;  // generated when the row runs
    std::vector<std::string> fragments;                         // all must appear in the message
};

// Members are destroyed in reverse order, so app goes before res, the owner of the folder it reads
// from.
struct HostileDataTest : ::testing::TestWithParam<HostileRow> {
    TestSupport::TempResources res;
    App app;

    void SetUp() override {
        // The type names must be known before a scene that mentions "Tests.Probe" is read;
        // otherwise the rows would fail on the type and not on their damage.
        ProbeTypes::Register();
        app.GetService<ResourceFolder>().SetRoot(res.Root());
        // Main is the sole entry in the list, which makes it the scene that LoadSceneNow(0) loads.
        // The rows supply scenes/Main.json themselves.
        res.Write("scenes/build.json", R"({"scenes": ["Main"]})");
        res.Write("Settings/Probe.json", R"({"type": "Tests.ProbeSettings", "speed": 1})");
    }
};

TEST_P(HostileDataTest, IsADataErrorNamingThePlaceThatBuildsNothing) {
    const HostileRow& row = GetParam();
    res.WriteAll(row.files());
    // Counted after the App is set up, so objects it may already hold do not disturb the
    // comparison at the end.
    const size_t before = app.ObjectCount();
    try {
        // Creating the source and loading the scene are both inside the try, so an Error from
        // either step is checked the same way.
        app.SetSceneSource(std::make_unique<SceneFiles>(app));
        app.LoadSceneNow(0);
        // FAIL returns from the test at once, so the object count below is compared just for loads
        // that threw.
        FAIL() << "expected a data error";
    } catch (const Error& e) {
        const std::string message = e.what();
        EXPECT_EQ(e.Kind(), ErrorKind::Data);
        for (const std::string& f : row.fragments) EXPECT_NE(message.find(f), std::string::npos) << message << "\n  lacks: " << f;
        // Some rows feed in strings of 100000 characters or more, so a message that repeated the
        // value would break this bound. The failure text is cut as well, to keep the test log
        // readable.
        EXPECT_LT(message.size(), 600u) << "a message quotes the data in full: " << message.substr(0, 600);
    }
    EXPECT_EQ(app.ObjectCount(), before);
}

// The number rows sit just past a limit. 1e309 is above the largest double (about 1.8e308), while
// 1e39 fits a double but not a float (about 3.4e38). 4294967297 is 2^32 + 1 and would become 1 if
// narrowed to 32 bits, a valid layer, so the range has to be checked before the conversion. 3e38
// fits a float and must be stopped by the position range instead.
INSTANTIATE_TEST_SUITE_P(
    Classes, HostileDataTest,
    ::testing::Values(
        HostileRow{"JsonNested100000Deep", [] { return std::map<std::string, std::string>{{"scenes/Main.json", "{\"objects\": " + Nested(100000) + "}"}}; },
                   {"scenes/Main.json:1: field 'objects[0][0]", "nests arrays and objects deeper than 512 levels"}},
        HostileRow{"JsonNestedDeepInATemplate",
                   [] {
                       return std::map<std::string, std::string>{
                           {"scenes/Main.json", R"({"objects": [{"template": "templates/Deep"}]})"},
                           {"templates/Deep.json", "{\"name\": \"D\",\n \"components\": [{\"type\": \"Tests.Probe\", \"numbers\": " + Nested(600) + "}]}"}};
                   },
                   {"templates/Deep.json:2: field 'components[0].numbers[0]", "deeper than 512 levels"}},
        HostileRow{"ObjectTree200Deep", [] { return std::map<std::string, std::string>{{"scenes/Main.json", "{\"objects\": [" + ObjectChain(200) + "]}"}}; },
                   {"scenes/Main.json: object 'L'", "objects nest deeper than 128 levels"}},
        HostileRow{"NestedTemplateChain200Deep",
                   [] {
                       // T0 is the first level, so T127 is the 128th and its child would be the
                       // 129th. That is why the message is expected to name T127.json, the file
                       // that asks for one level too many.
                       std::map<std::string, std::string> files{{"scenes/Main.json", R"({"objects": [{"template": "templates/T0"}]})"}};
                       // File number i holds one child made from template i + 1: T0.json refers to
                       // templates/T1, and T199.json to templates/T200.
                       for (int i = 0; i < 200; ++i)
                           files["templates/T" + std::to_string(i) + ".json"] =
                               R"({"name": "T", "children": [{"template": "templates/T)" + std::to_string(i + 1) + R"("}]})";
                       // The last link exists and has no children, so the chain is finite and
                       // unbroken, and depth is the one thing wrong with it.
                       files["templates/T200.json"] = R"({"name": "End"})";
                       return files;
                   },
                   {"templates/T127.json", "objects nest deeper than 128 levels"}},
        HostileRow{"TemplatesThatMultiplyObjects",
                   [] {
                       // Grid holds 400 Rows of 400 objects each: 160000 leaves, plus 400 Rows and
                       // the Grid, is 160401 objects. No single list has more than 400 entries and
                       // the tree is three levels deep, so just the running total can catch it.
                       std::string row = R"({"name": "Row", "children": [)", grid = R"({"name": "Grid", "children": [)";
                       for (int i = 0; i < 400; ++i) row += std::string(i ? "," : "") + R"({"name": "C"})";
                       for (int i = 0; i < 400; ++i) grid += std::string(i ? "," : "") + R"({"template": "templates/Row"})";
                       return std::map<std::string, std::string>{{"scenes/Main.json", R"({"objects": [{"template": "templates/Grid"}]})"},
                                                                 {"templates/Row.json", row + "]}"},
                                                                 {"templates/Grid.json", grid + "]}"}};
                   },
                   {"templates/Row.json", "expand to more than 100000 objects"}},
        HostileRow{"ArrayOfAMillionEntries",
                   [] {
                       std::string objects = "{\"objects\": [";
                       for (int i = 0; i < 1000000; ++i) objects += i ? ",{}" : "{}";
                       return std::map<std::string, std::string>{{"scenes/Main.json", objects + "]}"}};
                   },
                   {"scenes/Main.json:1: field 'objects': holds more than 100000 entries"}},
        HostileRow{"NumberBeyondADouble",
                   [] { return std::map<std::string, std::string>{{"scenes/Main.json", "{\"objects\": [{\"name\": \"A\",\n\n \"transform\": {\"position\": [1e309, 0, 0]}}]}"}}; },
                   {"scenes/Main.json:3: field 'objects[0].transform.position[0]': the number 1e309 is out of range"}},
        HostileRow{"NumberBeyondAFloat", [] { return std::map<std::string, std::string>{{"scenes/Main.json", ProbeScene(R"("speed": 1e39)")}}; },
                   {"object 'A', component 'Tests.Probe', field 'speed'", "a float holds", "1e+39"}},
        HostileRow{"WholeNumberBeyondItsField", [] { return std::map<std::string, std::string>{{"scenes/Main.json", ProbeScene(R"("count": 4294967297)")}}; },
                   {"field 'count'", "from -2147483648 to 2147483647, got 4294967297"}},
        HostileRow{"WholeNumberWrittenAsAHugeFloat", [] { return std::map<std::string, std::string>{{"scenes/Main.json", ProbeScene(R"("count": 1e30)")}}; },
                   {"field 'count'", "from -2147483648 to 2147483647"}},
        HostileRow{"VectorOfHugeWholeNumbers", [] { return std::map<std::string, std::string>{{"scenes/Main.json", ProbeScene(R"("v2i": [1, 18446744073709551615])")}}; },
                   {"field 'v2i'", "got 18446744073709551615"}},
        HostileRow{"ScaleOfTwoToThe31", [] { return std::map<std::string, std::string>{{"scenes/Main.json", R"({"objects": [{"name": "A", "transform": {"scale": 2147483648}}]})"}}; },
                   {"object 'A', field 'transform.scale'", "-10000 to 10000"}},
        HostileRow{"PositionOf3e38", [] { return std::map<std::string, std::string>{{"scenes/Main.json", R"({"objects": [{"name": "A", "transform": {"position": [0, 3e38, 0]}}]})"}}; },
                   {"object 'A', field 'transform.position'", "-100000 to 100000"}},
        HostileRow{"LayerNumberThatWrapsIntoRange", [] { return std::map<std::string, std::string>{{"scenes/Main.json", R"({"objects": [{"name": "A", "layer": 4294967297}]})"}}; },
                   {"field 'layer'", "0 to 31"}},
        HostileRow{"NameThatIsNotText", [] { return std::map<std::string, std::string>{{"scenes/Main.json", R"({"objects": [{"name": [1, 2]}]})"}}; },
                   {"scenes/Main.json", "\"name\" must be text"}},
        HostileRow{"OverridesOfTheWrongShape",
                   [] {
                       // This is well-formed JSON with a number where the components list needs
                       // something else. The scene must be named, since it holds the overrides;
                       // the template itself is fine.
                       return std::map<std::string, std::string>{{"scenes/Main.json", R"({"objects": [{"template": "templates/T", "overrides": {"": {"components": [1]}}}]})"},
                                                                 {"templates/T.json", R"({"name": "T"})"}};
                   },
                   {"scenes/Main.json", "\"overrides\" do not fit"}},
        HostileRow{"ValueDumpedInFull", [] { return std::map<std::string, std::string>{{"scenes/Main.json", ProbeScene(R"("speed": )" + Nested(400, "\"" + std::string(100000, 'x') + "\""))}}; },
                   {"field 'speed'", "expects a number, got [[[["}},
        HostileRow{"HugeUnknownKey", [] { return std::map<std::string, std::string>{{"scenes/Main.json", ProbeScene("\"" + std::string(1 << 20, 'k') + "\": 1")}}; },
                   {"component 'Tests.Probe', field 'kkkk", "…'", "unknown field"}},
        HostileRow{"SyntaxErrorQuotesLittle", [] { return std::map<std::string, std::string>{{"scenes/Main.json", "{\"objects\": [\"" + std::string(1 << 20, 'q')}}; },
                   {"scenes/Main.json:1", "not valid JSON"}}),
    [](const auto& info) { return std::string(info.param.name); });

// --set values go through the same reader as files.
TEST(HostileSetValue, DeepOrOutOfRangeValuesNameTheAssetAndField) {
    ProbeTypes::Register();
    TestSupport::TempResources res;
    App app;
    app.GetService<ResourceFolder>().SetRoot(res.Root());
    res.Write("Settings/Probe.json", R"({"type": "Tests.ProbeSettings", "speed": 1})");
    AssetCache& assets = app.GetService<AssetCache>();
    // One value too deep, one beyond a double, and one that is a valid double but does not fit the
    // float field.
    for (const std::string& value : {Nested(100000), std::string("1e309"), std::string("1e39")}) {
        try {
            assets.SetField("Settings/Probe", "speed", value);
            // ADD_FAILURE does not leave the test, so the remaining values are still tried. The
            // first value is 200001 characters long, hence the cut.
            ADD_FAILURE() << "accepted " << value.substr(0, 20);
        } catch (const Error& e) {
            EXPECT_EQ(e.Kind(), ErrorKind::Data);
            // The asset is addressed without its extension, but the message must name the file
            // with it.
            EXPECT_NE(std::string(e.what()).find("Settings/Probe.json: field 'speed'"), std::string::npos) << e.what();
            EXPECT_LT(std::string(e.what()).size(), 300u);
        }
    }
    // After three refusals the field must still hold the 1 from the file.
    EXPECT_FLOAT_EQ(Assets::Load<ProbeTypes::ProbeSettings>("Settings/Probe")->speed, 1);
    assets.SetField("Settings/Probe", "speed", "2.5");  // and a plain value still lands
    EXPECT_FLOAT_EQ(Assets::Load<ProbeTypes::ProbeSettings>("Settings/Probe")->speed, 2.5f);
}

// /dev/zero never reports an end, so the reader has to stop by counting what it has read; waiting
// for the end of the file would hang.
TEST(HostileFiles, AnEndlessFileIsReadOnlyToTheLimit) {
    try {
        // The first argument is the file that is opened and the second is the name used in the
        // message.
        ReadDataFile("/dev/zero", "levels/Endless.json");
        FAIL() << "expected a data error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Data);
        EXPECT_NE(std::string(e.what()).find("'levels/Endless.json' is longer than 32 MB"), std::string::npos) << e.what();
    }
}

TEST(JsonExcerpts, AreShortAndCutAtCharacterBoundaries) {
    EXPECT_EQ(TextExcerpt("short"), "short");
    // Three bytes end in the middle of the second letter, so the cut moves back to byte 2. The
    // ellipsis is added on top of the limit.
    EXPECT_EQ(TextExcerpt("ЖЖЖЖ", 3), "Ж…");  // two bytes a letter: never half of one
    nlohmann::json big = nlohmann::json::array();
    for (int i = 0; i < 2000; ++i) big.push_back(i);
    // The inner braces make an object with one key, so the value is long in two ways: 2001
    // entries, and a string of 5000 characters in the last.
    big.push_back({{"k", std::string(5000, 'k')}});
    EXPECT_LE(JsonExcerpt(big).size(), 96u);
    // The spaces after the colon and the comma are part of the expected text; a plain dump() would
    // give {"a":[1,"x"]}.
    EXPECT_EQ(JsonExcerpt(nlohmann::json::parse(R"({"a": [1, "x"]})")), R"({"a": [1, "x"]})");
}

}  // namespace
