// The tween player from data files: every property kind, sequence and parallel timing, loops,
// clocks under time scales, the end actions, stopping, bad step data, and objects destroyed from
// tween callbacks while it plays.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "engine/assets/ResourceFolder.h"
#include "engine/assets/SceneFiles.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/registry/EngineTypes.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/WorldSprite.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenPlayer.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/HandlerRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "tests/support/TempResources.h"

using namespace Engine;

namespace {

// Builds small scenes as JSON text, loads them through the scene loader and steps the app to see
// what the tween player in them does. Player wraps the player's fields in an object "P"; LoadScene
// writes the files and loads scene 0, and Load also returns the player. Run then advances time,
// and Find and LocalPos read the objects back. A player starts with the load unless playOnEnable
// is false, so frames mostly count from there. Where an object is destroyed during a test, a Ref
// to it is held and checked for turning false.
constexpr float kDt = 1.0f / 16;  // exact in binary, so step ends fall on whole frames

// res is declared before app, so the temporary folder outlives the app that reads from it; logs
// comes after app and is destroyed before it.
class TweenPlayerTest : public ::testing::Test {
protected:
    // Types are registered and the resource root is set before a scene is loaded: the scene text
    // names components such as Engine.TweenPlayer and is read from the temporary folder.
    TweenPlayerTest() {
        RegisterEngineTypes();
        app.GetService<ResourceFolder>().SetRoot(res.Root());
        app.Logs().Attach(&logs);
    }
    // The sink is destroyed before the app, so it has to be taken off while both still exist.
    ~TweenPlayerTest() override { app.Logs().Detach(&logs); }

    /// Loads a scene of these objects; returns the player on the object at `path`.
    TweenPlayer& Load(const std::string& objects, const std::string& path = "P") {
        LoadScene(objects);
        // A missing object and a missing player both end in a thrown error with the path, so the
        // reference returned below has a player behind it.
        Object* o = app.ActiveScene().Find(path);
        TweenPlayer* p = o ? o->GetComponent<TweenPlayer>() : nullptr;
        if (!p) throw Error(ErrorKind::MissingObject, "no player on " + path);
        return *p;
    }
    // A test may call this again: both files are written anew, a new source is set, and index 0,
    // the only entry of build.json, is loaded. The tests here do not use plain references from an
    // earlier load after that.
    void LoadScene(const std::string& objects) {
        res.Write("scenes/build.json", R"({"scenes": ["Main"]})");
        res.Write("scenes/Main.json", "{\"objects\": [" + objects + "]}");
        app.SetSceneSource(std::make_unique<SceneFiles>(app));
        app.LoadSceneNow(0);
    }
    /// An object "P" with a player of these fields, its extra components and children.
    static std::string Player(const std::string& playerFields, const std::string& components = "", const std::string& children = "") {
        // playerFields must not be empty, because a comma already stands after the type; an empty
        // components text gets no comma. The player comes last in the list, after the components
        // its steps may animate.
        return R"({"name": "P", "components": [)" + components + (components.empty() ? "" : ", ") +
               R"({"type": "Engine.TweenPlayer", )" + playerFields + R"(}], "children": [)" + children + "]}";
    }
    // Both deltas are the same, so scaled and real-time steps advance alike unless the time scale
    // is changed.
    void Run(int frames, float dt = kDt) {
        for (int i = 0; i < frames; ++i) app.Step(dt, dt);
    }
    // Dereferences without a check, so the object has to exist. Where it may be gone, the tests
    // ask the scene directly or hold a Ref.
    Object& Find(const char* path) { return *app.ActiveScene().Find(path); }
    Vec3 LocalPos(const char* path = "P") { return Find(path).GetTransform().LocalPosition(); }

    TestSupport::TempResources res;
    App app;
    CaptureLogSink logs;
};

// ---------------------------------------------------------------- property kinds

struct PropertyCase {
    const char* name;
    const char* components;  // beside the player on "P" (which sits under "Parent" at [10, 0, 0])
    // Tested by its first character, so "no rect" is an empty string and must not be null; the
    // text {} still gives the object a rect.
    const char* rect;        // the object's "rect", or empty
    const char* step;        // from, to and property; one second, linear
    // Turns the state to be checked into plain numbers, so that vectors, colours and single values
    // share one comparison. It may add values that should stay put, like the image's own alpha
    // beside the group's.
    std::function<std::vector<float>(Object&)> read;
    // Expected after 8 and after 16 frames, with as many entries as read returns.
    std::vector<float> half, end;
};

class PropertyKinds : public TweenPlayerTest, public ::testing::WithParamInterface<PropertyCase> {};

TEST_P(PropertyKinds, AStepMovesItsPropertyFromTheStartToTheEnd) {
    const PropertyCase& c = GetParam();
    // The rect key and the comma after the extra components are written only when there is
    // something to write, which keeps the text valid JSON.
    std::string player = std::string(R"({"name": "P", )") + (c.rect[0] ? std::string(R"("rect": )") + c.rect + ", " : "") +
                         R"("components": [)" + c.components + (c.components[0] ? ", " : "") +
                         R"({"type": "Engine.TweenPlayer", "sequence": [{"duration": 1, "ease": "Linear", )" + c.step + "}]}]}";
    // Parent stands at x = 10 so that world and local positions differ: a Position step to 4 ends
    // at world x 4, a LocalPosition step to 4 at world x 14.
    LoadScene(R"({"name": "Parent", "transform": {"position": [10, 0, 0]}, "children": [)" + player + "]}");
    Object& p = Find("Parent/P");
    Run(8);
    std::vector<float> half = c.read(p);
    // Stops the test on a different count; the loop would otherwise read past the end of c.half.
    ASSERT_EQ(half.size(), c.half.size());
    for (size_t i = 0; i < half.size(); ++i) EXPECT_NEAR(half[i], c.half[i], 1e-3f) << "half way, value " << i;
    Run(8);
    std::vector<float> end = c.read(p);
    for (size_t i = 0; i < end.size(); ++i) EXPECT_NEAR(end[i], c.end[i], 1e-4f) << "at the end, value " << i;
    // Frame 16 ends the one-second step, and the player is done on that same frame.
    EXPECT_FALSE(p.GetComponent<TweenPlayer>()->IsPlaying());
}

// Overloads for positions and colours, giving the order the expected lists use: x, y, z and r, g,
// b, a.
std::vector<float> Floats(Vec3 v) { return {v.x, v.y, v.z}; }
std::vector<float> Floats(Rgba c) { return {c.r, c.g, c.b, c.a}; }

// Cases without "from" start at the value the object already has: the mesh tint goes from 1 to 0
// in each channel and is 0.5 half way. Alpha on an object with both a CanvasGroup and a UiImage
// drives the group and leaves the image at 1; without a group it drives the image's own alpha and
// keeps its red.
INSTANTIATE_TEST_SUITE_P(
    Each, PropertyKinds,
    ::testing::Values(
        PropertyCase{"Position", "", "", R"("property": "Position", "from": [0, 0, 0], "to": [4, 2, 0])",
                     [](Object& o) { return Floats(o.GetTransform().Position()); }, {2, 1, 0}, {4, 2, 0}},
        PropertyCase{"LocalPosition", "", "", R"("property": "LocalPosition", "from": [0, 0, 0], "to": [4, 2, 0])",
                     [](Object& o) { return Floats(o.GetTransform().Position()); }, {12, 1, 0}, {14, 2, 0}},
        PropertyCase{"UniformScale", "", "", R"("property": "Scale", "from": 0, "to": 2)",
                     [](Object& o) { return Floats(o.GetTransform().LocalScale()); }, {1, 1, 1}, {2, 2, 2}},
        PropertyCase{"Rotation", "", "", R"("property": "Rotation", "from": [0, 0, 0], "to": [0, 90, 0])",
                     [](Object& o) { return std::vector<float>{o.GetTransform().EulerAngles().y}; }, {45}, {90}},
        PropertyCase{"LocalRotation", "", "", R"("property": "LocalRotation", "from": [0, 0, 0], "to": [0, 0, 60])",
                     [](Object& o) { return std::vector<float>{o.GetTransform().LocalEulerAngles().z}; }, {30}, {60}},
        PropertyCase{"AnchoredPosition", "", R"({"anchoredPosition": [0, 0]})",
                     R"("property": "AnchoredPosition", "from": [100, 0], "to": [300, -200])",
                     [](Object& o) {
                         // The cast is unchecked and relies on this case giving a "rect", which
                         // makes the object's transform a RectTransform.
                         Vec2 a = static_cast<RectTransform&>(o.GetTransform()).AnchoredPosition();
                         return std::vector<float>{a.x, a.y};
                     },
                     {200, -100}, {300, -200}},
        PropertyCase{"AlphaOfACanvasGroup", R"({"type": "Engine.UiImage"}, {"type": "Engine.CanvasGroup"})", R"({})",
                     R"("property": "Alpha", "from": 1, "to": 0)",
                     [](Object& o) { return std::vector<float>{o.GetComponent<CanvasGroup>()->Alpha(), o.GetComponent<UiImage>()->Alpha()}; },
                     {0.5f, 1}, {0, 1}},
        PropertyCase{"AlphaOfAGraphic", R"({"type": "Engine.UiImage", "color": "#ff0000"})", R"({})",
                     R"("property": "Alpha", "from": 0, "to": 1)",
                     [](Object& o) { return Floats(o.GetComponent<UiImage>()->Color()); }, {1, 0, 0, 0.5f}, {1, 0, 0, 1}},
        PropertyCase{"ColorOfAGraphic", R"({"type": "Engine.UiImage"})", R"({})",
                     R"("property": "Color", "from": "#000000", "to": [1, 0.5, 0, 0])",
                     [](Object& o) { return Floats(o.GetComponent<UiImage>()->Color()); }, {0.5f, 0.25f, 0, 0.5f}, {1, 0.5f, 0, 0}},
        PropertyCase{"ColorOfAMeshRenderer", R"({"type": "Engine.MeshRenderer"})", "",
                     R"("property": "Color", "to": "#00000000")",
                     [](Object& o) { return Floats(o.GetComponent<MeshRenderer>()->tint); }, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0, 0}},
        PropertyCase{"FillAmount", R"({"type": "Engine.UiImage", "fillMethod": "Horizontal"})", R"({})",
                     R"("property": "FillAmount", "from": 0, "to": 0.5)",
                     [](Object& o) { return std::vector<float>{o.GetComponent<UiImage>()->FillAmount()}; }, {0.25f}, {0.5f}},
        PropertyCase{"ColorOfAWorldSprite", R"({"type": "Engine.WorldSprite"})", "", R"("property": "Color", "to": "#0000ff")",
                     [](Object& o) { return Floats(o.GetComponent<WorldSprite>()->color); }, {0.5f, 0.5f, 1, 1}, {0, 0, 1, 1}},
        PropertyCase{"AlphaOfAWorldSprite", R"({"type": "Engine.WorldSprite", "color": "#ff0000"})", "",
                     R"("property": "Alpha", "to": 0)",
                     [](Object& o) { return Floats(o.GetComponent<WorldSprite>()->color); }, {1, 0, 0, 0.5f}, {1, 0, 0, 0}},
        PropertyCase{"FillOfAWorldSprite", R"({"type": "Engine.WorldSprite", "fillMethod": "Radial"})", "",
                     R"("property": "FillAmount", "from": 1, "to": 0)",
                     [](Object& o) { return std::vector<float>{o.GetComponent<WorldSprite>()->fillAmount}; }, {0.5f}, {0}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- timing

TEST_F(TweenPlayerTest, SequenceStepsFollowOneAnotherAndEachStartsWhereTheLastEnded) {
    TweenPlayer& p = Load(Player(R"("sequence": [
        {"property": "LocalPosition", "to": [1, 0, 0], "duration": 0.5, "ease": "Linear"},
        {"property": "LocalPosition", "to": [3, 0, 0], "duration": 0.5, "ease": "Linear"},
        {"property": "LocalPosition", "to": [3, 4, 0], "duration": 0.5, "delay": 0.25, "ease": "Linear"}])"));
    // 0.5 + 0.5 + (0.25 of delay + 0.5) = 1.75 s: a delay counts towards the length.
    EXPECT_FLOAT_EQ(p.Duration(), 1.75f);
    Run(4);
    EXPECT_NEAR(LocalPos().x, 0.5f, 1e-5f);
    Run(8);  // 0.75 s: a quarter into the second step, which began at the first one's end
    // 0.25 s of the second step's 0.5 s have passed, so x is 1 + 2 * 0.5 = 2.
    EXPECT_NEAR(LocalPos().x, 2.0f, 1e-5f);
    Run(6);  // 1.125 s: the third step is still in its delay
    EXPECT_EQ(LocalPos(), (Vec3{3, 0, 0}));
    Run(6);  // 1.5 s
    // The third step starts moving at 1.25 s, after its delay, so at 1.5 s it is half way up to 4.
    EXPECT_NEAR(LocalPos().y, 2.0f, 1e-5f);
    EXPECT_TRUE(p.IsPlaying());
    Run(4);
    EXPECT_EQ(LocalPos(), (Vec3{3, 4, 0}));
    EXPECT_FALSE(p.IsPlaying());
}

TEST_F(TweenPlayerTest, OneLongFrameAcrossAJointStillStartsTheNextStepFromTheEndOfTheFirst) {
    Load(Player(R"("sequence": [
        {"property": "LocalPosition", "to": [1, 0, 0], "duration": 0.5, "ease": "Linear"},
        {"property": "LocalPosition", "to": [3, 0, 0], "duration": 0.5, "ease": "Linear"}])"));
    Run(8, 3.0f / 32);  // 0.75 s; the sixth frame runs from 0.47 s to 0.56 s, across the joint
    // Had the second step started from 0.9375, where x stood before the frame across the joint, x
    // would be 1.96875 here, well outside the tolerance.
    EXPECT_NEAR(LocalPos().x, 2.0f, 1e-5f);
}

TEST_F(TweenPlayerTest, ParallelStepsRunTogetherAndNestedGroupsFollowTheirOwnRule) {
    TweenPlayer& p = Load(Player(R"("sequence": [
        {"parallel": [
            {"property": "LocalPosition", "to": [2, 0, 0], "duration": 1, "ease": "Linear"},
            {"property": "Scale", "to": 3, "duration": 0.5, "ease": "Linear"}]},
        {"property": "LocalRotation", "to": [0, 90, 0], "duration": 0.5, "ease": "Linear"}])"));
    int finished = 0;
    p.finished.Subscribe([&] { ++finished; });
    // The group takes as long as its longest member, 1 s, so the rotation runs from 1 to 1.5 s and
    // is half way, at 45 degrees, at 1.25 s.
    EXPECT_FLOAT_EQ(p.Duration(), 1.5f);
    Run(8);
    EXPECT_NEAR(LocalPos().x, 1.0f, 1e-5f);
    EXPECT_EQ(Find("P").GetTransform().LocalScale(), (Vec3{3, 3, 3}));
    EXPECT_NEAR(Find("P").GetTransform().LocalEulerAngles().y, 0, 1e-4f) << "the step after the group waits for its longest step";
    Run(12);  // 1.25 s
    EXPECT_NEAR(Find("P").GetTransform().LocalEulerAngles().y, 45, 1e-3f);
    Run(4);
    EXPECT_EQ(finished, 1);
}

TEST_F(TweenPlayerTest, LoopsRestartOrGoBackAndForthAndAnEndlessLoopPlaysUntilStopped) {
    TweenPlayer& p = Load(Player(R"("parallel": [
        {"property": "LocalPosition", "from": [0, 0, 0], "to": [1, 0, 0], "duration": 0.5, "ease": "Linear", "loops": 3, "loopType": "Yoyo"},
        {"target": "Spinner", "property": "Scale", "from": 1, "to": 2, "duration": 0.5, "ease": "Linear", "loops": -1}])",
                                 "", R"({"name": "Spinner"})"));
    // One step that ends and one that does not share the group, and the endless one makes the
    // whole length infinite.
    EXPECT_TRUE(std::isinf(p.Duration()));
    Run(12);  // 0.75 s: on the way back
    // The yoyo step is half way back in its second loop: 0.5. The spinner restarted from 1 and is
    // half way through its own second loop: 1.5.
    EXPECT_NEAR(LocalPos().x, 0.5f, 1e-5f);
    EXPECT_NEAR(Find("P/Spinner").GetTransform().LocalScale().x, 1.5f, 1e-5f);
    Run(12);  // 1.5 s: three loops played, ending at the end
    EXPECT_EQ(LocalPos().x, 1.0f);
    // 188 frames so far are 11.75 s, or 23.5 spinner loops, so its scale is at 1.5 once more.
    Run(164);
    EXPECT_EQ(LocalPos().x, 1.0f);
    EXPECT_NEAR(Find("P/Spinner").GetTransform().LocalScale().x, 1.5f, 1e-4f);
    EXPECT_TRUE(p.IsPlaying()) << "an endless loop never finishes by itself";
    int finished = 0;
    p.finished.Subscribe([&] { ++finished; });
    // Stopping with true completes the play: the endless loop goes to its end value 2, and
    // finished is raised before Stop returns, as no frame is run here.
    p.Stop(true);
    EXPECT_EQ(Find("P/Spinner").GetTransform().LocalScale().x, 2.0f);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(p.IsPlaying());
}

struct ClockCase {
    float timeScale;
    float scaledX, realX;  // after 0.5 s of real time
};

class Clocks : public TweenPlayerTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(Clocks, RealTimeStepsIgnoreTheTimeScaleAndScaledOnesFollowIt) {
    // The third move sits on Q, a second object beside P: there the player has realTime and its
    // step says nothing, which shows the setting being handed down.
    LoadScene(Player(R"("parallel": [
        {"target": "Scaled", "property": "LocalPosition", "to": [2, 0, 0], "duration": 2, "ease": "Linear"},
        {"target": "Real", "property": "LocalPosition", "to": [2, 0, 0], "duration": 2, "ease": "Linear", "realTime": true}])",
                     "", R"({"name": "Scaled"}, {"name": "Real"})") +
              R"(, {"name": "Q", "components": [{"type": "Engine.TweenPlayer", "realTime": true, "sequence": [
        {"property": "LocalPosition", "to": [2, 0, 0], "duration": 2, "ease": "Linear"}]}]})");
    // Set after loading but before the first frame, so the full 0.5 s run at this scale.
    Time::SetScale(GetParam().timeScale);
    Run(8);
    Time::SetScale(1);
    EXPECT_NEAR(LocalPos("P/Scaled").x, GetParam().scaledX, 1e-5f);
    EXPECT_NEAR(LocalPos("P/Real").x, GetParam().realX, 1e-5f);
    EXPECT_NEAR(LocalPos("Q").x, GetParam().realX, 1e-5f) << "the player's clock is the default of its steps";
}

// The moves cover 2 units in 2 s, so x equals the seconds passed on the step's clock. At scale 0
// scaled steps stand still; at 2 they reach 0.5 * 2 = 1, while real-time steps reach 0.5 in both
// cases.
INSTANTIATE_TEST_SUITE_P(Scales, Clocks, ::testing::Values(ClockCase{0, 0, 0.5f}, ClockCase{2, 1, 0.5f}));

// ---------------------------------------------------------------- start, end and stop

TEST_F(TweenPlayerTest, TheFirstStartValueOnEachPropertyShowsAtOnceLaterOnesWhenTheirStepBegins) {
    // Two steps animate P's scale with a start value each (0, then 2), while Icon's position has a
    // single step at the end. That separates the first start value of a property from a later one.
    TweenPlayer& p = Load(Player(R"("playOnEnable": false, "sequence": [
        {"property": "Scale", "from": 0, "to": 1.2, "duration": 0.25, "delay": 0.5},
        {"property": "Scale", "from": 2, "to": 1, "duration": 0.25},
        {"target": "Icon", "property": "LocalPosition", "from": [0, 5, 0], "to": [0, 0, 0], "duration": 0.5}])",
                                 "", R"({"name": "Icon"})"));
    Run(2);
    EXPECT_EQ(Find("P").GetTransform().LocalScale(), (Vec3{1, 1, 1})) << "nothing plays before Play";
    // No frame is run between Play and the checks, so Play itself puts on the start values: 0 and
    // not 2 for the scale, and Icon's too, although its step begins only after 1 s.
    p.Play();
    EXPECT_EQ(Find("P").GetTransform().LocalScale(), (Vec3{0, 0, 0})) << "hidden while the first step waits";
    EXPECT_EQ(LocalPos("P/Icon"), (Vec3{0, 5, 0}));
    Run(12);  // 0.75 s: the second step has just begun from its own start value
    EXPECT_NEAR(Find("P").GetTransform().LocalScale().x, 2, 1e-5f);
}

TEST_F(TweenPlayerTest, AtTheEndThePlayerDeactivatesOrDestroysItsObject) {
    TweenPlayer& hide = Load(Player(R"("atEnd": "Deactivate", "sequence": [{"property": "Scale", "to": 0, "duration": 0.25}])"));
    int finished = 0;
    hide.finished.Subscribe([&] { ++finished; });
    Run(4);
    EXPECT_FALSE(Find("P").IsActiveSelf());
    EXPECT_EQ(finished, 1);
    Find("P").SetActive(true);  // enabling again plays again
    EXPECT_TRUE(hide.IsPlaying());

    TweenPlayer& destroy = Load(Player(R"("atEnd": "Destroy", "sequence": [{"property": "Scale", "to": 0, "duration": 0.25}])"));
    // The Refs are read after the objects are gone, when the plain reference must not be used.
    Ref<TweenPlayer> player = &destroy;
    Ref<Object> gone = &Find("P");
    // Three frames leave the 0.25 s step one frame short; the fourth finishes it and destroys the
    // object within that frame.
    Run(3);
    EXPECT_TRUE(player);
    Run(1);
    EXPECT_FALSE(player);
    EXPECT_FALSE(gone);
}

TEST_F(TweenPlayerTest, DisablingMidwayStopsWhereItIsWithoutTheEnd) {
    // With "Destroy" as the end action, running it on disabling would remove P, which the null
    // check further down would catch.
    TweenPlayer& p = Load(Player(R"("atEnd": "Destroy", "sequence": [
        {"property": "LocalPosition", "from": [0, 0, 0], "to": [4, 0, 0], "duration": 1, "ease": "Linear"}])"));
    int finished = 0;
    p.finished.Subscribe([&] { ++finished; });
    Run(8);
    p.SetEnabled(false);
    // 16 more frames go past the point where the step would have ended, so a tween left running
    // would show in x.
    Run(16);
    EXPECT_NEAR(LocalPos().x, 2, 1e-5f);
    EXPECT_FALSE(p.IsPlaying());
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(app.GetService<Tweens>().ActiveCount(), 0);
    ASSERT_NE(app.ActiveScene().Find("P"), nullptr) << "the end action did not run";
    // Enabling plays without a frame in between, and the given start value takes x from 2 back to
    // 0.
    p.SetEnabled(true);
    EXPECT_EQ(LocalPos().x, 0) << "enabling plays again from the start";
    Find("P").SetActive(false);
    EXPECT_EQ(app.GetService<Tweens>().ActiveCount(), 0) << "deactivating the object stops it too";
}

TEST_F(TweenPlayerTest, PlayRestartsAPlayAndRefusesWhileDisabledAndAGoneTargetNamesTheStep) {
    TweenPlayer& p = Load(Player(R"("playOnEnable": false, "sequence": [
        {"target": "Icon", "property": "LocalPosition", "from": [0, 0, 0], "to": [4, 0, 0], "duration": 1, "ease": "Linear"}])",
                                 "", R"({"name": "Icon"})"));
    // playOnEnable is off, so this lookup by component and method name is what starts the player.
    ResolveHandlerOn(Find("P"), {{"component", "Engine.TweenPlayer"}, {"method", "Play"}}, "scenes/Main.json").Invoke();
    EXPECT_TRUE(p.IsPlaying()) << "a button's handler binding may play it";
    Run(8);
    // Called at x = 2 in mid-play: the running step is dropped and the start value is put on at
    // once.
    p.Play();
    EXPECT_EQ(LocalPos("P/Icon").x, 0);
    // A quarter of the new play gives 1; the first play would have been at 3 by now.
    Run(4);
    EXPECT_NEAR(LocalPos("P/Icon").x, 1, 1e-5f) << "the first play's step stopped";
    p.SetEnabled(false);
    try {
        p.Play();
        ADD_FAILURE() << "expected an error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Argument);
    }
    p.SetEnabled(true);
    // Icon was there when the scene loaded, so this error comes from Play and has the kind
    // MissingObject; a target missing at load time is a Data error, as in the MissingTarget case
    // below.
    app.DestroyNow(Find("P/Icon"));
    try {
        p.Play();
        ADD_FAILURE() << "expected an error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::MissingObject);
        EXPECT_NE(std::string(e.what()).find("TweenPlayer on 'P', step 'sequence[0]': no child 'Icon' under 'P'"), std::string::npos)
            << e.what();
    }
}

// ---------------------------------------------------------------- bad data

struct BadStep {
    const char* name;
    const char* player;    // the player's fields
    const char* children;  // of "P"
    // Parts the message must contain, each looked up on its own, so their order does not matter.
    std::vector<std::string> fragments;
};

class BadSteps : public TweenPlayerTest, public ::testing::WithParamInterface<BadStep> {};

TEST_P(BadSteps, AreDataErrorsNamingTheFileObjectAndStep) {
    const BadStep& c = GetParam();
    // Taken before the load, so the last check can show that a refused scene leaves no objects
    // behind.
    const size_t before = app.ObjectCount();
    try {
        LoadScene(Player(c.player, "", c.children));
        // FAIL returns from the test, so the object count below is compared only after an error.
        FAIL() << "expected a data error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Data);
        std::string what = e.what();
        // This prefix is common to the cases: file, object, component and the opening of the field
        // path. The rest of the path comes from the fragments.
        EXPECT_NE(what.find("scenes/Main.json: object 'P', component 'Engine.TweenPlayer', field '"), std::string::npos) << what;
        for (const std::string& f : c.fragments) EXPECT_NE(what.find(f), std::string::npos) << what << "\n  lacks: " << f;
    }
    EXPECT_EQ(app.ObjectCount(), before);
}

// Field paths follow the nesting, as in sequence[0].parallel[0].property. The error names a step's
// own field where one value is wrong, but the step as a whole where something is missing or
// clashes, as in NoEnd and EaseAndCurve. An endless loop inside a parallel group blocks the step
// after the group too. EndlessLoopOfNoTime gives no duration and is refused for it, while
// MissingTarget does have a child, but one of another name.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BadSteps,
    ::testing::Values(
        BadStep{"UnknownProperty", R"("sequence": [{"property": "Spin", "to": 1}])", "",
                {"field 'sequence[0].property'", "'Spin' is not a Engine.TweenProperty", "LocalPosition"}},
        BadStep{"NoEnd", R"("sequence": [{"property": "Scale", "to": 1}, {"property": "Scale", "duration": 1}])", "",
                {"field 'sequence[1]'", "needs \"to\""}},
        BadStep{"WrongValueKind", R"("parallel": [{"property": "Position", "to": 1}])", "", {"field 'parallel[0].to'", "[x, y, z]"}},
        BadStep{"AlphaOutOfRange", R"("sequence": [{"property": "Alpha", "from": 2, "to": 1}])", "",
                {"field 'sequence[0].from'", "from 0 to 1 for Alpha, got 2"}},
        BadStep{"NegativeDuration", R"("sequence": [{"property": "Scale", "to": 1, "duration": -1}])", "",
                {"field 'sequence[0].duration'", "0 or more seconds, got -1"}},
        BadStep{"UnknownEasing", R"("sequence": [{"property": "Scale", "to": 1, "ease": "Bouncy"}])", "",
                {"field 'sequence[0].ease'", "unknown easing 'Bouncy'", "OutBack"}},
        BadStep{"EaseAndCurve",
                R"("sequence": [{"property": "Scale", "to": 1, "ease": "Linear", "curve": [{"time": 0, "value": 0}, {"time": 1, "value": 1}]}])",
                "", {"field 'sequence[0]'", "\"ease\" or a \"curve\", not both"}},
        BadStep{"CurveOutOfOrder", R"("sequence": [{"property": "Scale", "to": 1, "curve": [{"time": 1, "value": 0}, {"time": 0, "value": 1}]}])",
                "", {"field 'sequence[0].curve'", "strictly increasing"}},
        BadStep{"NoLoops", R"("sequence": [{"property": "Scale", "to": 1, "loops": 0}])", "", {"field 'sequence[0].loops'", "got 0"}},
        BadStep{"EndlessLoopOfNoTime", R"("sequence": [{"property": "Scale", "to": 1, "loops": -1}])", "",
                {"field 'sequence[0]'", "endless loop", "duration above 0"}},
        BadStep{"StepAfterAnEndlessLoop",
                R"("sequence": [{"parallel": [{"property": "Scale", "to": 1, "duration": 1, "loops": -1}]}, {"property": "Scale", "to": 2}])",
                "", {"field 'sequence[1]'", "never plays"}},
        BadStep{"UnknownStepField", R"("sequence": [{"property": "Scale", "to": 1, "speed": 2}])", "",
                {"field 'sequence[0].speed'", "unknown step field"}},
        BadStep{"GroupWithMore", R"("sequence": [{"parallel": [{"property": "Scale", "to": 1}], "delay": 1}])", "",
                {"field 'sequence[0]'", "only its \"parallel\" list"}},
        BadStep{"EmptyGroup", R"("parallel": [])", "", {"field 'parallel'", "list of steps"}},
        BadStep{"SequenceAndParallel", R"("parallel": [{"property": "Scale", "to": 1}], "sequence": [{"property": "Scale", "to": 1}])",
                "", {"field 'sequence'", "not both"}},
        BadStep{"MissingTarget", R"("sequence": [{"property": "Scale", "to": 1}, {"target": "Icon", "property": "Scale", "to": 1}])",
                R"({"name": "Other"})", {"field 'sequence[1].target'", "no child 'Icon' under 'P'"}},
        BadStep{"TargetWithoutTheComponent", R"("sequence": [{"parallel": [{"target": "Icon", "property": "FillAmount", "to": 1}]}])",
                R"({"name": "Icon"})",
                {"field 'sequence[0].parallel[0].property'", "object 'P/Icon' has nothing to animate for FillAmount: it needs a UiImage"}},
        BadStep{"AlphaWithoutEither", R"("sequence": [{"property": "Alpha", "to": 1}])", "",
                {"it needs a CanvasGroup or a UiGraphic (image or text)"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- destruction from callbacks

TEST_F(TweenPlayerTest, APlayerOrItsTargetDestroyedFromATweenCallbackStopsSafely) {
    // Other code's tweens end in the same tween pass as the player's steps run and destroy at once.
    TweenPlayer& p = Load(Player(R"("parallel": [
        {"target": "Icon", "property": "LocalPosition", "to": [4, 0, 0], "duration": 1},
        {"property": "Scale", "to": 2, "duration": 1}])",
                                 "", R"({"name": "Icon"})"));
    // The player's steps last 16 frames, so both destructions, on frames 4 and 10, fall in
    // mid-play.
    Ref<TweenPlayer> player = &p;
    // The timer is a separate object, so its tweens go on when Icon or P is destroyed.
    Object& timer = app.CreateObject("Timer");
    Tween::MoveLocalY(timer.GetTransform(), 1, 0.25f).OnComplete([this] { app.DestroyNow(Find("P/Icon")); });
    Run(6);
    EXPECT_TRUE(p.IsPlaying()) << "a step whose target died ends silently";
    // The other step plays on; it names no easing, so only a change of scale is checked, not an
    // exact value.
    EXPECT_NE(Find("P").GetTransform().LocalScale().x, 1.0f);
    Tween::MoveLocalY(timer.GetTransform(), 2, 0.25f).OnComplete([this] { app.DestroyNow(Find("P")); });
    Run(6);
    EXPECT_FALSE(player);
    // Counts tweens across the app: the player's went with P, and the timer's two have ended.
    EXPECT_EQ(app.GetService<Tweens>().ActiveCount(), 0);
}

TEST_F(TweenPlayerTest, AFinishedHandlerMayDestroyThePlayerOrPlayItAgain) {
    TweenPlayer& p = Load(Player(R"("atEnd": "Deactivate", "sequence": [{"property": "Scale", "to": 2, "duration": 0.25}])"));
    Ref<TweenPlayer> player = &p;
    // The handler destroys the very object that the end action deactivates, inside the frame that
    // ends the play.
    p.finished.Subscribe([this] { app.DestroyNow(Find("P")); });
    Run(4);
    EXPECT_FALSE(player);

    TweenPlayer& again = Load(Player(R"("sequence": [{"property": "Scale", "from": 1, "to": 2, "duration": 0.25}])"));
    int plays = 0;
    again.finished.Subscribe([&] {
        // Plays again after the first and second finish; the third leaves the player stopped,
        // which bounds the chain.
        if (++plays < 3) again.Play();
    });
    // The first play ends on the fourth frame, and its handler starts the second at once.
    Run(4);
    again.Stop(true);  // completes the second play; its handler starts the third
    EXPECT_EQ(plays, 2);
    EXPECT_TRUE(again.IsPlaying());
    Run(4);
    EXPECT_EQ(plays, 3);
    EXPECT_FALSE(again.IsPlaying());

    TweenPlayer& stopped = Load(Player(R"("sequence": [{"property": "Scale", "to": 2, "duration": 1}, {"property": "Scale", "to": 3, "duration": 1}])"));
    Ref<TweenPlayer> stoppedRef = &stopped;
    stopped.finished.Subscribe([this] { app.DestroyNow(Find("P")); });
    // No frame has run: Stop(true) completes both steps and raises finished, whose handler
    // destroys the player before Stop has returned. Afterwards only the Ref may be read, not
    // stopped.
    stopped.Stop(true);
    EXPECT_FALSE(stoppedRef);
}

}  // namespace
