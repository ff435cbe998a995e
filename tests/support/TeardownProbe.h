// TeardownProbe: the calls game code may make on an object while it is being destroyed, as one
// table shared by the lifecycle, routine and tween tests, each of which runs every call from one
// kind of code of the dying object (its OnDisable, its OnDestroy, a routine step, a signal handler,
// a tween callback). Run under AddressSanitizer, a call that corrupts memory fails there.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "tests/support/HookRecorder.h"

namespace TestSupport {

/// What the probe does to the dying object "Dying" (child "Dying/Child", a root "Outside" nearby).
enum class TeardownCall {
    AddComponent,     ///< a component on the dying object
    CreateChild,      ///< CreateObject("Spawned", dying)
    ReparentInto,     ///< Outside->SetParent(dying)
    ReparentOut,      ///< Child->SetParent(Outside)
    DestroyNowSelf,   ///< DestroyNow(dying) again
    DestroyLater,     ///< Destroy(dying)
    DestroyNowChild,  ///< DestroyNow(child)
    DestroyComponent, ///< Destroy(recorder of the dying object)
    Deactivate,       ///< dying->SetActive(false)
    StartRoutine,     ///< a routine on the probe
    TouchMembers,     ///< DestroyNow(dying), then write the probe's own members
};

/// One row: the call, and the text its refusal contains (nullptr: the call goes through).
struct TeardownCase {
    TeardownCall call;
    const char* name;
    const char* refusal;
};
inline std::ostream& operator<<(std::ostream& out, const TeardownCase& c) { return out << c.name; }

/// Every call: the tree keeps its shape, destroying again is harmless, members stay readable.
inline std::vector<TeardownCase> TeardownCases() {
    return {
        {TeardownCall::AddComponent, "AddComponent", "Object 'Dying' is being destroyed: AddComponent is refused"},
        {TeardownCall::CreateChild, "CreateChild", "Object 'Dying' is being destroyed: CreateObject('Spawned') under it is refused"},
        {TeardownCall::ReparentInto, "ReparentInto", "Object 'Dying' is being destroyed: SetParent of 'Outside' into it is refused"},
        {TeardownCall::ReparentOut, "ReparentOut", "Object 'Dying/Child' is being destroyed: SetParent"},
        {TeardownCall::DestroyNowSelf, "DestroyNowSelf", nullptr},
        {TeardownCall::DestroyLater, "DestroyLater", nullptr},
        {TeardownCall::DestroyNowChild, "DestroyNowChild", nullptr},
        {TeardownCall::DestroyComponent, "DestroyComponent", nullptr},
        {TeardownCall::Deactivate, "Deactivate", nullptr},
        {TeardownCall::StartRoutine, "StartRoutine", "of object 'Dying' is being destroyed: StartRoutine is refused"},
        {TeardownCall::TouchMembers, "TouchMembers", nullptr},
    };
}

/// Where on the dying object the call is made.
enum class TeardownHook { None, OnDisable, OnDestroy };

class TeardownWorld;

/// The component on "Dying" that makes the call: from its OnDisable or OnDestroy, or from Die(),
/// which a routine step, a signal handler or a tween callback calls. Die() destroys the object at
/// once and then reads the probe's own members, so their memory must outlive the call.
class TeardownProbe : public Engine::Component {
public:
    TeardownWorld* world = nullptr;
    TeardownCall call = TeardownCall::TouchMembers;
    TeardownHook hook = TeardownHook::None;
    std::string scratch;

    void OnDisable() override;
    void OnDestroy() override;
    /// DestroyNow of its own object, then the call.
    void Die();
    /// A routine whose second step is Die().
    Engine::Routine DieNextFrame() {
        co_await Engine::NextFrame();
        Die();
        co_await Engine::NextFrame();
    }
    Engine::Routine Idle() { co_await Engine::NextFrame(); }
};

/// The objects and the record of what happened.
class TeardownWorld {
public:
    TeardownWorld(Engine::App& app, const TeardownCase& c, TeardownHook hook) : app_(app), case_(c) {
        outside_ = &app.CreateObject("Outside");
        outside_->AddComponent<HookRecorder>(&journal, "O");
        objectsBefore_ = app.ObjectCount();
        handlesBefore_ = Engine::HandleTable::LiveCount();
        dying_ = &app.CreateObject("Dying");
        recorder_ = &dying_->AddComponent<HookRecorder>(&journal, "D");
        child_ = &app.CreateObject("Child", dying_);
        child_->AddComponent<HookRecorder>(&journal, "C");
        probe_ = &dying_->AddComponent<TeardownProbe>();
        probe_->world = this;
        probe_->call = c.call;
        probe_->hook = hook;
        dyingRef_ = dying_;
        childRef_ = child_;
        outsideRef_ = outside_;
    }
    /// Outside's recorder writes to the journal here: it goes before the journal does.
    ~TeardownWorld() {
        if (outsideRef_) app_.DestroyNow(*outsideRef_);
    }
    TeardownWorld(const TeardownWorld&) = delete;
    TeardownWorld& operator=(const TeardownWorld&) = delete;

    Journal journal;
    /// "done", or the text of the error that refused the call; empty before it ran.
    std::string outcome;

    Engine::Object& Dying() const { return *dying_; }
    TeardownProbe& Probe() const { return *probe_; }

    /// Makes the call and records the outcome. Runs inside the dying object's code, so the raw
    /// pointers below are still memory even when the objects are dead already.
    void Attempt() {
        try {
            Run();
            outcome = "done";
        } catch (const Engine::Error& e) {
            outcome = e.what();
        }
    }

    /// After the teardown and a frame: each hook once, nothing left over, the outcome as listed.
    void ExpectCleanTeardown() {
        EXPECT_FALSE(dyingRef_);
        EXPECT_FALSE(childRef_);
        ASSERT_TRUE(outsideRef_);
        EXPECT_EQ(outsideRef_->Parent(), nullptr);
        EXPECT_TRUE(outsideRef_->Children().empty());
        for (const char* line : {"D.OnDisable", "D.OnDestroy", "C.OnDisable", "C.OnDestroy"})
            EXPECT_EQ(std::count(journal.lines.begin(), journal.lines.end(), line), 1) << line;
        EXPECT_TRUE(journal.With("Added.").empty());
        EXPECT_TRUE(journal.With("O.OnD").empty());
        EXPECT_EQ(app_.ObjectCount(), objectsBefore_);
        EXPECT_EQ(Engine::HandleTable::LiveCount(), handlesBefore_);
        if (case_.refusal) {
            EXPECT_NE(outcome.find(case_.refusal), std::string::npos) << outcome;
        } else {
            EXPECT_EQ(outcome, "done");
        }
    }

private:
    void Run() {
        switch (case_.call) {
            case TeardownCall::AddComponent: dying_->AddComponent<HookRecorder>(&journal, "Added"); break;
            case TeardownCall::CreateChild: app_.CreateObject("Spawned", dying_); break;
            case TeardownCall::ReparentInto: outside_->SetParent(dying_); break;
            case TeardownCall::ReparentOut: child_->SetParent(outside_); break;
            case TeardownCall::DestroyNowSelf: app_.DestroyNow(*dying_); break;
            case TeardownCall::DestroyLater: app_.Destroy(*dying_); break;
            case TeardownCall::DestroyNowChild: app_.DestroyNow(*child_); break;
            case TeardownCall::DestroyComponent: app_.Destroy(*recorder_); break;
            case TeardownCall::Deactivate: dying_->SetActive(false); break;
            case TeardownCall::StartRoutine: probe_->StartRoutine(probe_->Idle()); break;
            case TeardownCall::TouchMembers:
                app_.DestroyNow(*dying_);
                probe_->scratch.assign(64, 'x');
                probe_->scratch += probe_->world == this ? "!" : "?";
                break;
        }
    }

    Engine::App& app_;
    TeardownCase case_;
    Engine::Object* outside_ = nullptr;
    Engine::Object* dying_ = nullptr;
    Engine::Object* child_ = nullptr;
    HookRecorder* recorder_ = nullptr;
    TeardownProbe* probe_ = nullptr;
    Engine::Ref<Engine::Object> dyingRef_, childRef_, outsideRef_;
    size_t objectsBefore_ = 0;
    size_t handlesBefore_ = 0;
};

inline void TeardownProbe::OnDisable() {
    if (hook == TeardownHook::OnDisable) world->Attempt();
}
inline void TeardownProbe::OnDestroy() {
    if (hook == TeardownHook::OnDestroy) world->Attempt();
}
inline void TeardownProbe::Die() {
    Engine::App::Current()->DestroyNow(GetObject());
    world->Attempt();  // `world` is a member of this (now dead) component
}

}  // namespace TestSupport
