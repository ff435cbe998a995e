// Lifecycle order of objects and components: creation, enabling, start, ticking, destruction.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/App.h"
#include "tests/support/HookRecorder.h"

using namespace Engine;
using TestSupport::HookRecorder;
using TestSupport::Journal;

namespace {

constexpr float kDt = 1.0f / 60.0f;

/// A scene source built from a function, so lifecycle tests need no files.
class CodeScenes : public SceneSource {
public:
    std::vector<std::pair<std::string, std::function<void(App&)>>> scenes;
    int Count() const override { return static_cast<int>(scenes.size()); }
    int BuildIndexOf(std::string_view name) const override {
        for (size_t i = 0; i < scenes.size(); ++i)
            if (scenes[i].first == name) return static_cast<int>(i);
        return -1;
    }
    std::string NameAt(int i) const override { return scenes.at(static_cast<size_t>(i)).first; }
    void Populate(App& app, Scene&) override { scenes.at(static_cast<size_t>(app.ActiveScene().BuildIndex())).second(app); }
};

/// Runs a callback in its update; used to edit the world while the update pass iterates.
class OnUpdateDo : public Component {
public:
    std::function<void()> action;
    void OnUpdate(float) override {
        if (action) std::exchange(action, nullptr)();
    }
};

/// Runs a callback in OnCreate.
class OnCreateDo : public Component {
public:
    std::function<void(OnCreateDo&)> action;
    void OnCreate() override {
        if (action) action(*this);
    }
};

struct LifecycleTest : ::testing::Test {
    Journal journal;  // outlives the App: components log while the App tears them down
    App app;
    CodeScenes* scenes = nullptr;

    void SetUp() override {
        auto s = std::make_unique<CodeScenes>();
        scenes = s.get();
        app.SetSceneSource(std::move(s));
    }
    HookRecorder& Recorder(Object& o, const std::string& label) { return o.AddComponent<HookRecorder>(&journal, label); }
};

TEST_F(LifecycleTest, SceneLoadCreatesEverythingBeforeAnyStart) {
    scenes->scenes.push_back({"Main", [&](App& a) {
        Object& root = a.CreateObject("Root");
        Recorder(root, "A");
        Object& hidden = a.CreateObject("Hidden");
        hidden.SetActive(false);
        Recorder(hidden, "H");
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
    EXPECT_LT(journal.IndexOf("C.OnStart"), journal.IndexOf("A.OnUpdate"));
}

TEST_F(LifecycleTest, InstantiatingDuringPlayRunsCreateAndEnableInsideTheCall) {
    Object& spawner = app.CreateObject("Spawner");
    auto& up = spawner.AddComponent<OnUpdateDo>();
    app.Step(kDt, kDt);
    up.action = [&] {
        journal.Add("before");
        Object& o = app.CreateObject("New");
        Recorder(o, "N");
        journal.Add("after");
    };
    app.Step(kDt, kDt);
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
    std::vector<std::string> tail(journal.lines.end() - 4, journal.lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"C.OnDisable", "P.OnDisable", "C.OnDestroy", "P.OnDestroy"}));
    EXPECT_LT(journal.IndexOf("requested"), journal.IndexOf("C.OnDisable"));
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_THROW(parentRef->Name(), Error);
}

TEST_F(LifecycleTest, ObjectCountFollowsCreationAndDestruction) {
    EXPECT_EQ(app.ObjectCount(), 0u);
    Object& parent = app.CreateObject("P");
    app.CreateObject("C", &parent);
    app.CreateObject("Other");
    EXPECT_EQ(app.ObjectCount(), 3u);
    app.DestroyNow(parent);
    EXPECT_EQ(app.ObjectCount(), 1u);
}

TEST_F(LifecycleTest, EditsDuringUpdateNeitherSkipNorDoubleTick) {
    std::vector<HookRecorder*> recs;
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
    EXPECT_EQ(recs[7]->updates, 2);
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
    EXPECT_EQ(deep.updates, 1);
    EXPECT_EQ(late.updates, 0);
    root.SetActive(true);
    app.Step(kDt, kDt);
    EXPECT_EQ(deep.updates, 2);
    EXPECT_EQ(late.updates, 1);
    mid.SetActive(false);
    app.Step(kDt, kDt);
    EXPECT_EQ(deep.updates, 2);
}

TEST_F(LifecycleTest, ComponentsOfInactiveObjectsStartOnActivation) {
    Object& o = app.CreateObject("O");
    o.SetActive(false);
    auto& r = Recorder(o, "R");
    app.Step(kDt, kDt);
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
    app.Step(kDt, kDt);
    EXPECT_FALSE(ref);
    EXPECT_EQ(o.GetComponent<HookRecorder>(), nullptr);
    EXPECT_EQ(journal.lines.back(), "R.OnDestroy");
    EXPECT_THROW(app.Destroy(o.GetTransform()), Error);
}

TEST_F(LifecycleTest, DelayedDestroyCountsScaledTimeEvenWhileInactive) {
    Object& o = app.CreateObject("O");
    Ref<Object> ref(&o);
    app.Destroy(o, 2.0);
    o.SetActive(false);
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
        if (builds == 1) {
            Object& keeper = a.CreateObject("Keeper");
            Recorder(keeper, "Keeper").updates = 41;
            a.KeepAcrossLoads(keeper);
        }
    }});
    app.LoadSceneNow(0);
    Ref<Object> bound(app.ActiveScene().Find("Bound"));
    Ref<Object> keeper(app.PersistentScene().Find("Keeper"));
    app.Step(kDt, kDt);
    app.LoadScene(app.ActiveScene().BuildIndex());
    app.Step(kDt, kDt);  // the load happens at this frame's end
    EXPECT_FALSE(bound);
    ASSERT_TRUE(keeper);
    EXPECT_EQ(keeper->GetComponent<HookRecorder>()->updates, 43);
    EXPECT_NE(app.ActiveScene().Find("Bound"), nullptr);
    EXPECT_EQ(builds, 2);
}

TEST_F(LifecycleTest, ImmediateDestructionInsideCreationSkipsTheRestOfThatObject) {
    scenes->scenes.push_back({"Main", [&](App& a) {
        Object& dup = a.CreateObject("Duplicate");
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
    for (const auto& [phase, name] : phases) app.AddPhaseHook(phase, [this, name = std::string(name)] { journal.Add(name); });
    Recorder(app.CreateObject("A"), "A");
    journal.Clear();
    app.Step(kDt, kDt);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"Input", "BeforeStart", "A.OnStart", "A.OnUpdate", "Tweens", "Navigation",
                                                       "A.OnPostUpdate", "AfterPostUpdate", "Render", "EndOfFrame"}));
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
    EXPECT_EQ(root.GetComponentsInChildren<Base>(), (std::vector<Base*>{&base, &d1, &d2}));
    a.SetActive(false);
    EXPECT_EQ(root.GetComponentsInChildren<Derived>(), (std::vector<Derived*>{&d2}));
    EXPECT_EQ(root.GetComponentsInChildren<Derived>(true), (std::vector<Derived*>{&d1, &d2}));
    EXPECT_EQ(a1.GetComponentInParent<Base>(true), &d1);
    EXPECT_EQ(b.GetComponentInParent<Base>(), &d2);
    b.SetFirstSibling();
    EXPECT_EQ(root.Children().front(), &b);
    EXPECT_EQ(root.FindChild("A/A1"), &a1);
    EXPECT_EQ(a1.Path(), "Root/A/A1");
}

TEST(HierarchyTest, ReparentingKeepsWorldOrLocalPose) {
    App app;
    Object& parent = app.CreateObject("P");
    parent.GetTransform().SetLocalPose({10, 0, 0}, Quat::Euler(0, 90, 0), {2, 2, 2});
    Object& keepWorld = app.CreateObject("W");
    keepWorld.GetTransform().SetPosition({1, 2, 3});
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
    EXPECT_NEAR(q.x, 12, 1e-4);
    EXPECT_NEAR(q.z, 0, 1e-4);
}

}  // namespace
