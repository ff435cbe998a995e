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

App::App()
    : activeScene_(std::make_unique<Scene>("", -1)),
      persistentScene_(std::make_unique<Scene>("KeptAcrossLoads", -1)) {
    previous_ = g_current;
    g_current = this;
    objects_.emplace_back();  // store index 0 stays empty
}

App::~App() {
    // Components may talk to services while they die: objects first, then services, newest first.
    UnloadActiveScene();
    std::vector<Object*> roots = persistentScene_->roots_;
    for (Object* r : roots) DestroyTree(*r);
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
    for (size_t i = 0; i < hooks.size(); ++i) {
        try {
            hooks[i]();
        } catch (const std::exception& e) {
            std::string message = Format("Engine phase {0} failed: {1}", static_cast<int>(phase), e.what());
            Log::Error(message);
            auto* err = dynamic_cast<const Error*>(&e);
            OnHookError.Raise(err ? err->Kind() : ErrorKind::Argument, message);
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
        std::erase(obj->SiblingList(), obj);
        for (auto& c : obj->components_) app_.RemoveFromTickLists(*c);
        for (Object* child : obj->children_) child->parent_ = nullptr;
        app_.FreeObject(*obj);
    }
}

Object& App::CreateObject(std::string name, Object* parent) {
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
    std::string message = Format("{0} of {1} on object '{2}' failed: {3}", hook, c.TypeName(), objectName, what);
    Log::Error(message);
    OnHookError.Raise(kind, message);
}

void App::NotifyEdited(Component& c) {
    Guard(c, "OnEdited", [&] { c.OnEdited(); });
}

// ---------------------------------------------------------------- frame

void App::Step(float rawDelta, float realDelta) {
    Transform::RestartMovedJournal();  // what moves from here on is what this frame moved
    clock_.Advance(rawDelta, realDelta);
    RunPhase(Phase::Input);
    RunPhase(Phase::BeforeStart);
    RunStartPass();
    RunTick(update_, false, clock_.delta);
    routines_.ResumeDue(*this);
    RunPhase(Phase::Tweens);
    RunPhase(Phase::Navigation);
    RunTick(postUpdate_, true, clock_.delta);
    RunPhase(Phase::AfterPostUpdate);
    RunPhase(Phase::Render);
    routines_.ResumeEndOfFrame(*this);
    RunPhase(Phase::EndOfFrame);
    AdvanceDelayedDestroys(clock_.delta);
    RunDeferredDestruction();
    if (pendingScene_ >= 0) {
        int index = std::exchange(pendingScene_, -1);
        try {
            LoadSceneNow(index);
        } catch (const std::exception& e) {
            Log::Error(Format("Scene load failed: {0}", e.what()));
        }
    }
}

void App::RunStartPass() {
    for (int round = 0; round < 64 && !startQueue_.empty(); ++round) {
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

void App::AdvanceDelayedDestroys(float) {
    if (delayed_.empty()) return;
    std::vector<Ref<Object>> due;
    std::erase_if(delayed_, [&](const DelayedDestroy& d) {
        if (!d.target) return true;
        if (clock_.time + 1e-6 < d.remaining) return false;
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

void App::CollectPostOrder(Object& obj, std::vector<Object*>& out) {
    for (Object* child : obj.children_) CollectPostOrder(*child, out);
    out.push_back(&obj);
}

void App::DestroyTree(Object& root) {
    if (root.storeIndex_ == 0 || !root.IsAliveHandle()) return;
    std::vector<Object*> order;
    CollectPostOrder(root, order);
    std::vector<Ref<Object>> refs(order.begin(), order.end());
    for (Object* o : order) {
        o->destroying_ = true;
        for (auto& c : o->components_) c->destroying_ = true;
    }
    for (auto& ref : refs) {
        if (!ref) continue;
        for (auto& c : ref->components_) {
            routines_.StopAll(*c);
            if (c->enabledHooked_) {
                c->enabledHooked_ = false;
                Guard(*c, "OnDisable", [&] { c->OnDisable(); });
            }
        }
    }
    for (auto& ref : refs) {
        if (!ref) continue;
        for (auto& c : ref->components_)
            if (c->created_) Guard(*c, "OnDestroy", [&] { c->OnDestroy(); });
    }
    if (!refs.back()) return;
    std::erase(root.SiblingList(), &root);
    for (auto& ref : refs) {
        if (!ref) continue;
        for (auto& c : ref->components_) {
            routines_.StopAll(*c);  // a hook above may have started one
            RemoveFromTickLists(*c);
        }
    }
    for (auto& ref : refs)
        if (ref) FreeObject(*ref);
}

void App::DestroyComponentNow(Component& c) {
    if (c.destroying_) return;
    c.destroying_ = true;
    Ref<Component> ref(&c);
    routines_.StopAll(c);
    if (c.enabledHooked_) {
        c.enabledHooked_ = false;
        Guard(c, "OnDisable", [&] { c.OnDisable(); });
    }
    if (c.created_) Guard(c, "OnDestroy", [&] { c.OnDestroy(); });
    if (!ref) return;
    routines_.StopAll(c);
    RemoveFromTickLists(c);
    auto& comps = c.object_->components_;
    auto it = std::find_if(comps.begin(), comps.end(), [&](auto& p) { return p.get() == &c; });
    if (it != comps.end()) comps.erase(it);
}

void App::FreeObject(Object& obj) {
    size_t index = obj.storeIndex_;
    obj.storeIndex_ = 0;
    obj.children_.clear();
    if (hookDepth_ > 0) {
        obj.Kill();
        for (auto& c : obj.components_) c->Kill();
        graveyard_.push_back(std::move(objects_[index]));
    } else {
        objects_[index].reset();
    }
    freeObjectSlots_.push_back(index);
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

void App::UnloadActiveScene() {
    std::vector<Ref<Object>> roots(activeScene_->roots_.begin(), activeScene_->roots_.end());
    for (auto& r : roots)
        if (r) DestroyTree(*r);
    std::erase_if(delayed_, [](const DelayedDestroy& d) { return !d.target; });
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

void App::LoadSceneNow(int buildIndex) {
    RequireSceneSource();
    if (inLoad_) throw Error(ErrorKind::Argument, "A scene load can not start while another one runs");
    std::string name = sceneSource_->NameAt(buildIndex);
    inLoad_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{inLoad_};
    UnloadActiveScene();
    activeScene_ = std::make_unique<Scene>(name, buildIndex);
    {
        ConstructionBatch batch(*this);
        sceneSource_->Populate(*this, *activeScene_);  // an error aborts the batch: nothing half-built
        inLoad_ = false;
        batch.Commit();
    }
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
