// Lifecycle order of objects and components: creation, enabling, start, ticking, destruction.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/core/App.h"
#include "tests/support/HookRecorder.h"
#include "tests/support/TeardownProbe.h"

using namespace Engine;
using TestSupport::HookRecorder;
using TestSupport::Journal;
using TestSupport::TeardownCase;
using TestSupport::TeardownHook;
using TestSupport::TeardownProbe;
using TestSupport::TeardownWorld;

namespace {

// Length of one simulated frame at 60 frames per second. The tests drive time by hand: each
// app.Step(kDt, kDt) is one whole frame, so hook counts can be predicted exactly and nothing
// depends on the wall clock.
constexpr float kDt = 1.0f / 60.0f;

/// A scene source built from a function, so lifecycle tests need no files.
class CodeScenes : public SceneSource {
public:
    // Position in this vector is the build index, so the order of push_back decides what
    // LoadSceneNow(0) and LoadSceneNow(1) load. Each entry pairs a scene name with the function
    // that builds its objects.
    std::vector<std::pair<std::string, std::function<void(App&)>>> scenes;
    int Count() const override { return static_cast<int>(scenes.size()); }
    // Linear search by name. With duplicate names the first entry wins, and an unknown name gives
    // -1.
    int BuildIndexOf(std::string_view name) const override {
        for (size_t i = 0; i < scenes.size(); ++i)
            if (scenes[i].first == name) return static_cast<int>(i);
        return -1;
    }
    // at() makes a bad index throw std::out_of_range. A negative i turns into a huge size_t in the
    // cast, so it throws as well.
    std::string NameAt(int i) const override { return scenes.at(static_cast<size_t>(i)).first; }
    // Ignores the Scene argument and picks the builder by the active scene's build index. This
    // works because the scene being loaded is already the active one when Populate runs; otherwise
    // the old scene's builder would run again.
    void Populate(App& app, Scene&) override { scenes.at(static_cast<size_t>(app.ActiveScene().BuildIndex())).second(app); }
};

/// Runs a callback in its update; used to edit the world while the update pass iterates.
class OnUpdateDo : public Component {
public:
    std::function<void()> action;
    void OnUpdate(float) override {
        // The callback is moved out of the member before it is called, so it runs once and may
        // install a new action. The temporary also keeps the lambda and its captures alive if the
        // callback destroys this component.
        if (action) std::exchange(action, nullptr)();
    }
};

/// Runs a callback in OnCreate.
class OnCreateDo : public Component {
public:
    std::function<void(OnCreateDo&)> action;
    void OnCreate() override {
        // During a scene build OnCreate waits until the builder is done, so a builder can still
        // set the action after AddComponent returns. The callback runs in place and may destroy
        // its own object, which relies on the component's memory lasting until the hook returns.
        if (action) action(*this);
    }
};

struct LifecycleTest : ::testing::Test {
    Journal journal;  // outlives the App: components log while the App tears them down
    App app;
    CodeScenes* scenes = nullptr;

    void SetUp() override {
        auto s = std::make_unique<CodeScenes>();
        // The raw pointer is taken before the move, since the unique_ptr is null afterwards. The
        // App owns the source, so this pointer is good for as long as the source stays installed.
        scenes = s.get();
        app.SetSceneSource(std::move(s));
    }
    // Attaches a recorder whose journal lines read "label.Hook", which is what With() and
    // IndexOf() search for. Tests that look at the updates counter alone may pass an empty label.
    HookRecorder& Recorder(Object& o, const std::string& label) { return o.AddComponent<HookRecorder>(&journal, label); }
};

TEST_F(LifecycleTest, SceneLoadCreatesEverythingBeforeAnyStart) {
    scenes->scenes.push_back({"Main", [&](App& a) {
        Object& root = a.CreateObject("Root");
        Recorder(root, "A");
        Object& hidden = a.CreateObject("Hidden");
        hidden.SetActive(false);
        Recorder(hidden, "H");
        // Child hangs under Root but is created after Hidden. The expected A, H, C therefore shows
        // that OnCreate follows creation order; a walk down the tree would give A, C, H. The
        // enable hooks come as a second pass and leave out the inactive H.
        Object& child = a.CreateObject("Child", &root);
        Recorder(child, "C");
    }});
    app.LoadSceneNow(0);
    // Creation hooks of every component, the inactive one included, ran during the load.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"A.OnCreate", "H.OnCreate", "C.OnCreate", "A.OnEnable", "C.OnEnable"}));
    journal.Clear();
    app.Step(kDt, kDt);
    EXPECT_EQ(journal.With("A."), (std::vector<std::string>{"A.OnStart", "A.OnUpdate", "A.OnPostUpdate"}));
    EXPECT_TRUE(journal.With("H.").empty());
    // C was created last, yet its OnStart precedes A's first OnUpdate: the start pass covers the
    // whole scene before the update pass begins.
    EXPECT_LT(journal.IndexOf("C.OnStart"), journal.IndexOf("A.OnUpdate"));
}

TEST_F(LifecycleTest, InstantiatingDuringPlayRunsCreateAndEnableInsideTheCall) {
    Object& spawner = app.CreateObject("Spawner");
    auto& up = spawner.AddComponent<OnUpdateDo>();
    // Lets the spawner start and tick once with no action set, so the callback below runs in the
    // update pass of the second frame.
    app.Step(kDt, kDt);
    up.action = [&] {
        journal.Add("before");
        Object& o = app.CreateObject("New");
        Recorder(o, "N");
        journal.Add("after");
    };
    app.Step(kDt, kDt);
    // N gets no OnStart or OnUpdate in the frame that made it, although it was created in the
    // middle of the update pass. Both come in the next frame, as the last expectation shows.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"before", "N.OnCreate", "N.OnEnable", "after"}));
    journal.Clear();
    app.Step(kDt, kDt);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"N.OnStart", "N.OnUpdate", "N.OnPostUpdate"}));
}

TEST_F(LifecycleTest, DeferredDestructionRunsAtFrameEndChildrenFirst) {
    Object& parent = app.CreateObject("P");
    Recorder(parent, "P");
    Object& child = app.CreateObject("C", &parent);
    Recorder(child, "C");
    auto& trigger = app.CreateObject("T").AddComponent<OnUpdateDo>();
    app.Step(kDt, kDt);
    Ref<Object> parentRef(&parent), childRef(&child);
    trigger.action = [&] {
        Destroy(parent);
        journal.Add("requested");
        EXPECT_TRUE(parentRef);  // still alive until the frame ends
    };
    journal.Clear();
    app.Step(kDt, kDt);
    // The same frame also logs the ordinary updates and post-updates, so just the last four lines
    // are compared. The whole tree is disabled first and destroyed second, and in both passes the
    // child comes before its parent.
    std::vector<std::string> tail(journal.lines.end() - 4, journal.lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"C.OnDisable", "P.OnDisable", "C.OnDestroy", "P.OnDestroy"}));
    EXPECT_LT(journal.IndexOf("requested"), journal.IndexOf("C.OnDisable"));
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    // A Ref to a destroyed object tests false, and going through it throws Error instead of
    // reaching freed memory.
    EXPECT_THROW(parentRef->Name(), Error);
}

TEST_F(LifecycleTest, ObjectCountFollowsCreationAndDestruction) {
    EXPECT_EQ(app.ObjectCount(), 0u);
    Object& parent = app.CreateObject("P");
    app.CreateObject("C", &parent);
    app.CreateObject("Other");
    EXPECT_EQ(app.ObjectCount(), 3u);
    // Destroying the parent takes its child along, so the count falls from 3 to 1 and "Other" is
    // what remains.
    app.DestroyNow(parent);
    EXPECT_EQ(app.ObjectCount(), 1u);
}

TEST_F(LifecycleTest, EditsDuringUpdateNeitherSkipNorDoubleTick) {
    std::vector<HookRecorder*> recs;
    // U0 to U4 are created before the editor and U5 to U7 after it, and recs[i] is the recorder of
    // "U" + i. The edit in the middle of the pass can thus hit one object that has ticked already
    // (U1) and one that has not (U6).
    for (int i = 0; i < 5; ++i) recs.push_back(&Recorder(app.CreateObject("U" + std::to_string(i)), ""));
    auto& editor = app.CreateObject("Editor").AddComponent<OnUpdateDo>();
    for (int i = 5; i < 8; ++i) recs.push_back(&Recorder(app.CreateObject("U" + std::to_string(i)), ""));
    app.Step(kDt, kDt);
    HookRecorder* fresh = nullptr;
    editor.action = [&] {
        DestroyNow(recs[6]->GetObject());  // not yet ticked this frame
        Destroy(recs[1]->GetObject());     // already ticked this frame
        fresh = &Recorder(app.CreateObject("Fresh"), "");
    };
    app.Step(kDt, kDt);
    EXPECT_EQ(recs[0]->updates, 2);
    // U7 sits right behind the removed U6. An update loop that shifted its list on removal would
    // step over it and leave it at 1 instead of 2.
    EXPECT_EQ(recs[7]->updates, 2);
    // Fresh joined while the pass was running and must wait for the next frame, where its count
    // becomes 1. The entries recs[6] and recs[1] point to destroyed recorders by now and must not
    // be read.
    EXPECT_EQ(fresh->updates, 0);
    app.Step(kDt, kDt);
    EXPECT_EQ(fresh->updates, 1);
    EXPECT_EQ(recs[0]->updates, 3);
}

TEST_F(LifecycleTest, ComponentEnabledFlagGatesTicksAndHooks) {
    Object& o = app.CreateObject("O");
    auto& r = Recorder(o, "R");
    app.Step(kDt, kDt);
    journal.Clear();
    r.SetEnabled(false);
    app.Step(kDt, kDt);
    r.SetEnabled(true);
    // SetEnabled calls the hooks at once, outside any frame. The disabled frame between the two
    // calls logs nothing, and enabling again brings no second OnStart. The one counted update is
    // from the first frame.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"R.OnDisable", "R.OnEnable"}));
    EXPECT_EQ(r.updates, 1);
}

TEST_F(LifecycleTest, DeactivatingAnAncestorStopsTicksBelowItUntilReactivated) {
    Object& root = app.CreateObject("Root");
    Object& mid = app.CreateObject("Mid", &root);
    auto& deep = Recorder(app.CreateObject("Deep", &mid), "Deep");
    app.Step(kDt, kDt);
    root.SetActive(false);
    auto& late = Recorder(app.CreateObject("Late", &mid), "Late");  // born under an inactive parent
    app.Step(kDt, kDt);
    // Deep is two levels below the object that was switched off, so activity has to be inherited
    // through Mid, whose own flag was not touched.
    EXPECT_EQ(deep.updates, 1);
    EXPECT_EQ(late.updates, 0);
    root.SetActive(true);
    app.Step(kDt, kDt);
    EXPECT_EQ(deep.updates, 2);
    EXPECT_EQ(late.updates, 1);
    // Now the middle of the chain is switched off while Root stays active; Deep must stop again
    // and keep its count of 2.
    mid.SetActive(false);
    app.Step(kDt, kDt);
    EXPECT_EQ(deep.updates, 2);
}

TEST_F(LifecycleTest, ComponentsOfInactiveObjectsStartOnActivation) {
    Object& o = app.CreateObject("O");
    o.SetActive(false);
    auto& r = Recorder(o, "R");
    app.Step(kDt, kDt);
    // OnCreate does not wait for activation, while OnEnable and OnStart do. Once the object is
    // active, the remaining hooks arrive in their usual order, with start and first update in the
    // same frame.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"R.OnCreate"}));
    o.SetActive(true);
    app.Step(kDt, kDt);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"R.OnCreate", "R.OnEnable", "R.OnStart", "R.OnUpdate", "R.OnPostUpdate"}));
    EXPECT_EQ(r.updates, 1);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
    Object& o = app.CreateObject("O");
    auto& r = Recorder(o, "R");
    Ref<HookRecorder> ref(&r);
    app.Destroy(r);
    // Destroying a component is deferred in the same way as destroying an object: the request is
    // carried out at the end of this frame, and the object itself remains.
    app.Step(kDt, kDt);
    EXPECT_FALSE(ref);
    EXPECT_EQ(o.GetComponent<HookRecorder>(), nullptr);
    EXPECT_EQ(journal.lines.back(), "R.OnDestroy");
    // The transform is part of the object and cannot be removed alone, so the request is refused
    // with an Error right at the call.
    EXPECT_THROW(app.Destroy(o.GetTransform()), Error);
}

TEST_F(LifecycleTest, ComponentsVersionGrowsWhenTheComponentsChangeAndOnlyThen) {
    Object& o = app.CreateObject("O");
    // v holds the last version seen, and the later checks compare against it. Growth is expected
    // twice: when the recorder is added, and when the deferred destruction is carried out at the
    // frame's end.
    uint32_t v = o.ComponentsVersion();
    auto& r = Recorder(o, "R");
    EXPECT_GT(o.ComponentsVersion(), v) << "a component joined";
    v = o.ComponentsVersion();
    r.SetEnabled(false);
    r.SetEnabled(true);
    o.SetActive(false);
    o.SetActive(true);
    app.Step(kDt, kDt);
    EXPECT_EQ(o.ComponentsVersion(), v) << "switching and frames change nothing";
    app.Destroy(r);
    EXPECT_EQ(o.ComponentsVersion(), v) << "a requested destruction has not started";
    app.Step(kDt, kDt);
    EXPECT_GT(o.ComponentsVersion(), v) << "the component is gone";
}

TEST_F(LifecycleTest, DelayedDestroyCountsScaledTimeEvenWhileInactive) {
    Object& o = app.CreateObject("O");
    Ref<Object> ref(&o);
    app.Destroy(o, 2.0);
    o.SetActive(false);
    // 2.0 seconds at 1/60 per frame is 120 frames. After 119 frames about 1.983 seconds have
    // passed and the object is still there; the next Step reaches the delay. The object is
    // inactive all this time, so the countdown does not depend on its ticking.
    for (int i = 0; i < 119; ++i) app.Step(kDt, kDt);
    EXPECT_TRUE(ref);
    app.Step(kDt, kDt);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, StartOrderRunsListedTypesFirst) {
    struct First : HookRecorder { using HookRecorder::HookRecorder; };
    scenes->scenes.push_back({"Main", [&](App& a) {
        a.ActiveScene().SetStartOrder({"First"});
        Recorder(a.CreateObject("Plain"), "Plain");
        auto& f = a.CreateObject("F").AddComponent<First>(&journal, "First");
        // The start order lists types by name, so this local type is given the name used in the
        // list. F is created after Plain, which means that creation order alone could not produce
        // the expected result.
        f.typeName_ = "First";
    }});
    app.LoadSceneNow(0);
    journal.Clear();
    app.Step(kDt, kDt);
    EXPECT_LT(journal.IndexOf("First.OnStart"), journal.IndexOf("Plain.OnStart"));
}

TEST_F(LifecycleTest, ReloadKeepsSurvivorsAndRebuildsTheRest) {
    int builds = 0;
    scenes->scenes.push_back({"Main", [&](App& a) {
        ++builds;
        Recorder(a.CreateObject("Bound"), "Bound");
        // The keeper is made in the first build alone. It survives the reload, so building it
        // again would leave two of them.
        if (builds == 1) {
            Object& keeper = a.CreateObject("Keeper");
            Recorder(keeper, "Keeper").updates = 41;
            a.KeepAcrossLoads(keeper);
        }
    }});
    app.LoadSceneNow(0);
    Ref<Object> bound(app.ActiveScene().Find("Bound"));
    // KeepAcrossLoads has moved the keeper out of the scene being loaded, so it must be looked up
    // in the persistent scene and not in the active one.
    Ref<Object> keeper(app.PersistentScene().Find("Keeper"));
    app.Step(kDt, kDt);
    app.LoadScene(app.ActiveScene().BuildIndex());
    app.Step(kDt, kDt);  // the load happens at this frame's end
    EXPECT_FALSE(bound);
    ASSERT_TRUE(keeper);
    // The counter was set to 41 and two frames have run since, one before the load and one that
    // ended with it: 41 + 2 = 43. A rebuilt keeper would have lost the 41.
    EXPECT_EQ(keeper->GetComponent<HookRecorder>()->updates, 43);
    EXPECT_NE(app.ActiveScene().Find("Bound"), nullptr);
    EXPECT_EQ(builds, 2);
}

TEST_F(LifecycleTest, ImmediateDestructionInsideCreationSkipsTheRestOfThatObject) {
    scenes->scenes.push_back({"Main", [&](App& a) {
        Object& dup = a.CreateObject("Duplicate");
        // OnCreateDo is added before the recorder, so its OnCreate comes first and destroys the
        // object while the creation pass is still going through it. The recorder on the same
        // object must then be skipped, and the pass must go on to "Other".
        dup.AddComponent<OnCreateDo>().action = [&](OnCreateDo& self) { DestroyNow(self.GetObject()); };
        Recorder(dup, "D");
        Recorder(a.CreateObject("Other"), "O");
    }});
    app.LoadSceneNow(0);
    EXPECT_EQ(app.ActiveScene().Find("Duplicate"), nullptr);
    EXPECT_EQ(journal.IndexOf("D.OnCreate"), -1);
    EXPECT_NE(journal.IndexOf("O.OnCreate"), -1);
}

TEST_F(LifecycleTest, FailingHookIsLoggedAndTheFrameGoesOn) {
    struct Throws : Component {
        void OnUpdate(float) override { throw Error(ErrorKind::Argument, "boom"); }
    };
    CaptureLogSink capture;
    app.Logs().Attach(&capture);
    app.CreateObject("Bad").AddComponent<Throws>();
    // Good is created after Bad, so its update is due after the one that throws. A count of 1
    // shows that the error ended that single hook and not the pass.
    auto& r = Recorder(app.CreateObject("Good"), "G");
    app.Step(kDt, kDt);
    EXPECT_EQ(r.updates, 1);
    ASSERT_EQ(capture.Count(LogLevel::Error, "boom"), 1);
    EXPECT_NE(capture.lines[0].text.find("'Bad'"), std::string::npos);
    app.Logs().Detach(&capture);
}

TEST_F(LifecycleTest, PauseReachesComponentsOnActiveObjects) {
    Recorder(app.CreateObject("A"), "A");
    Object& off = app.CreateObject("Off");
    off.SetActive(false);
    Recorder(off, "Off");
    journal.Clear();
    app.Pause(true);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"A.OnPause(true)"}));
}

TEST_F(LifecycleTest, PhaseHooksRunInFrameOrderAroundTheComponentPasses) {
    const std::pair<Phase, const char*> phases[] = {
        {Phase::EndOfFrame, "EndOfFrame"}, {Phase::Render, "Render"},         {Phase::AfterPostUpdate, "AfterPostUpdate"},
        {Phase::Navigation, "Navigation"}, {Phase::Tweens, "Tweens"},         {Phase::BeforeStart, "BeforeStart"},
        {Phase::Input, "Input"}};  // added out of order: the frame, not the adding, sets the order
    // The name is copied into a std::string owned by the hook, since the hook runs later, inside
    // Step. It writes to the same journal as the recorder, so phases and component hooks end up in
    // one ordered list.
    for (const auto& [phase, name] : phases) app.AddPhaseHook(phase, [this, name = std::string(name)] { journal.Add(name); });
    Recorder(app.CreateObject("A"), "A");
    journal.Clear();
    app.Step(kDt, kDt);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"Input", "BeforeStart", "A.OnStart", "A.OnUpdate", "Tweens", "Navigation",
                                                       "A.OnPostUpdate", "AfterPostUpdate", "Render", "EndOfFrame"}));
}

// ---------------------------------------------------------------- teardown

/// Which code of the dying object makes the probe's call.
enum class DyingCode { OnDisableOfDestroyNow, OnDestroyAtFrameEnd, SignalHandler };

std::string NameOf(DyingCode code) {
    switch (code) {
        case DyingCode::OnDisableOfDestroyNow: return "OnDisable";
        case DyingCode::OnDestroyAtFrameEnd: return "OnDestroy";
        case DyingCode::SignalHandler: return "SignalHandler";
    }
    // Reached for a value outside the enum. The switch has no default, so compilers that check
    // enum switches can point out a newly added value that has no name here.
    return "?";
}

// Each test pairs one kind of dying code with one call from TeardownCases(), and gets an App of
// its own, so nothing carries over between combinations.
class TeardownTable : public ::testing::TestWithParam<std::tuple<DyingCode, TeardownCase>> {
protected:
    App app;
};

TEST_P(TeardownTable, DyingTreeKeepsItsShapeAndEachHookRunsOnce) {
    const auto [code, call] = GetParam();
    // Tells the probe from which hook to make its call. For the signal case this is None, because
    // there the call comes from the handler, TeardownProbe::Die, and a hook must not make it too.
    const TeardownHook hook = code == DyingCode::OnDisableOfDestroyNow ? TeardownHook::OnDisable
                              : code == DyingCode::OnDestroyAtFrameEnd ? TeardownHook::OnDestroy
                                                                       : TeardownHook::None;
    TeardownWorld world(app, call, hook);
    // One ordinary frame first, so the tree is created, enabled and started before it is torn
    // down.
    app.Step(kDt, kDt);
    Signal<> ping;
    switch (code) {
        case DyingCode::OnDisableOfDestroyNow: app.DestroyNow(world.Dying()); break;  // outside any hook
        case DyingCode::OnDestroyAtFrameEnd: app.Destroy(world.Dying()); break;
        case DyingCode::SignalHandler:
            // Raised outside any hook: the raise itself keeps the handler's memory.
            ping.Subscribe(&world.Probe(), &TeardownProbe::Die);
            ping.Raise();
            // The subscription is tied to the probe, so when the probe dies inside its own handler
            // the signal must have dropped it by the time the raise is over.
            EXPECT_EQ(ping.Count(), 0u);
            break;
    }
    // The first frame carries out the deferred destruction of the OnDestroyAtFrameEnd case. The
    // second gives a hook that would wrongly run again the chance to show up in the final check.
    app.Step(kDt, kDt);
    app.Step(kDt, kDt);
    world.ExpectCleanTeardown();
}

INSTANTIATE_TEST_SUITE_P(Calls, TeardownTable,
                         ::testing::Combine(::testing::Values(DyingCode::OnDisableOfDestroyNow, DyingCode::OnDestroyAtFrameEnd,
                                                              DyingCode::SignalHandler),
                                            ::testing::ValuesIn(TestSupport::TeardownCases())),
                         [](const auto& info) {
                             return NameOf(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

/// Runs a callback in OnDestroy.
class OnDestroyDo : public Component {
public:
    std::function<void(OnDestroyDo&)> action;
    void OnDestroy() override {
        // The action is not cleared after the call, unlike in OnUpdateDo. If OnDestroy ran twice
        // the callback would run twice, which is what the tests that count calls depend on.
        if (action) action(*this);
    }
};

TEST_F(LifecycleTest, RefusalInsideAHookIsLoggedNamingTheObjectAndTheCall) {
    CaptureLogSink capture;
    app.Logs().Attach(&capture);
    Object& dying = app.CreateObject("Dying");
    // Adding a component to an object that is already being destroyed throws. The error leaves the
    // callback and is caught around the hook, so DestroyNow returns normally and the log gets one
    // line with both the hook and the refused call.
    dying.AddComponent<OnDestroyDo>().action = [](OnDestroyDo& self) { self.GetObject().AddComponent<HookRecorder>(); };
    app.DestroyNow(dying);
    app.Logs().Detach(&capture);
    ASSERT_EQ(capture.Count(LogLevel::Error), 1);
    EXPECT_NE(capture.lines[0].text.find("OnDestroy of"), std::string::npos) << capture.lines[0].text;
    EXPECT_NE(capture.lines[0].text.find("Object 'Dying' is being destroyed: AddComponent is refused"), std::string::npos)
        << capture.lines[0].text;
}

TEST_F(LifecycleTest, ComponentWhoseOnDestroyDestroysItsObjectHearsOnDestroyOnce) {
    Object& o = app.CreateObject("O");
    Recorder(o, "Other");
    auto& self = o.AddComponent<OnDestroyDo>();
    int calls = 0;
    self.action = [&](OnDestroyDo& c) {
        ++calls;
        app.DestroyNow(c.GetObject());
        journal.Add("after DestroyNow");  // the component's memory is still there
    };
    Ref<Object> ref(&o);
    app.Destroy(self);  // the component alone, at the frame's end
    app.Step(kDt, kDt);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(std::count(journal.lines.begin(), journal.lines.end(), "Other.OnDestroy"), 1);
    // The nested DestroyNow finishes the whole object, "Other" included, before it returns to the
    // callback. That is why the callback's own line comes last in the journal.
    EXPECT_EQ(journal.lines.back(), "after DestroyNow");
}

TEST_F(LifecycleTest, ChildDestroyedAloneMayDestroyItsParentFromItsHooks) {
    Object& parent = app.CreateObject("P");
    Recorder(parent, "P");
    Object& sibling = app.CreateObject("S", &parent);
    Recorder(sibling, "S");
    Object& child = app.CreateObject("C", &parent);
    Recorder(child, "C");
    // Starts a second teardown inside the first: the parent's tree still contains C, which is in
    // the middle of its own OnDestroy. The parent and S must go completely, without C's hooks
    // being run a second time.
    child.AddComponent<OnDestroyDo>().action = [&](OnDestroyDo&) { app.DestroyNow(parent); };
    const size_t before = HandleTable::LiveCount();
    Ref<Object> parentRef(&parent), childRef(&child);
    app.DestroyNow(child);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    for (const char* line : {"P.OnDestroy", "S.OnDestroy", "C.OnDestroy", "P.OnDisable", "C.OnDisable"})
        EXPECT_EQ(std::count(journal.lines.begin(), journal.lines.end(), line), 1) << line;
    EXPECT_EQ(app.ObjectCount(), 0u);
    // The count was taken while the objects were alive, so it has to be lower now. Equal numbers
    // would mean that the nested teardown had left their handles behind.
    EXPECT_LT(HandleTable::LiveCount(), before);
    EXPECT_TRUE(app.ActiveScene().Roots().empty());
}

// A tree as deep as hostile data could make: destroying it walks no recursion, one way or another.
TEST_F(LifecycleTest, VeryDeepTreesAreDestroyedWithoutRecursion) {
    constexpr int kDepth = 100000;
    auto makeChain = [&](App& a) {
        Object* o = &a.CreateObject("Deep");
        // Each new object becomes the child of the previous one, giving a single chain of 100000
        // levels. One stack frame per level could exhaust the stack, so the teardown has to work
        // with a loop.
        for (int i = 1; i < kDepth; ++i) o = &a.CreateObject("D", o);
        Recorder(*o, "Leaf");
    };
    makeChain(app);
    app.DestroyNow(*app.ActiveScene().Find("Deep"));
    EXPECT_EQ(app.ObjectCount(), 0u);
    EXPECT_EQ(journal.lines.back(), "Leaf.OnDestroy");
    // And as part of a scene unload.
    scenes->scenes.push_back({"Deep", makeChain});
    scenes->scenes.push_back({"Empty", [](App&) {}});
    app.LoadSceneNow(0);
    // The same chain is now built as scene 0, and loading the empty scene 1 sends it through the
    // unload path instead of DestroyNow.
    EXPECT_EQ(app.ObjectCount(), static_cast<size_t>(kDepth));
    app.LoadSceneNow(1);
    EXPECT_EQ(app.ObjectCount(), 0u);
}

TEST_F(LifecycleTest, SceneUnloadDestroysManyRootsInOrderAndKeepsTheirHooksOnce) {
    scenes->scenes.push_back({"Many", [&](App& a) {
        for (int i = 0; i < 2000; ++i) {
            std::string name = "R";
            name += std::to_string(i);  // appended: "R" + std::to_string(i) trips GCC 12's -O3 -Wrestrict false positive
            Recorder(a.CreateObject(name), name);
        }
    }});
    scenes->scenes.push_back({"Empty", [](App&) {}});
    app.LoadSceneNow(0);
    journal.Clear();
    app.LoadSceneNow(1);
    // 2000 roots with two hooks each, OnDisable and OnDestroy, make 4000 lines. The clear before
    // the unload has removed the creation hooks from the journal.
    ASSERT_EQ(journal.With("R").size(), 4000u);
    EXPECT_EQ(journal.lines[0], "R0.OnDisable");
    // Each root is finished before the next one begins, so its two hooks are neighbours. Within
    // one tree it is different: there the whole tree is disabled before the first OnDestroy.
    EXPECT_EQ(journal.lines[1], "R0.OnDestroy");
    EXPECT_EQ(journal.lines.back(), "R1999.OnDestroy");
}

// ---------------------------------------------------------------- scene loads

TEST_F(LifecycleTest, SceneLoadBuildsTheNewSceneBeforeTheOldOneGoes) {
    scenes->scenes.push_back({"Old", [&](App& a) { Recorder(a.CreateObject("Old"), "Old"); }});
    scenes->scenes.push_back({"New", [&](App& a) {
        journal.Add("building New");
        Recorder(a.CreateObject("New"), "New");
    }});
    std::string activeInOldOnDestroy;
    app.LoadSceneNow(0);
    app.ActiveScene().Find("Old")->AddComponent<OnDestroyDo>().action = [&](OnDestroyDo&) {
        // Records which scene counts as active while the old scene is being torn down. It is
        // already the new one, so code in OnDestroy that asks for the active scene does not get
        // its own.
        activeInOldOnDestroy = app.ActiveScene().Name();
    };
    journal.Clear();
    app.LoadScene(1);
    app.Step(kDt, kDt);
    // Old also logs its start and updates in this frame, hence the last five lines. New's objects
    // are built while Old still exists, but their OnCreate waits until Old is gone.
    std::vector<std::string> load(journal.lines.end() - 5, journal.lines.end());
    EXPECT_EQ(load, (std::vector<std::string>{"building New", "Old.OnDisable", "Old.OnDestroy", "New.OnCreate", "New.OnEnable"}));
    EXPECT_EQ(activeInOldOnDestroy, "New");
    EXPECT_EQ(app.ActiveScene().Name(), "New");
}

TEST_F(LifecycleTest, SceneLoadedFromAHookOfTheOldSceneLeavesTheHookItsMemory) {
    // The hook's own object, and the scene it was in, go during the call: both stay readable
    // until the hook returns. A root whose OnDestroy loads a scene is finished by its own teardown.
    std::string sceneSeen;
    scenes->scenes.push_back({"Old", [&](App& a) {
        Recorder(a.CreateObject("Loader"), "Loader");
        a.ActiveScene().Roots().front()->AddComponent<OnUpdateDo>().action = [&] {
            Object& self = *app.ActiveScene().Find("Loader");
            // Unloads the scene that holds the running component. The reference self is used after
            // this call, so both the object and its scene must stay in memory until OnUpdate
            // returns.
            app.LoadSceneNow(1);
            sceneSeen = self.GetScene()->Name() + "/" + self.Name();
        };
    }});
    scenes->scenes.push_back({"New", [&](App& a) {
        Object& o = a.CreateObject("Quitter");
        Recorder(o, "Quitter");
        // Loading from OnDestroy unloads the scene whose root is being destroyed at that moment.
        // The unload must leave Quitter to the teardown already under way, or its OnDestroy would
        // be heard twice.
        o.AddComponent<OnDestroyDo>().action = [&](OnDestroyDo&) { app.LoadSceneNow(0); };
    }});
    app.LoadSceneNow(0);
    app.Step(kDt, kDt);
    EXPECT_EQ(sceneSeen, "Old/Loader");
    EXPECT_EQ(app.ActiveScene().Name(), "New");
    journal.Clear();
    app.DestroyNow(*app.ActiveScene().Find("Quitter"));
    EXPECT_EQ(app.ActiveScene().Name(), "Old");
    EXPECT_EQ(std::count(journal.lines.begin(), journal.lines.end(), "Quitter.OnDestroy"), 1);
    // The one object is the Loader of the freshly built Old scene. No frame follows, so its update
    // callback does not run and the scene is not switched again.
    EXPECT_EQ(app.ObjectCount(), 1u);
}

TEST_F(LifecycleTest, DeferredLoadOfABrokenSceneKeepsTheOldSceneAndReportsIt) {
    scenes->scenes.push_back({"Main", [&](App& a) { Recorder(a.CreateObject("Keeper"), "Keeper"); }});
    scenes->scenes.push_back({"Broken", [&](App& a) {
        Recorder(a.CreateObject("Half"), "Half");
        // Thrown after Half was created, so the failed load leaves a partly built scene that has
        // to be discarded, and not merely an empty one.
        throw Error(ErrorKind::Data, "scenes/Broken.json: object 'Half', field 'speed': expected a number");
    }});
    std::vector<HookError> errors;
    app.OnHookError.Subscribe([&](const HookError& e) { errors.push_back(e); });
    app.LoadSceneNow(0);
    app.Step(kDt, kDt);
    Ref<Object> keeper(app.ActiveScene().Find("Keeper"));
    journal.Clear();
    app.LoadScene("Broken");
    app.Step(kDt, kDt);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].phase, FramePhase::SceneLoad);
    EXPECT_EQ(errors[0].kind, ErrorKind::Data);
    // The reported message puts the scene names in front and keeps the original text, so the file
    // and the field from the builder's error can still be found in it.
    EXPECT_NE(errors[0].message.find("Loading scene 'Broken' failed, scene 'Main' stays"), std::string::npos) << errors[0].message;
    EXPECT_NE(errors[0].message.find("scenes/Broken.json"), std::string::npos);
    EXPECT_NE(errors[0].message.find("'speed'"), std::string::npos);
    // The old scene plays on, untouched; nothing of the broken one is left or ran a hook.
    EXPECT_TRUE(keeper);
    EXPECT_EQ(app.ActiveScene().Name(), "Main");
    EXPECT_EQ(app.ObjectCount(), 1u);
    EXPECT_TRUE(journal.With("Half.").empty());
    // The prefix matches both OnDisable and OnDestroy, so this shows that the old scene was not
    // even partly torn down before the load failed.
    EXPECT_TRUE(journal.With("Keeper.OnD").empty());
    app.Step(kDt, kDt);
    EXPECT_EQ(journal.lines.back(), "Keeper.OnPostUpdate");
}

// ---------------------------------------------------------------- error routing

/// Throws "boom" from the hook it is told to.
class Thrower : public Component {
public:
    // Compared with the name each hook passes to Throw. As constructed it matches none of them, so
    // a Thrower does nothing until a test chooses a hook.
    std::string hook;
    void OnStart() override { Throw("OnStart"); }
    void OnUpdate(float) override { Throw("OnUpdate"); }
    void OnPostUpdate(float) override { Throw("OnPostUpdate"); }
    void OnDestroy() override { Throw("OnDestroy"); }
    Routine FailNextFrame() {
        co_await NextFrame();
        throw Error(ErrorKind::Data, "boom");
    }
    Routine FailAtEndOfFrame() {
        co_await WaitEndOfFrame();
        throw Error(ErrorKind::Data, "boom");
    }
    Routine DestroyThenFail() {
        co_await NextFrame();
        // The routine destroys the object it belongs to and then throws from its own body. Its
        // coroutine frame must outlive the component for that, and the error must still be
        // reported under the Routines phase.
        App::Current()->DestroyNow(GetObject());
        throw Error(ErrorKind::Data, "boom");
    }

private:
    void Throw(const char* h) {
        if (hook == h) throw Error(ErrorKind::Data, "boom");
    }
};

struct PhaseCase {
    const char* name;
    std::function<void(App&, Thrower&)> arrange;  ///< set up one failure in the next frame
    FramePhase phase;
};

class HookErrorPhases : public ::testing::TestWithParam<PhaseCase> {};

TEST_P(HookErrorPhases, EveryGuardedErrorReachesOnHookErrorWithItsPhase) {
    App app;
    Thrower& thrower = app.CreateObject("T").AddComponent<Thrower>();
    // The thrower goes through its start and first update without failing, so the errors collected
    // below come from what the case arranges.
    app.Step(kDt, kDt);
    std::vector<HookError> errors;
    app.OnHookError.Subscribe([&](const HookError& e) { errors.push_back(e); });
    GetParam().arrange(app, thrower);
    app.Step(kDt, kDt);
    // A second frame after the failing one: the list must still hold exactly one error, so each
    // case has to arrange a failure that does not repeat.
    app.Step(kDt, kDt);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].phase, GetParam().phase) << FramePhaseName(errors[0].phase);
    EXPECT_EQ(errors[0].kind, ErrorKind::Data);
    EXPECT_NE(errors[0].message.find("boom"), std::string::npos) << errors[0].message;
}

/// A scene source whose every scene fails to build.
class FailingScenes : public SceneSource {
public:
    int Count() const override { return 1; }
    int BuildIndexOf(std::string_view) const override { return 0; }
    std::string NameAt(int) const override { return "Broken"; }
    void Populate(App&, Scene&) override { throw Error(ErrorKind::Data, "boom"); }
};

INSTANTIATE_TEST_SUITE_P(
    Phases, HookErrorPhases,
    ::testing::Values(
        PhaseCase{"Input", [](App& a, Thrower&) {
                      a.AddPhaseHook(Phase::Input, [ran = false]() mutable {
                          // The flag lives in the mutable lambda and lasts between frames. In the
                          // first frame exchange returns false and the hook throws; in the second
                          // it returns true and the hook stays quiet.
                          if (!std::exchange(ran, true)) throw Error(ErrorKind::Data, "boom");
                      });
                  }, FramePhase::Input},
        PhaseCase{"StartPass", [](App& a, Thrower&) { a.CreateObject("S").AddComponent<Thrower>().hook = "OnStart"; },
                  FramePhase::StartPass},
        PhaseCase{"Update", [](App& a, Thrower& t) {
                      t.hook = "OnUpdate";
                      a.Destroy(t.GetObject());  // one failing update only
                  }, FramePhase::Update},
        PhaseCase{"Routines", [](App&, Thrower& t) { t.StartRoutine(t.FailNextFrame()); }, FramePhase::Routines},
        PhaseCase{"RoutineThatDestroyedItsObject", [](App&, Thrower& t) { t.StartRoutine(t.DestroyThenFail()); },
                  FramePhase::Routines},
        PhaseCase{"PostUpdate", [](App& a, Thrower& t) {
                      // Destruction is deferred to the frame's end, so the failing post-update
                      // still runs once and the object is gone before the next frame could repeat
                      // it.
                      t.hook = "OnPostUpdate";
                      a.Destroy(t.GetObject());
                  }, FramePhase::PostUpdate},
        PhaseCase{"EndOfFrame", [](App&, Thrower& t) { t.StartRoutine(t.FailAtEndOfFrame()); }, FramePhase::EndOfFrame},
        PhaseCase{"Destruction", [](App& a, Thrower& t) {
                      t.hook = "OnDestroy";
                      a.Destroy(t.GetObject());
                  }, FramePhase::Destruction},
        PhaseCase{"SceneLoad", [](App& a, Thrower&) {
                      // Replaces the App's source just before a deferred load. The builder then
                      // throws at the end of the next frame, inside Step, and not here.
                      a.SetSceneSource(std::make_unique<FailingScenes>());
                      a.LoadScene(0);
                  }, FramePhase::SceneLoad}),
    [](const auto& info) { return std::string(info.param.name); });

/// Sets a flag when it is freed, to see when the memory of a destroyed object goes.
class FreedFlag : public Component {
public:
    bool* freed = nullptr;
    // Writes through the pointer without a null check, so freed must be set right after the
    // component is added, and the bool must outlive the component.
    ~FreedFlag() override { *freed = true; }
};

/// True when an object destroyed now is freed at once, as it is when no hook scope is open.
bool FreedAtOnce(App& app) {
    bool freed = false;
    Object& o = app.CreateObject("O");
    o.AddComponent<FreedFlag>().freed = &freed;
    app.DestroyNow(o);
    return freed;
}

TEST_F(LifecycleTest, HookScopeClosesWhateverAHookThrows) {
    struct ThrowsAnything : Component {
        bool thrown = false;
        void OnUpdate(float) override {
            // An int slips past any handler for std::exception, so the guard must catch everything
            // to report the error and close its scope. It is thrown in the first frame alone,
            // which makes the expected error count 1.
            if (!std::exchange(thrown, true)) throw 42;  // not a std::exception
        }
    };
    int errors = 0;
    app.OnHookError.Subscribe([&](const HookError& e) {
        ++errors;
        EXPECT_NE(e.message.find("OnUpdate of"), std::string::npos) << e.message;
    });
    Object& bad = app.CreateObject("Bad");
    bad.AddComponent<ThrowsAnything>();
    app.Step(kDt, kDt);
    app.Step(kDt, kDt);
    EXPECT_EQ(errors, 1);
    app.DestroyNow(bad);
    EXPECT_TRUE(FreedAtOnce(app));
}

TEST_F(LifecycleTest, ErrorHandlerThatThrowsLeavesNoHookScopeOpen) {
    struct Fails : Component {
        void OnStart() override { throw Error(ErrorKind::Argument, "first"); }
    };
    app.OnHookError.Subscribe([](const HookError&) { throw std::runtime_error("the handler fails too"); });
    app.CreateObject("F").AddComponent<Fails>();
    // The handler's exception is not swallowed: it leaves Step and reaches the caller. The hook
    // scope has to be closed while the stack unwinds, which the next line checks by seeing memory
    // freed at once.
    EXPECT_THROW(app.Step(kDt, kDt), std::runtime_error);
    EXPECT_TRUE(FreedAtOnce(app));
}

TEST_F(LifecycleTest, StartPassThatNeverSettlesWarnsAndGoesOnNextFrame) {
    struct Chain : Component {
        int* started = nullptr;
        int left = 0;
        void OnStart() override {
            ++*started;
            if (left > 0) {
                // The new link is created inside the start pass and needs a start itself, so each
                // round of the pass starts one link and leaves one more for the next round.
                auto& next = App::Current()->CreateObject("Link").AddComponent<Chain>();
                next.started = started;
                next.left = left - 1;
            }
        }
    };
    CaptureLogSink capture;
    app.Logs().Attach(&capture);
    int started = 0;
    auto& first = app.CreateObject("Link").AddComponent<Chain>();
    first.started = &started;
    // 99 further links make a chain of 100. The first frame stops after 64 rounds with 64 started,
    // and the second starts the other 36, which is below the limit, so no second warning appears.
    first.left = 99;
    app.Step(kDt, kDt);
    EXPECT_EQ(started, 64);
    EXPECT_EQ(capture.Count(LogLevel::Warning, "The start pass stopped after 64 rounds"), 1);
    EXPECT_EQ(capture.Count(LogLevel::Warning, "on object 'Link'"), 1);
    app.Step(kDt, kDt);
    EXPECT_EQ(started, 100);
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
    app.Logs().Detach(&capture);
}

TEST(HierarchyTest, LookupsMatchDerivedTypesDepthFirstWithActiveOnlyOption) {
    struct Base : Component {};
    struct Derived : Base {};
    App app;
    Object& root = app.CreateObject("Root");
    Object& a = app.CreateObject("A", &root);
    Object& a1 = app.CreateObject("A1", &a);
    Object& b = app.CreateObject("B", &root);
    auto& d1 = a1.AddComponent<Derived>();
    auto& d2 = b.AddComponent<Derived>();
    auto& base = root.AddComponent<Base>();
    // Depth first, beginning with the root's own component, then A1 under A, then B. The search
    // asks for Base and finds the Derived ones too.
    EXPECT_EQ(root.GetComponentsInChildren<Base>(), (std::vector<Base*>{&base, &d1, &d2}));
    a.SetActive(false);
    // Switching off A hides d1 on A1 below it, although A1's own flag is untouched. Passing true
    // brings inactive objects back into the result.
    EXPECT_EQ(root.GetComponentsInChildren<Derived>(), (std::vector<Derived*>{&d2}));
    EXPECT_EQ(root.GetComponentsInChildren<Derived>(true), (std::vector<Derived*>{&d1, &d2}));
    EXPECT_EQ(a1.GetComponentInParent<Base>(true), &d1);
    // The search upward begins at the object itself, so B's own component is found before the Base
    // on Root.
    EXPECT_EQ(b.GetComponentInParent<Base>(), &d2);
    b.SetFirstSibling();
    EXPECT_EQ(root.Children().front(), &b);
    // FindChild takes a path relative to the object it is called on, without that object's name,
    // while Path() starts from the topmost object.
    EXPECT_EQ(root.FindChild("A/A1"), &a1);
    EXPECT_EQ(a1.Path(), "Root/A/A1");
}

TEST(HierarchyTest, ReparentingKeepsWorldOrLocalPose) {
    App app;
    Object& parent = app.CreateObject("P");
    parent.GetTransform().SetLocalPose({10, 0, 0}, Quat::Euler(0, 90, 0), {2, 2, 2});
    Object& keepWorld = app.CreateObject("W");
    keepWorld.GetTransform().SetPosition({1, 2, 3});
    // With true the world position must survive, so the local pose has to be worked out again to
    // cancel the parent's offset, turn and scale.
    keepWorld.SetParent(&parent, true);
    Vec3 p = keepWorld.GetTransform().Position();
    EXPECT_NEAR(p.x, 1, 1e-4);
    EXPECT_NEAR(p.y, 2, 1e-4);
    EXPECT_NEAR(p.z, 3, 1e-4);
    Object& keepLocal = app.CreateObject("L");
    keepLocal.GetTransform().SetLocalPosition({0, 0, 1});
    keepLocal.SetParent(&parent, false);
    // Under a parent turned +90° about y and scaled 2, local +z lands on world +x.
    Vec3 q = keepLocal.GetTransform().Position();
    // The local point (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0) and moved by the
    // parent's (10, 0, 0), which gives x = 12 and z = 0.
    EXPECT_NEAR(q.x, 12, 1e-4);
    EXPECT_NEAR(q.z, 0, 1e-4);
}

}  // namespace
