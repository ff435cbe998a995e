// Data loading: every field kind, inherited fields, settings assets by path, nested templates with
// overrides, instantiation placements, per-instance references, and one error row per kind.
#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/assets/SceneFiles.h"
#include "engine/assets/Template.h"
#include "tests/assets/ProbeTypes.h"
#include "tests/support/TempResources.h"

using namespace Engine;
using ProbeTypes::DerivedProbe;
using ProbeTypes::Probe;
using ProbeTypes::ProbeSettings;

namespace {

// The two entries differ in label and count, so a test that reads entries[1] also proves that the
// list keeps its order.
const char* kSettings = R"({"type": "Tests.ProbeSettings", "speed": 2.5,
  "entries": [{"label": "a", "count": 1}, {"label": "b", "count": 2}]})";

// The z of 5 shows whether a placement kept or replaced the template's own position. "Hat" is a
// path to a child and "." is the object itself, so both references must resolve afresh inside each
// copy.
const char* kHuman = R"({"name": "Human", "layer": 8, "transform": {"position": [0, 0, 5]},
  "components": [{"type": "Tests.Probe", "speed": 1, "target": "Hat", "other": "."}],
  "children": [{"name": "Hat", "transform": {"position": [0, 2, 0]}}]})";

// First replaces the position and Second changes nothing but overrides, so each can be checked
// against the other. Override keys are paths from the instance's root: the empty key is the root
// itself and "Hat" is its child.
const char* kCrowd = R"({"name": "Crowd", "children": [
  {"template": "templates/Human", "name": "First", "transform": {"position": [1, 0, 0]}},
  {"template": "templates/Human", "name": "Second", "overrides": {
     "": {"components": {"Tests.Probe": {"speed": 9}}},
     "Hat": {"active": false}}}]})";

// Every test gets its own folder and App. Members are destroyed in reverse order, so app goes
// before the resources it was reading from.
struct AssetLoadingTest : ::testing::Test {
    TestSupport::TempResources res;
    App app;

    // Component types are registered and the files written before a test loads anything, since
    // loading looks types up by the names in the data. A layer's number is its index in the list,
    // empty names included, so "Humans" is 8, the layer used by the Human template.
    void SetUp() override {
        ProbeTypes::Register();
        res.WriteAll({{"Settings/Probe.json", kSettings},
                      {"Settings/Layers.json", R"({"layers": ["Default", "", "Ignore Raycast", "", "", "UI", "", "", "Humans"], "raysSkip": ["Ignore Raycast"]})"},
                      {"templates/Human.json", kHuman},
                      {"templates/Crowd.json", kCrowd}});
        app.GetService<ResourceFolder>().SetRoot(res.Root());
    }
    // The build list holds one scene, so index 0 is always the text given here. The scene loads
    // inside the call, so a data error reaches the caller as an exception; the error table below
    // relies on that.
    void LoadScene(const std::string& sceneJson) {
        res.Write("scenes/build.json", R"({"scenes": ["Main"]})");
        res.Write("scenes/Main.json", sceneJson);
        app.SetSceneSource(std::make_unique<SceneFiles>(app));
        app.LoadSceneNow(0);
    }
};

TEST_F(AssetLoadingTest, ReadsEveryFieldKind) {
    LoadScene(R"({"objects": [{"name": "P", "id": "p", "components": [{"type": "Tests.DerivedProbe",
        "speed": 1.5, "count": 3, "flag": true, "text": "Привет 42", "v2": [1, 2], "v3": [1, 2, 3], "v2i": [4, 5],
        "rotation": [0, 90, 0], "colour": "#ff000080", "mood": "Angry", "numbers": [1, 2, 3],
        "target": "#p", "other": "P", "spawn": "templates/Human", "settings": "Settings/Probe",
        "entry": {"label": "x", "count": 7}, "extra": 4}]}]})");
    // The component is registered as DerivedProbe, so finding the base fields filled in as well as
    // "extra" shows that inherited fields are read from the same record.
    auto* p = app.ActiveScene().Find("P")->GetComponent<DerivedProbe>();
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->speed, 1.5f);
    EXPECT_EQ(p->count, 3);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->text, "Привет 42");
    EXPECT_EQ(p->v2, (Vec2{1, 2}));
    EXPECT_EQ(p->v3, (Vec3{1, 2, 3}));
    EXPECT_EQ(p->v2i, (Vec2i{4, 5}));
    // A yaw of 90° turns forward, +z, into +x. The tolerance absorbs the rounding of the
    // trigonometry.
    EXPECT_NEAR((p->rotation * Vec3::Forward()).x, 1, 1e-5);
    // The last two hex digits are alpha: 80 is 128, and 128/255 is about 0.502.
    EXPECT_NEAR(p->colour.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(p->mood, ProbeTypes::Mood::Angry);
    EXPECT_EQ(p->numbers, (std::vector<int>{1, 2, 3}));
    // "#p" finds the object by its id, while "P" in the next check finds it by name. The field's
    // type decides whether the result is the object or the component on it.
    EXPECT_EQ(p->target.Get(), &p->GetObject());
    EXPECT_EQ(p->other.Get(), p);
    EXPECT_TRUE(p->spawn);
    EXPECT_EQ(p->settings, Assets::Load<ProbeSettings>("Settings/Probe"));  // the same instance
    EXPECT_EQ(p->settings->entries[1].label, "b");
    EXPECT_EQ(p->entry.count, 7);
    EXPECT_FLOAT_EQ(p->extra, 4);
    // The creation hook must have run exactly once by the time the scene is loaded.
    EXPECT_EQ(p->created, 1);
}

TEST_F(AssetLoadingTest, SettingsAssetsAreCachedAndMissingOnesRetried) {
    // A try block is used instead of EXPECT_THROW because the kind and the text of the error are
    // checked too.
    try {
        Assets::Load<ProbeSettings>("Settings/Later");
        // ADD_FAILURE records the failure without leaving the test, so the retry below still runs.
        ADD_FAILURE() << "a missing settings asset must be an error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Data);
        const std::string message = e.what();
        // The caller gives the path without an extension; the message must name the real file,
        // with ".json" added.
        EXPECT_NE(message.find("\"Settings/Later.json\" is missing"), std::string::npos) << message;
        EXPECT_NE(message.find("Tests.ProbeSettings"), std::string::npos) << message;
    }
    // The file appears only after the failed load. If the failure had been cached, the next Load
    // would not see it.
    res.Write("Settings/Later.json", R"({"type": "Tests.ProbeSettings", "speed": 7})");
    ProbeSettings* later = Assets::Load<ProbeSettings>("Settings/Later");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later, Assets::Load<ProbeSettings>("Settings/Later"));
    // SetField takes the new value as text and changes the cached asset in place, so the pointer
    // obtained earlier sees 3 instead of 7. The edit is also reported to the asset once, which its
    // counter shows.
    app.GetService<AssetCache>().SetField("Settings/Later", "speed", "3");
    EXPECT_FLOAT_EQ(later->speed, 3);
    EXPECT_EQ(later->edits, 1);
}

// This type needs no fields: it only has to be a registered type different from the one named in
// the settings file.
struct OtherSettings : Asset {};

TEST_F(AssetLoadingTest, SettingsAssetOfAnotherTypeNamesBothTypes) {
    // Registration gives the C++ type the name that the error message quotes as the expected one.
    RegisterAsset<OtherSettings>("Tests.OtherSettings");
    try {
        Assets::Load<OtherSettings>("Settings/Probe");
        ADD_FAILURE() << "a settings asset of another type must be an error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Data);
        // The whole message is fixed, because it tells a designer which file is wrong, both types,
        // and what to change.
        EXPECT_STREQ(e.what(), "Settings asset \"Settings/Probe.json\" is of type Tests.ProbeSettings but type "
                               "Tests.OtherSettings is expected there: set its \"type\" to \"Tests.OtherSettings\" "
                               "and give it that type's fields");
    }
    EXPECT_NE(Assets::Load<ProbeSettings>("Settings/Probe"), nullptr) << "the file itself stays loaded for its own type";
}

TEST_F(AssetLoadingTest, NestedTemplatesApplyOverridesAndKeepReferencesPerInstance) {
    // The library returns the template itself, which nothing has placed yet; Instantiate builds
    // the objects from it.
    auto crowd = app.GetService<TemplateLibrary>().Get("templates/Crowd");
    Object& root = Instantiate(*crowd);
    Object* first = root.FindChild("First");
    Object* second = root.FindChild("Second");
    // A fatal check is needed here, since the lines below dereference both pointers.
    ASSERT_TRUE(first && second);
    auto* p1 = first->GetComponent<Probe>();
    auto* p2 = second->GetComponent<Probe>();
    // The two copies come from one template, so First keeping speed 1 shows that the override for
    // Second did not leak into the shared data.
    EXPECT_FLOAT_EQ(p1->speed, 1);
    EXPECT_FLOAT_EQ(p2->speed, 9);
    // Each copy's "Hat" must be its own child. A reference resolved once for the template would
    // make both copies point at the same hat.
    EXPECT_EQ(p1->target.Get(), first->FindChild("Hat"));
    EXPECT_EQ(p2->target.Get(), second->FindChild("Hat"));
    EXPECT_EQ(p2->other.Get(), p2);
    EXPECT_FALSE(second->FindChild("Hat")->IsActiveSelf());
    EXPECT_EQ(first->Layer(), 8);
    EXPECT_EQ(first->GetTransform().LocalPosition(), (Vec3{1, 0, 0}));  // the instance's position replaces the template's
    // Second gives no transform, so it keeps the template's position of z 5.
    EXPECT_EQ(second->GetTransform().LocalPosition(), (Vec3{0, 0, 5}));
}

TEST_F(AssetLoadingTest, AnOverrideReachesTheIdsOfTheFilesThatPlaceTheTemplate) {
    // A switch template whose own id "lamp" points at its own child; the placing files have a
    // "door" and a "lamp" of their own.
    res.Write("templates/Switch.json", R"({"name": "Switch", "components": [{"type": "Tests.Probe", "target": "#lamp"}],
        "children": [{"name": "Lamp", "id": "lamp"}]})");
    // Neither override can be resolved inside the Switch template. "#door" is an id in this file,
    // and "#gate" exists only in the scene that places the yard, so the search has to move
    // outwards from file to file.
    res.Write("templates/Yard.json", R"({"name": "Yard", "children": [
        {"name": "Door", "id": "door"},
        {"template": "templates/Switch", "name": "Near", "overrides": {"": {"components": {"Tests.Probe": {"other": "#gate"}}}}},
        {"template": "templates/Switch", "name": "Far", "overrides": {"": {"components": {"Tests.Probe": {"target": "#door"}}}}}]})");
    // The scene's own "lamp" is a decoy: a search that began at the outermost file would bind the
    // Near switch to it instead of to the switch's own child.
    LoadScene(R"({"objects": [{"name": "Lamp", "id": "lamp"},
        {"name": "Gate", "id": "gate", "components": [{"type": "Tests.Probe"}]},
        {"template": "templates/Yard", "name": "Yard"}]})");
    Scene& scene = app.ActiveScene();
    Object* yard = scene.Find("Yard");
    ASSERT_NE(yard, nullptr);
    Probe* near = yard->FindChild("Near")->GetComponent<Probe>();
    Probe* far = yard->FindChild("Far")->GetComponent<Probe>();
    EXPECT_EQ(far->target.Get(), yard->FindChild("Door")) << "the yard's id, one file out";
    EXPECT_EQ(near->other.Get(), scene.Find("Gate")->GetComponent<Probe>()) << "the scene's id, two files out";
    EXPECT_EQ(near->target.Get(), yard->FindChild("Near/Lamp")) << "a template's own id comes first";
}

TEST_F(AssetLoadingTest, InstantiationPlacements) {
    auto human = app.GetService<TemplateLibrary>().Get("templates/Human");
    Object& parent = app.CreateObject("Parent");
    parent.GetTransform().SetPosition({10, 0, 0});
    // With no placement given, the copy stands at the template's own position.
    Object& atRoot = Instantiate(*human);
    EXPECT_EQ(atRoot.GetTransform().Position(), (Vec3{0, 0, 5}));
    // With only a parent given, the template's position counts as local: 10 from the parent plus 5
    // of its own gives (10, 0, 5).
    Object& underParent = Instantiate(*human, &parent);
    EXPECT_EQ(underParent.GetTransform().Position(), (Vec3{10, 0, 5}));
    // A position passed in is in world space even when there is a parent. The parent stands at x
    // 10, so a local reading would put the copy at x 13 instead of 3.
    Object& placed = Instantiate(*human, Vec3{3, 0, 3}, Quat::Euler(0, 90, 0), &parent);
    Vec3 p = placed.GetTransform().Position();
    EXPECT_NEAR(p.x, 3, 1e-5);
    EXPECT_NEAR(p.z, 3, 1e-5);
    EXPECT_EQ(placed.Parent(), &parent);
    EXPECT_EQ(placed.GetComponent<Probe>()->created, 1);  // hooks ran inside the call
}

TEST_F(AssetLoadingTest, AnInspectedCheckReadsTheBuiltCopyWithNoHookAndLeavesNothing) {
    TemplateRef<Probe> human{app.GetService<TemplateLibrary>().Get("templates/Human")};
    const size_t objects = app.ObjectCount();
    float speed = 0;
    Vec3 hat;
    // Starting at -1 separates a check that was not called, which leaves -1, from one that saw a
    // copy whose hooks had not run, which gives 0.
    int created = -1;
    human.Inspect([&](Probe& p) {
        speed = p.speed;
        hat = p.target->GetTransform().Position();  // references resolved, poses placed
        created = p.created;
    });
    EXPECT_FLOAT_EQ(speed, 1);
    // The root's z of 5 plus the hat's own height of 2 shows that world positions are already
    // correct while the check runs.
    EXPECT_EQ(hat, (Vec3{0, 2, 5}));
    EXPECT_EQ(created, 0);
    // The temporary copy must be gone as soon as Inspect returns, so the count is the same as
    // before the call.
    EXPECT_EQ(app.ObjectCount(), objects);
    // A check that throws leaves nothing behind either.
    EXPECT_THROW(human.Inspect([](Probe&) { throw Error(ErrorKind::Data, "bad"); }), Error);
    EXPECT_EQ(app.ObjectCount(), objects);
}

TEST_F(AssetLoadingTest, ComponentsOfOneTypeAreToldApartByName) {
    // The second component is of a derived type, so both match a search for Probe and only the
    // name or the narrower type can tell them apart.
    res.Write("templates/Body.json", R"({"name": "Body", "components": [
        {"type": "Tests.Probe", "name": "Dark", "speed": 1}, {"type": "Tests.DerivedProbe", "name": "Highlight", "speed": 2}]})");
    // An override key of the form type:name picks one component. The objects after it refer to the
    // same body in different ways: by name, by type and name, by type, by object record and by
    // plain path.
    LoadScene(R"({"objects": [
        {"template": "templates/Body", "name": "Body", "overrides": {"": {"components": {"Tests.DerivedProbe:Highlight": {"speed": 5}}}}},
        {"name": "ByName", "components": [{"type": "Tests.Probe", "other": {"object": "Body", "name": "Highlight"}}]},
        {"name": "ByTypeAndName", "components": [{"type": "Tests.Probe", "other": {"object": "Body", "component": "Tests.DerivedProbe", "name": "Highlight"}}]},
        {"name": "ByType", "components": [{"type": "Tests.Probe", "other": {"object": "Body", "component": "Tests.DerivedProbe"}}]},
        {"name": "First", "components": [{"type": "Tests.Probe", "other": {"object": "Body"}, "target": {"object": "Body"}}]},
        {"name": "Path", "components": [{"type": "Tests.Probe", "other": "Body"}]}]})");
    Scene& scene = app.ActiveScene();
    Object* body = scene.Find("Body");
    Probe* dark = body->GetComponent<Probe>("Dark");
    Probe* highlight = body->GetComponent<Probe>("Highlight");
    ASSERT_TRUE(dark && highlight);
    EXPECT_EQ(dark->Name(), "Dark");
    // A search by the base type and a name must return the derived component as it is.
    EXPECT_NE(dynamic_cast<DerivedProbe*>(highlight), nullptr);
    // An unknown name gives null instead of falling back to the first component of the type.
    EXPECT_EQ(body->GetComponent<Probe>("Nope"), nullptr);
    // A search begun from a component covers the object it sits on, so Dark finds its sibling.
    EXPECT_EQ(dark->GetComponent<Probe>("Highlight"), highlight);
    EXPECT_FLOAT_EQ(dark->speed, 1) << "the override names the second component";
    EXPECT_FLOAT_EQ(highlight->speed, 5);
    // Each referring object has one Probe, so this helper turns an object's name into the
    // component its "other" field was bound to.
    auto otherOf = [&](const char* path) { return scene.Find(path)->GetComponent<Probe>()->other.Get(); };
    EXPECT_EQ(otherOf("ByName"), highlight);
    EXPECT_EQ(otherOf("ByTypeAndName"), highlight);
    // Dark is a plain Probe and does not match the derived type, which leaves Highlight although
    // it comes second.
    EXPECT_EQ(otherOf("ByType"), highlight);
    EXPECT_EQ(otherOf("First"), dark) << "without a name a reference takes the first of the type";
    EXPECT_EQ(otherOf("Path"), dark);
    // The same kind of record in an object field gives the body itself, not a component on it.
    EXPECT_EQ(scene.Find("First")->GetComponent<Probe>()->target.Get(), body);
}

// One row is one broken scene. The files are added to those the fixture writes and may be empty.
// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
struct ErrorRow {
    const char* name;
    std::map<std::string, std::string> files;
    const char* scene;
    std::vector<std::string> fragments;  // all must appear in the message
};

// Deriving from the loading fixture gives every row its registered types, standard templates and a
// fresh App.
class AssetErrorTest : public AssetLoadingTest, public ::testing::WithParamInterface<ErrorRow> {};

TEST_P(AssetErrorTest, NamesFileObjectComponentAndFieldAndBuildsNothing) {
    const ErrorRow& row = GetParam();
    // The row's templates must be on disk before the scene that refers to them is loaded.
    res.WriteAll(row.files);
    // The count is taken before loading, so the last check shows that a failing scene leaves no
    // half-built objects, even when the error lies deep in a nested template.
    size_t before = app.ObjectCount();
    try {
        LoadScene(row.scene);
        // FAIL leaves the test at once, so a scene that loads without an error is reported here
        // and not as a wrong object count.
        FAIL() << "expected a data error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Data);
        // Each fragment is looked for separately, so the wording between them may change. A
        // failure prints the full message and the fragment it lacks.
        for (const std::string& f : row.fragments) EXPECT_NE(std::string(e.what()).find(f), std::string::npos) << e.what() << "\n  lacks: " << f;
    }
    EXPECT_EQ(app.ObjectCount(), before);
}

// Some rows fix details that are easy to break. The cycle is reported as the chain that closes it,
// A to B to A. For an error inside a nested template, the file named is the template's, but the
// object path is the one in the scene: T placed under A as T2 gives A/T2/C. In the row about a
// missing component, "target" refers to the same object B and must pass, so only "other" is
// blamed. The broken JSON has its mistake after a line break, hence the ":2".
INSTANTIATE_TEST_SUITE_P(
    Kinds, AssetErrorTest,
    ::testing::Values(
        ErrorRow{"BadPath", {}, R"({"objects": [{"template": "../outside"}]})", {"scenes/Main.json", "'..'"}},
        ErrorRow{"UnknownType", {}, R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Tests.Nope"}]}]}]})",
                 {"scenes/Main.json", "object 'A/B'", "component 'Tests.Nope'", "unknown component type"}},
        ErrorRow{"UnknownField", {}, R"({"objects": [{"name": "A", "components": [{"type": "Tests.Probe", "speeed": 1}]}]})",
                 {"scenes/Main.json", "object 'A'", "component 'Tests.Probe'", "field 'speeed'", "unknown field"}},
        ErrorRow{"WrongFieldType", {}, R"({"objects": [{"name": "A", "components": [{"type": "Tests.Probe", "speed": "fast"}]}]})",
                 {"field 'speed'", "expects a number"}},
        ErrorRow{"WrongNestedFieldType", {}, R"({"objects": [{"name": "A", "components": [{"type": "Tests.Probe", "entry": {"count": 1.5}}]}]})",
                 {"field 'entry.count'", "whole number"}},
        ErrorRow{"MissingTemplate", {}, R"({"objects": [{"name": "A", "children": [{"template": "templates/Nope", "name": "N"}]}]})",
                 {"scenes/Main.json", "templates/Nope", "not found"}},
        ErrorRow{"TemplateCycle",
                 {{"templates/A.json", R"({"name": "A", "children": [{"template": "templates/B"}]})"},
                  {"templates/B.json", R"({"name": "B", "children": [{"template": "templates/A"}]})"}},
                 R"({"objects": [{"template": "templates/A"}]})", {"template cycle", "templates/A → templates/B → templates/A"}},
        ErrorRow{"BadReference", {}, R"({"objects": [{"name": "A", "components": [{"type": "Tests.Probe", "target": "#nobody"}]}]})",
                 {"object 'A'", "field 'target'", "no object '#nobody'"}},
        ErrorRow{"BadReferenceInNestedTemplate",
                 {{"templates/T.json", R"({"name": "T", "components": [{"type": "Tests.Probe", "target": "C"}],
                                           "children": [{"name": "C", "components": [{"type": "Tests.Probe", "other": "Nope"}]}]})"}},
                 R"({"objects": [{"name": "A", "children": [{"template": "templates/T", "name": "T2"}]}]})",
                 {"templates/T.json: object 'A/T2/C', component 'Tests.Probe', field 'other': no object 'Nope' in templates/T.json"}},
        ErrorRow{"ReferenceToObjectWithoutTheComponent", {},
                 R"({"objects": [{"name": "A", "components": [{"type": "Tests.Probe", "target": "B", "other": "B"}]}, {"name": "B"}]})",
                 {"scenes/Main.json: object 'A', component 'Tests.Probe', field 'other': object 'B' has no component of the field's type"}},
        ErrorRow{"UnknownComponentName", {},
                 R"({"objects": [{"name": "A", "components": [{"type": "Tests.Probe", "other": {"object": "B", "name": "Highlight"}}]},
                                 {"name": "B", "components": [{"type": "Tests.Probe", "name": "Dark"}, {"type": "Tests.Probe"}]}]})",
                 {"scenes/Main.json: object 'A', component 'Tests.Probe', field 'other': object 'B' has no Tests.Probe named "
                  "'Highlight' (its names: 'Dark', one unnamed)"}},
        ErrorRow{"ReferenceRecordWithoutObject", {},
                 R"({"objects": [{"name": "A", "components": [{"type": "Tests.Probe", "other": {"name": "Highlight"}}]}]})",
                 {"object 'A'", "field 'other'", "needs \"object\""}},
        ErrorRow{"ObjectReferenceWithName", {},
                 R"({"objects": [{"name": "A", "components": [{"type": "Tests.Probe", "target": {"object": "A", "name": "x"}}]}]})",
                 {"field 'target'", "refers to an object"}},
        ErrorRow{"TwoComponentsWithOneName", {},
                 R"({"objects": [{"name": "A", "components": [{"type": "Tests.Probe", "name": "Rim"}, {"type": "Tests.Probe", "name": "Rim"}]}]})",
                 {"object 'A'", "field 'name'", "two Tests.Probe components named 'Rim'"}},
        ErrorRow{"OverrideOfAnUnknownName", {{"templates/Rim.json", R"({"name": "Rim", "components": [{"type": "Tests.Probe", "name": "Dark"}]})"}},
                 R"({"objects": [{"template": "templates/Rim", "overrides": {"": {"components": {"Tests.Probe:Light": {"speed": 1}}}}}]})",
                 {"scenes/Main.json", "no component Tests.Probe named 'Light'"}},
        ErrorRow{"WrongTemplateRoot", {{"templates/Empty.json", R"({"name": "E"})"}},
                 R"({"objects": [{"name": "A", "components": [{"type": "Tests.Probe", "spawn": "templates/Empty"}]}]})",
                 {"field 'spawn'", "has no Tests.Probe on its root"}},
        ErrorRow{"UnknownLayer", {}, R"({"objects": [{"name": "A", "layer": "Zombies"}]})", {"unknown layer 'Zombies'", "Settings/Layers.json"}},
        ErrorRow{"BrokenJson", {}, "{\"objects\": [\n{\"name\": }]}", {"scenes/Main.json:2", "not valid JSON"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ok tells whether CheckPath must accept the path or throw.
struct PathCase {
    const char* path;
    bool ok;
};

class ResourcePathTest : public ::testing::TestWithParam<PathCase> {};

// CheckPath is static and is called here without an App or a root folder, so a path is judged by
// its text and need not name an existing file.
TEST_P(ResourcePathTest, OnlyRelativeForwardPathsInsideTheFolderPass) {
    if (GetParam().ok) {
        EXPECT_NO_THROW(ResourceFolder::CheckPath(GetParam().path));
    } else {
        EXPECT_THROW(ResourceFolder::CheckPath(GetParam().path), Error);
    }
}

// Bad paths are refused, not tidied up: "a//b" fails although it could be read as "a/b".
// "a/../../x" shows that a parent step is caught in the middle of a path too, and "C:/x" that a
// drive letter counts as absolute even with forward slashes.
INSTANTIATE_TEST_SUITE_P(Paths, ResourcePathTest,
                         ::testing::Values(PathCase{"Settings/GameSettings.json", true}, PathCase{"a/b/c.png", true},
                                           PathCase{"/etc/passwd", false}, PathCase{"../x", false}, PathCase{"a/../../x", false},
                                           PathCase{"a\\b", false}, PathCase{"", false}, PathCase{"a//b", false},
                                           PathCase{"C:/x", false}));

}  // namespace
