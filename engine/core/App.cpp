// App: object store, construction batches, the frame phases, destruction and scene loads.
#include "engine/core/App.h"

#include <algorithm>
#include <atomic>

#include "engine/core/Format.h"

namespace Engine {

namespace {
App* g_current = nullptr;
}

App* App::Current() { return g_current; }

namespace detail {
App* OpenHookScope() {
    App* app = g_current;
    if (app) ++app->hookDepth_;
    return app;
}
void CloseHookScope(App* app) {
    if (app && --app->hookDepth_ == 0 && !app->graveyard_.empty()) app->ReleaseGraveyard();
}
}  // namespace detail

const char* FramePhaseName(FramePhase phase) {
    switch (phase) {
        case FramePhase::None: return "outside a frame";
        case FramePhase::Input: return "input";
        case FramePhase::StartPass: return "start pass";
        case FramePhase::Update: return "update";
        case FramePhase::Routines: return "routines";
        case FramePhase::Tweens: return "tweens";
        case FramePhase::Navigation: return "navigation";
        case FramePhase::PostUpdate: return "post-update";
        case FramePhase::AfterPostUpdate: return "after post-update";
        case FramePhase::Render: return "render";
        case FramePhase::EndOfFrame: return "end of frame";
        case FramePhase::Destruction: return "destruction";
        case FramePhase::SceneLoad: return "scene load";
    }
    return "?";
}

App::App()
    : activeScene_(std::make_unique<Scene>("", -1)),
      persistentScene_(std::make_unique<Scene>("KeptAcrossLoads", -1)) {
    previous_ = g_current;
    g_current = this;
    objects_.emplace_back();  // store index 0 stays empty
}

App::~App() {
    // Components may talk to services while they die: objects first, then services, newest first.
    closing_ = true;
    DestroySceneObjects(*activeScene_);
    DestroySceneObjects(*persistentScene_);
    for (auto it = serviceOrder_.rbegin(); it != serviceOrder_.rend(); ++it) services_[*it].reset();
    g_current = previous_;
}

size_t App::NextServiceIndex() {
    static std::atomic<size_t> next{0};
    return next++;
}

void App::AddPhaseHook(Phase phase, std::function<void()> fn) { phaseHooks_[static_cast<int>(phase)].push_back(std::move(fn)); }

void App::RunPhase(Phase phase) {
    auto& hooks = phaseHooks_[static_cast<int>(phase)];
    if (hooks.empty()) return;
    HookScope scope(*this);  // services call into components (handlers, observers, setters)
    for (size_t i = 0; i < hooks.size(); ++i) {
        try {
            hooks[i]();
        } catch (const Error& e) {
            ReportError(e.Kind(), Format("Engine {0} phase failed: {1}", FramePhaseName(phase_), e.what()));
        } catch (const std::exception& e) {
            ReportError(ErrorKind::Argument, Format("Engine {0} phase failed: {1}", FramePhaseName(phase_), e.what()));
        }
    }
}

// ---------------------------------------------------------------- construction

ConstructionBatch::ConstructionBatch(App& app) : app_(app), outer_(app.batch_) { app.batch_ = this; }

ConstructionBatch::~ConstructionBatch() {
    if (!done_) Abort();
}

void ConstructionBatch::Commit() {
    if (done_) return;
    done_ = true;
    app_.batch_ = outer_;
    if (outer_) {
        outer_->objects_.insert(outer_->objects_.end(), objects_.begin(), objects_.end());
        outer_->components_.insert(outer_->components_.end(), components_.begin(), components_.end());
        return;
    }
    app_.RunCreationHooks(components_);
}

void ConstructionBatch::Abort() {
    if (done_) return;
    done_ = true;
    app_.batch_ = outer_;
    // Newest first, so children go before parents; nothing of it ever ran a hook.
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
        auto* obj = static_cast<Object*>(HandleTable::Resolve(*it));
        if (!obj) continue;
        obj->DetachFromSiblings();
        for (auto& c : obj->components_) {
            app_.routines_.StopAll(*c);
            app_.RemoveFromTickLists(*c);
        }
        for (Object* child : obj->children_) child->parent_ = nullptr;
        app_.FreeObject(*obj);
    }
}

Object& App::CreateObject(std::string name, Object* parent) {
    if (closing_) throw Error(ErrorKind::Argument, "The App is closing: CreateObject('" + name + "') is refused");
    if (parent && parent->tearingDown_) parent->RefuseWhileTearingDown(("CreateObject('" + name + "') under it").c_str());
    Scene* scene = parent ? parent->scene_ : activeScene_.get();
    std::unique_ptr<Object> owned(new Object(std::move(name), scene));
    Object& obj = *owned;
    if (!freeObjectSlots_.empty()) {
        obj.storeIndex_ = freeObjectSlots_.back();
        freeObjectSlots_.pop_back();
        objects_[obj.storeIndex_] = std::move(owned);
    } else {
        obj.storeIndex_ = objects_.size();
        objects_.push_back(std::move(owned));
    }
    if (batch_) batch_->objects_.push_back(obj.Handle());
    obj.transform_ = &obj.AddComponent<Transform>();
    obj.transform_->typeName_ = "Engine.Transform";
    if (parent) {
        obj.parent_ = parent;
        parent->children_.push_back(&obj);
        obj.activeInHierarchy_ = parent->activeInHierarchy_;
        obj.transform_->objectActive_ = obj.activeInHierarchy_;
    } else {
        scene->roots_.push_back(&obj);
    }
    return obj;
}

void App::ComponentAttached(Component& c) {
    c.creationSeq_ = ++creationSeq_;
    if (c.hookBits_ & kHookUpdate) {
        c.tickSlot_[0] = update_.items.size();
        update_.items.push_back(&c);
    }
    if (c.hookBits_ & kHookPostUpdate) {
        c.tickSlot_[1] = postUpdate_.items.size();
        postUpdate_.items.push_back(&c);
    }
    if (c.isTransform_) {
        c.created_ = true;
        return;
    }
    if (batch_) {
        batch_->components_.push_back(Ref<Component>(&c));
        return;
    }
    RunCreationHooks({Ref<Component>(&c)});
}

void App::RunCreationHooks(const std::vector<Ref<Component>>& components) {
    for (const auto& ref : components) {
        Component* c = ref.Get();
        if (!c || c->created_ || c->destroying_) continue;
        c->created_ = true;
        Guard(*c, "OnCreate", [&] { c->OnCreate(); });
    }
    for (const auto& ref : components) {
        Component* c = ref.Get();
        if (!c || c->destroying_ || c->enabledHooked_ || !c->IsActiveAndEnabled()) continue;
        c->enabledHooked_ = true;
        Guard(*c, "OnEnable", [&] { c->OnEnable(); });
        if (!c->started_) startQueue_.push_back(ref);
    }
}

void App::ComponentEnabledChanged(Component& c) {
    if (!c.created_ || c.destroying_) return;
    if (c.IsActiveAndEnabled() && !c.enabledHooked_) {
        c.enabledHooked_ = true;
        Guard(c, "OnEnable", [&] { c.OnEnable(); });
        if (!c.started_) startQueue_.push_back(Ref<Component>(&c));
    } else if (!c.IsActiveAndEnabled() && c.enabledHooked_) {
        c.enabledHooked_ = false;
        Guard(c, "OnDisable", [&] { c.OnDisable(); });
    }
}

void App::ObjectActivityChanged(Object& obj, bool nowActive) {
    std::vector<Ref<Component>> comps;
    comps.reserve(obj.components_.size());
    for (auto& c : obj.components_) comps.emplace_back(c.get());
    for (auto& ref : comps) {
        Component* c = ref.Get();
        if (!c || !c->created_ || c->destroying_) continue;
        if (!nowActive) routines_.StopAll(*c);
        if (nowActive && c->IsEnabled() && !c->enabledHooked_) {
            c->enabledHooked_ = true;
            Guard(*c, "OnEnable", [&] { c->OnEnable(); });
            if (!c->started_) startQueue_.push_back(ref);
        } else if (!nowActive && c->enabledHooked_) {
            c->enabledHooked_ = false;
            Guard(*c, "OnDisable", [&] { c->OnDisable(); });
        }
    }
}

void App::ReportHookError(Component& c, const char* hook, const char* what, ErrorKind kind) {
    std::string objectName = c.object_ ? c.object_->Path() : std::string("?");
    ReportError(kind, Format("{0} of {1} on object '{2}' failed: {3}", hook, c.TypeName(), objectName, what));
}

void App::ReportError(ErrorKind kind, std::string message) {
    Log::Error(message);
    OnHookError.Raise(HookError{phase_, kind, std::move(message)});
}

void App::NotifyEdited(Component& c) {
    Guard(c, "OnEdited", [&] { c.OnEdited(); });
}

// ---------------------------------------------------------------- frame

void App::Step(float rawDelta, float realDelta) {
    PhaseScope frame(*this, FramePhase::Input);  // errors name the step of the frame they come from
    Transform::RestartMovedJournal();  // what moves from here on is what this frame moved
    clock_.Advance(rawDelta, realDelta);
    RunPhase(Phase::Input);
    phase_ = FramePhase::StartPass;
    RunPhase(Phase::BeforeStart);
    RunStartPass();
    phase_ = FramePhase::Update;
    RunTick(update_, false, clock_.delta);
    phase_ = FramePhase::Routines;
    routines_.ResumeDue(*this);
    phase_ = FramePhase::Tweens;
    RunPhase(Phase::Tweens);
    phase_ = FramePhase::Navigation;
    RunPhase(Phase::Navigation);
    phase_ = FramePhase::PostUpdate;
    RunTick(postUpdate_, true, clock_.delta);
    phase_ = FramePhase::AfterPostUpdate;
    RunPhase(Phase::AfterPostUpdate);
    phase_ = FramePhase::Render;
    RunPhase(Phase::Render);
    phase_ = FramePhase::EndOfFrame;
    routines_.ResumeEndOfFrame(*this);
    RunPhase(Phase::EndOfFrame);
    phase_ = FramePhase::Destruction;
    QueueDueDelayedDestroys();
    RunDeferredDestruction();
    phase_ = FramePhase::SceneLoad;
    RunPendingSceneLoad();
}

void App::RunPendingSceneLoad() {
    if (pendingScene_ < 0) return;
    const int index = std::exchange(pendingScene_, -1);
    std::string label = Format("#{0}", index);
    try {
        label = Format("'{0}'", RequireSceneSource().NameAt(index));
        LoadSceneNow(index);
    } catch (const std::exception& e) {
        // The old scene is still there (nothing of the new one was kept): play goes on in it.
        auto* err = dynamic_cast<const Error*>(&e);
        ReportError(err ? err->Kind() : ErrorKind::Argument,
                    Format("Loading scene {0} failed, scene '{1}' stays: {2}", label, activeScene_->Name(), e.what()));
    }
}

void App::RunStartPass() {
    // Starting a component may enable others that start in the same pass; a chain that never
    // settles must not hang the frame, so the pass gives up after a number of rounds.
    constexpr int kMaxRounds = 64;
    int round = 0;
    for (; round < kMaxRounds && !startQueue_.empty(); ++round) {
        std::vector<Ref<Component>> batch;
        batch.swap(startQueue_);
        std::erase_if(batch, [](const Ref<Component>& r) { return !r || r->started_; });
        const Scene& scene = *activeScene_;
        std::stable_sort(batch.begin(), batch.end(), [&](const Ref<Component>& a, const Ref<Component>& b) {
            int ra = scene.StartRank(a->TypeName()), rb = scene.StartRank(b->TypeName());
            if (ra != rb) return ra < rb;
            return a->creationSeq_ < b->creationSeq_;
        });
        for (auto& ref : batch) {
            Component* c = ref.Get();
            if (!c || c->started_ || c->destroying_ || !c->IsActiveAndEnabled()) continue;
            c->started_ = true;
            Guard(*c, "OnStart", [&] { c->OnStart(); });
        }
    }
    if (round < kMaxRounds) return;
    Component* first = nullptr;
    size_t waiting = 0;
    for (const auto& ref : startQueue_) {
        if (!ref || ref->started_) continue;
        if (!first) first = ref.Get();
        ++waiting;
    }
    if (first)
        Log::Warning(Format("The start pass stopped after {0} rounds: OnStart hooks keep enabling components that have "
                            "not started; {1} wait for the next frame (the first: {2} on object '{3}')",
                            kMaxRounds, waiting, first->TypeName(), first->GetObject().Path()));
}

void App::RunTick(TickList& list, bool post, float dt) {
    const size_t count = list.items.size();  // components added during the pass wait for next frame
    for (size_t i = 0; i < count; ++i) {
        Component* c = list.items[i];
        // The object's activity is mirrored in the component: reading the object here would cost
        // a cache miss per tick on large scenes.
        if (!c || !c->started_ || c->destroying_ || !c->IsEnabled() || !c->objectActive_) continue;
        if (post) {
            Guard(*c, "OnPostUpdate", [&] { c->OnPostUpdate(dt); });
        } else {
            Guard(*c, "OnUpdate", [&] { c->OnUpdate(dt); });
        }
    }
    list.Compact();
}

void App::TickList::Compact() {
    if (holes == 0) return;
    size_t w = 0;
    for (size_t r = 0; r < items.size(); ++r) {
        if (!items[r]) continue;
        items[w] = items[r];
        items[w]->tickSlot_[which] = w;  // positions stay exact, so removal needs no search
        ++w;
    }
    items.resize(w);
    holes = 0;
}

void App::RemoveFromTickLists(Component& c) {
    TickList* lists[2] = {&update_, &postUpdate_};
    for (int k = 0; k < 2; ++k) {
        if (c.tickSlot_[k] == SIZE_MAX) continue;
        auto& items = lists[k]->items;
        size_t i = c.tickSlot_[k];
        if (i < items.size() && items[i] == &c) {
            items[i] = nullptr;
            ++lists[k]->holes;
        }
        c.tickSlot_[k] = SIZE_MAX;
    }
}

void App::Pause(bool paused) {
    std::vector<Ref<Component>> all;
    for (auto& o : objects_)
        if (o && o->activeInHierarchy_)
            for (auto& c : o->components_) all.emplace_back(c.get());
    std::sort(all.begin(), all.end(), [](const Ref<Component>& a, const Ref<Component>& b) {
        return a.RawUnchecked()->creationSeq_ < b.RawUnchecked()->creationSeq_;
    });
    for (auto& ref : all)
        if (Component* c = ref.Get(); c && c->created_) Guard(*c, "OnPause", [&] { c->OnPause(paused); });
}

// ---------------------------------------------------------------- destruction
//
// One rule holds everywhere: from the moment an object's teardown starts, its tree keeps its shape
// (no components added, no children created under it, nothing reparented into or out of it), each
// component hears OnDisable (when enabled) and OnDestroy exactly once, and the memory of everything
// freed stays until the outermost hook scope closes. Teardowns nest safely: destroying an object
// whose teardown already runs does nothing more.

void App::Destroy(Object& obj) {
    if (obj.destroying_) return;
    obj.destroying_ = true;
    destroyQueue_.push_back(obj.Handle());
}

void App::Destroy(Object& obj, double seconds) {
    if (seconds <= 0) return Destroy(obj);
    delayed_.push_back({Ref<Object>(&obj), clock_.time + seconds});
}

void App::Destroy(Component& c) {
    if (c.isTransform_)
        throw Error(ErrorKind::Argument, "A transform can not be destroyed; destroy its object '" + c.GetObject().Name() + "'");
    destroyQueue_.push_back(c.Handle());
}

void App::DestroyNow(Object& obj) { DestroyTree(obj); }

void App::QueueDueDelayedDestroys() {
    if (delayed_.empty()) return;
    std::vector<Ref<Object>> due;
    std::erase_if(delayed_, [&](const DelayedDestroy& d) {
        if (!d.target) return true;
        if (clock_.time + 1e-6 < d.dueTime) return false;
        due.push_back(d.target);
        return true;
    });
    for (auto& r : due)
        if (r) Destroy(*r);
}

void App::RunDeferredDestruction() {
    for (size_t i = 0; i < destroyQueue_.size(); ++i) {  // hooks may queue more
        void* target = HandleTable::Resolve(destroyQueue_[i]);
        if (!target) continue;
        auto* h = static_cast<Handled*>(target);
        if (auto* obj = dynamic_cast<Object*>(h)) {
            DestroyTree(*obj);
        } else if (auto* c = dynamic_cast<Component*>(h)) {
            DestroyComponentNow(*c);
        }
    }
    destroyQueue_.clear();
}

void App::CollectTeardownOrder(Object& root, std::vector<Object*>& out) {
    // Children before parents, siblings in order, without recursion: trees may be very deep.
    // Visiting parents first with the last child first and reversing gives exactly that order.
    // A subtree whose own teardown already runs (it started this one from a hook) is left to it.
    const size_t begin = out.size();
    std::vector<Object*> stack{&root};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        out.push_back(o);
        for (Object* child : o->children_)
            if (!child->tearingDown_) stack.push_back(child);
    }
    std::reverse(out.begin() + static_cast<std::ptrdiff_t>(begin), out.end());
}

void App::DestroyTree(Object& root) {
    if (root.storeIndex_ == 0 || !root.IsAliveHandle() || root.tearingDown_) return;
    HookScope scope(*this);  // nothing freed below goes before this teardown is over
    std::vector<Object*> order;
    CollectTeardownOrder(root, order);
    std::vector<Ref<Component>> components;  // the snapshot every step walks
    for (Object* o : order) {
        o->destroying_ = true;
        o->tearingDown_ = true;
        ++o->componentsVersion_;
        for (auto& c : o->components_) {
            c->destroying_ = true;
            components.emplace_back(c.get());
        }
    }
    for (auto& ref : components) {
        Component* c = ref.Get();
        if (!c) continue;
        routines_.StopAll(*c);
        if (c->enabledHooked_) {
            c->enabledHooked_ = false;
            Guard(*c, "OnDisable", [&] { c->OnDisable(); });
        }
    }
    for (auto& ref : components) {
        Component* c = ref.Get();
        if (!c || !c->created_ || c->destroyHooked_) continue;
        c->destroyHooked_ = true;
        Guard(*c, "OnDestroy", [&] { c->OnDestroy(); });
    }
    root.DetachFromSiblings();
    for (auto& ref : components)
        if (Component* c = ref.Get()) RemoveFromTickLists(*c);
    for (Object* o : order) FreeObject(*o);
}

void App::DestroyComponentNow(Component& c) {
    if (c.destroying_) return;
    HookScope scope(*this);
    c.destroying_ = true;
    ++c.object_->componentsVersion_;
    Ref<Component> ref(&c);
    routines_.StopAll(c);
    if (c.enabledHooked_) {
        c.enabledHooked_ = false;
        Guard(c, "OnDisable", [&] { c.OnDisable(); });
    }
    if (c.created_ && !c.destroyHooked_) {
        c.destroyHooked_ = true;
        Guard(c, "OnDestroy", [&] { c.OnDestroy(); });
    }
    if (!ref) return;  // a hook destroyed its object, and the component with it
    RemoveFromTickLists(c);
    auto& comps = c.object_->components_;
    auto it = std::find_if(comps.begin(), comps.end(), [&](auto& p) { return p.get() == &c; });
    if (it == comps.end()) return;
    std::unique_ptr<Component> owned = std::move(*it);
    comps.erase(it);
    owned->Kill();
    Bury(std::move(owned));
}

void App::FreeObject(Object& obj) {
    size_t index = obj.storeIndex_;
    if (index == 0) return;
    obj.storeIndex_ = 0;
    obj.children_.clear();
    obj.Kill();
    for (auto& c : obj.components_) c->Kill();
    Bury(std::move(objects_[index]));
    freeObjectSlots_.push_back(index);
}

void App::Bury(std::unique_ptr<Handled> dead) {
    if (hookDepth_ > 0) graveyard_.push_back(std::move(dead));
    // else it is freed here, on leaving
}

void App::ReleaseGraveyard() {
    // Newest first; a destructor that destroys more (at depth 0 that is freed at once) is harmless.
    while (!graveyard_.empty()) {
        std::unique_ptr<Handled> last = std::move(graveyard_.back());
        graveyard_.pop_back();
    }
}

void App::KeepAcrossLoads(Object& obj) {
    Object* root = &obj;
    while (root->parent_) root = root->parent_;
    if (root->scene_ == persistentScene_.get()) return;
    std::erase(root->scene_->roots_, root);
    persistentScene_->roots_.push_back(root);
    std::vector<Object*> stack{root};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        o->scene_ = persistentScene_.get();
        stack.insert(stack.end(), o->children_.begin(), o->children_.end());
    }
}

// ---------------------------------------------------------------- scenes

void App::DestroySceneObjects(Scene& scene) {
    HookScope scope(*this);
    // Roots go first to last. The list is turned round once, so the next root to go is always at
    // its end and the whole scene goes in linear time (its hooks see the dying scene's roots in
    // reverse order). Roots that appear meanwhile (an object reparented to the root) go too; a
    // root whose teardown already runs (the load was asked for from one of its hooks) is left to it.
    auto& roots = scene.roots_;
    std::reverse(roots.begin(), roots.end());
    for (;;) {
        auto it = std::find_if(roots.rbegin(), roots.rend(), [](const Object* o) { return !o->tearingDown_; });
        if (it == roots.rend()) break;
        DestroyTree(**it);
    }
}

SceneSource& App::RequireSceneSource() const {
    if (!sceneSource_) throw Error(ErrorKind::MissingObject, "No scene source: set one before loading scenes");
    return *sceneSource_;
}

int App::BuildIndexOf(std::string_view name) const {
    int index = RequireSceneSource().BuildIndexOf(name);
    if (index < 0) throw Error(ErrorKind::Argument, "Scene '" + std::string(name) + "' is not in scenes/build.json");
    return index;
}

void App::LoadScene(std::string_view name) { LoadScene(BuildIndexOf(name)); }

void App::LoadSceneNow(std::string_view name) { LoadSceneNow(BuildIndexOf(name)); }

namespace {
/// Keeps a replaced scene's memory while hook scopes are open: a hook that loaded a scene may
/// still ask its own (dead) object for its scene before it returns.
struct RetiredScene final : Handled {
    explicit RetiredScene(std::unique_ptr<Scene> s) : scene(std::move(s)) {}
    std::unique_ptr<Scene> scene;
};
}  // namespace

void App::LoadSceneNow(int buildIndex) {
    RequireSceneSource();
    if (inLoad_) throw Error(ErrorKind::Argument, "A scene load can not start while another one runs");
    std::string name = sceneSource_->NameAt(buildIndex);
    PhaseScope phase(*this, FramePhase::SceneLoad);
    inLoad_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{inLoad_};
    // The new scene is built whole (no hooks yet) while the old one still stands, so a file that
    // fails to load leaves the game where it was.
    std::unique_ptr<Scene> old = std::exchange(activeScene_, std::make_unique<Scene>(name, buildIndex));
    ConstructionBatch batch(*this);
    try {
        sceneSource_->Populate(*this, *activeScene_);
    } catch (...) {
        batch.Abort();  // nothing half-built stays
        activeScene_ = std::move(old);
        throw;
    }
    // Then the old scene goes. Its hooks already see the new scene active, so what they create at
    // the root belongs to it; they are not part of the new scene's creation batch.
    batch_ = batch.outer_;
    DestroySceneObjects(*old);
    batch_ = &batch;
    Bury(std::make_unique<RetiredScene>(std::move(old)));
    inLoad_ = false;
    batch.Commit();
    OnSceneLoaded.Raise(*activeScene_);
}

// ---------------------------------------------------------------- shorthands

namespace {
App& Running() {
    App* app = App::Current();
    if (!app) throw Error(ErrorKind::MissingObject, "No App is running");
    return *app;
}
}  // namespace

void Destroy(Object& obj) { Running().Destroy(obj); }
void Destroy(Object& obj, double seconds) { Running().Destroy(obj, seconds); }
void Destroy(Component& c) { Running().Destroy(c); }
void DestroyNow(Object& obj) { Running().DestroyNow(obj); }
void KeepAcrossLoads(Object& obj) { Running().KeepAcrossLoads(obj); }
Object& CreateObject(std::string name, Object* parent) { return Running().CreateObject(std::move(name), parent); }

}  // namespace Engine
