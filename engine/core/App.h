// App: the one owner of the frame loop. It holds every object, the active and the persistent
// scene, the clock, the random source, the log, the routine scheduler and the engine services,
// and runs the frame phases in their fixed order (docs/architecture.md).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Scene.h"
#include "engine/core/Signal.h"
#include "engine/core/Time.h"

namespace Engine {

/// Phases that engine services hook into, in frame order (see App::Step).
/// AfterPostUpdate comes once every OnPostUpdate (animators among them) is done and before Render:
/// objects that follow posed bodies move there.
enum class Phase { Input, BeforeStart, Tweens, Navigation, AfterPostUpdate, Render, EndOfFrame };

/// Every step of a frame, in order, for telling where an error was raised. `None` is outside
/// any frame (a tool, or the runner loading its first scene before the first frame).
enum class FramePhase : uint8_t {
    None,
    Input,
    StartPass,
    Update,
    Routines,
    Tweens,
    Navigation,
    PostUpdate,
    AfterPostUpdate,
    Render,
    EndOfFrame,
    Destruction,
    SceneLoad,
};

/// The lower-case name of a frame phase ("update", "scene load", …).
const char* FramePhaseName(FramePhase phase);

/// An error caught by one of the engine's guards (a hook, a routine step, a tween callback, a
/// phase hook, a deferred destruction or a deferred scene load), as App::OnHookError reports it.
struct HookError {
    FramePhase phase = FramePhase::None;  ///< where in the frame it was raised
    ErrorKind kind = ErrorKind::Argument;
    std::string message;  ///< the logged line: what failed, on which component and object, and why
};

/// Base of engine services owned by the App (tweens, physics, navigation, renderer, …).
class Service {
public:
    virtual ~Service() = default;
};

/// Where scenes come from: the asset layer implements it over resources/scenes.
class SceneSource {
public:
    virtual ~SceneSource() = default;
    /// Number of scenes in the build list.
    virtual int Count() const = 0;
    /// Build index of a scene name, or −1.
    virtual int BuildIndexOf(std::string_view name) const = 0;
    /// Name of the scene at a build index; throws an out-of-range error for a bad index.
    virtual std::string NameAt(int buildIndex) const = 0;
    /// Creates the scene's objects into `scene`; throws Engine::Error naming file, object and field.
    virtual void Populate(App& app, Scene& scene) = 0;
};

/// Objects created while a batch is open get their creation hooks when the batch commits,
/// all OnCreate calls first, then OnEnable; an aborted batch removes them without hooks.
class ConstructionBatch {
public:
    explicit ConstructionBatch(App& app);
    ~ConstructionBatch();  ///< aborts when neither Commit nor Abort ran
    void Commit();
    void Abort();

private:
    friend class App;
    App& app_;
    ConstructionBatch* outer_ = nullptr;
    std::vector<HandleId> objects_;
    std::vector<Ref<Component>> components_;
    bool done_ = false;
};

/// The running game or tool.
class App {
public:
    App();
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    /// The App that is running (the last one constructed and not yet destroyed).
    static App* Current();

    // ---- clock, randomness, log ----
    FrameClock& Clock() { return clock_; }
    RandomSource& Rng() { return random_; }
    Logger& Logs() { return logger_; }
    /// False in tools that open data without playing it.
    bool IsPlaying() const { return playing_; }
    void SetPlaying(bool playing) { playing_ = playing; }

    // ---- services ----
    /// The service of type T, or nullptr.
    template <class T>
    T* FindService() const {
        const size_t index = ServiceIndex<T>();
        return index < services_.size() ? static_cast<T*>(services_[index].get()) : nullptr;
    }
    /// The service of type T, created with T(App&) on first use.
    template <class T>
    T& GetService() {
        if (T* t = FindService<T>()) return *t;
        auto s = std::make_unique<T>(*this);
        T& ref = *s;
        const size_t index = ServiceIndex<T>();
        if (index >= services_.size()) services_.resize(index + 1);
        services_[index] = std::move(s);
        serviceOrder_.push_back(index);
        return ref;
    }
    /// Runs `fn` in `phase` of every frame, after the hooks added before it.
    void AddPhaseHook(Phase phase, std::function<void()> fn);

    // ---- frame ----
    /// Runs one frame with the raw delta (clamped, scaled) and the real elapsed time.
    void Step(float rawDelta, float realDelta);
    /// Delivers OnPause to every component on an active object.
    void Pause(bool paused);
    /// Calls OnEdited of a component (designer data changed while running).
    void NotifyEdited(Component& c);

    // ---- scenes ----
    void SetSceneSource(std::unique_ptr<SceneSource> source) { sceneSource_ = std::move(source); }
    SceneSource* GetSceneSource() const { return sceneSource_.get(); }
    /// The active scene (an empty one before any load).
    Scene& ActiveScene() { return *activeScene_; }
    /// Objects marked to survive scene loads live here.
    Scene& PersistentScene() { return *persistentScene_; }
    /// Loads a scene now: builds the new one, then destroys the old scene's objects, then runs the
    /// new scene's creation hooks. When building fails, the old scene stays and the error is thrown.
    void LoadSceneNow(int buildIndex);
    void LoadSceneNow(std::string_view name);
    /// Asks for a scene load at the end of this frame (the last request wins). The new scene is
    /// built before the old one goes; when it fails, the old scene stays and OnHookError hears why.
    void LoadScene(int buildIndex) { pendingScene_ = buildIndex; }
    void LoadScene(std::string_view name);
    /// Raised after a scene was built and its creation hooks ran.
    Signal<Scene&> OnSceneLoaded;

    // ---- objects ----
    /// A new empty object at the root of the active scene (or under `parent`).
    Object& CreateObject(std::string name, Object* parent = nullptr);
    /// Destroys at the end of the frame (OnDisable then OnDestroy, children first).
    void Destroy(Object& obj);
    /// Destroys after `seconds` of scaled time, counted even while the object is inactive.
    void Destroy(Object& obj, double seconds);
    /// Destroys a component at the end of the frame.
    void Destroy(Component& c);
    /// Destroys at once. Nothing more happens when the object's teardown is already running
    /// (that teardown finishes it).
    void DestroyNow(Object& obj);
    /// Moves a root object (with its children) to the persistent scene.
    void KeepAcrossLoads(Object& obj);
    /// Every live object, in no particular order.
    template <class F>
    void ForEachObject(F&& f) const {
        for (auto& o : objects_)
            if (o) f(*o);
    }
    /// Number of live objects.
    size_t ObjectCount() const { return objects_.size() - 1 - freeObjectSlots_.size(); }  // slot 0 is never used

    // ---- routines ----
    RoutineScheduler& Routines() { return routines_; }

    // ---- hooks of components (used by Object) ----
    void ComponentAttached(Component& c);
    void ComponentEnabledChanged(Component& c);
    void ObjectActivityChanged(Object& obj, bool nowActive);
    /// While one is open, objects and components destroyed at once are dead to every reference
    /// but keep their memory until the outermost scope closes, so code whose own object was
    /// destroyed may still touch its members before it returns. Hooks, routine steps, tween
    /// callbacks, signal raises, phase hooks and teardowns each run inside one.
    class HookScope {
    public:
        explicit HookScope(App& app) : app_(app) { ++app_.hookDepth_; }
        ~HookScope() {
            if (--app_.hookDepth_ == 0 && !app_.graveyard_.empty()) app_.ReleaseGraveyard();
        }
        HookScope(const HookScope&) = delete;
        HookScope& operator=(const HookScope&) = delete;

    private:
        App& app_;
    };
    /// Runs one guarded hook: an exception is logged with component and object named.
    template <class F>
    void Guard(Component& c, const char* hook, F&& f) {
        HookScope scope(*this);
        try {
            f();
        } catch (const Error& e) {
            ReportHookError(c, hook, e.what(), e.Kind());
        } catch (const std::exception& e) {
            ReportHookError(c, hook, e.what(), ErrorKind::Argument);
        } catch (...) {
            ReportHookError(c, hook, "an exception that is not a std::exception", ErrorKind::Argument);
        }
    }
    /// Logs a failed hook with its component and object, and raises OnHookError. The component
    /// may be dead already (inside a hook scope its memory is still there).
    void ReportHookError(Component& c, const char* hook, const char* what, ErrorKind kind = ErrorKind::Argument);
    /// Logs an error caught by a guard and raises OnHookError with the phase the frame is in.
    void ReportError(ErrorKind kind, std::string message);
    /// Raised for every error a guard caught: failed hooks, routine steps, tween callbacks,
    /// phase hooks, deferred destructions and deferred scene loads (the runner stops on data errors).
    Signal<const HookError&> OnHookError;
    /// The step of the frame that runs now (None outside App::Step and scene loads).
    FramePhase CurrentPhase() const { return phase_; }

private:
    friend class ConstructionBatch;
    friend App* detail::OpenHookScope();
    friend void detail::CloseHookScope(App* app);
    struct TickList {
        int which = 0;  ///< index into Component::tickSlot_ that holds positions in this list
        std::vector<Component*> items;
        size_t holes = 0;
        void Compact();
    };
    struct DelayedDestroy {
        Ref<Object> target;
        double dueTime;  ///< the scaled clock time at which the object goes
    };
    /// Sets the frame phase for as long as it lives, then puts the previous one back.
    class PhaseScope {
    public:
        PhaseScope(App& app, FramePhase phase) : app_(app), previous_(std::exchange(app.phase_, phase)) {}
        ~PhaseScope() { app_.phase_ = previous_; }
        PhaseScope(const PhaseScope&) = delete;
        PhaseScope& operator=(const PhaseScope&) = delete;

    private:
        App& app_;
        FramePhase previous_;
    };

    void RunPhase(Phase phase);
    void RunStartPass();
    void RunTick(TickList& list, bool post, float dt);
    void RunDeferredDestruction();
    void QueueDueDelayedDestroys();
    void RunPendingSceneLoad();
    void RunCreationHooks(const std::vector<Ref<Component>>& components);
    void DestroyTree(Object& obj);
    static void CollectTeardownOrder(Object& root, std::vector<Object*>& out);
    void FreeObject(Object& obj);
    void RemoveFromTickLists(Component& c);
    void DestroyComponentNow(Component& c);
    void DestroySceneObjects(Scene& scene);
    // Kept out of line so a hook scope's closing stays a decrement and a test in every guard.
    [[gnu::noinline, gnu::cold]] void ReleaseGraveyard();
    void Bury(std::unique_ptr<Handled> dead);
    /// The scene source; a missing-object error when none is set.
    SceneSource& RequireSceneSource() const;
    /// Build index of a scene name; an argument error naming it when it is not in the build list.
    int BuildIndexOf(std::string_view name) const;

    FrameClock clock_;
    RandomSource random_;
    Logger logger_;
    bool playing_ = true;
    App* previous_ = nullptr;

    // Services by a small per-type index: queries look their service up every call, so the lookup
    // is an index into a vector rather than a hash of the type.
    static size_t NextServiceIndex();
    template <class T>
    static size_t ServiceIndex() {
        static const size_t index = NextServiceIndex();
        return index;
    }
    std::vector<std::unique_ptr<Service>> services_;
    std::vector<size_t> serviceOrder_;  // creation order, for destruction newest first
    std::vector<std::function<void()>> phaseHooks_[static_cast<size_t>(Phase::EndOfFrame) + 1];

    std::unique_ptr<SceneSource> sceneSource_;
    std::unique_ptr<Scene> activeScene_;
    std::unique_ptr<Scene> persistentScene_;
    int pendingScene_ = -1;

    std::vector<std::unique_ptr<Object>> objects_;
    std::vector<size_t> freeObjectSlots_;
    ConstructionBatch* batch_ = nullptr;
    uint64_t creationSeq_ = 0;

    TickList update_{0}, postUpdate_{1};
    std::vector<Ref<Component>> startQueue_;
    std::vector<HandleId> destroyQueue_;
    std::vector<DelayedDestroy> delayed_;
    RoutineScheduler routines_;
    bool inLoad_ = false;
    bool closing_ = false;  ///< the App is being destroyed: no new objects
    FramePhase phase_ = FramePhase::None;
    // Objects, components and scenes destroyed at once while a hook scope is open: dead to every
    // reference at once, their memory freed when the outermost scope closes (the code running in
    // it may belong to one of them).
    int hookDepth_ = 0;
    std::vector<std::unique_ptr<Handled>> graveyard_;
};

/// Shorthands for the running App.
void Destroy(Object& obj);
void Destroy(Object& obj, double seconds);
void Destroy(Component& c);
void DestroyNow(Object& obj);
/// Marks a root object (or the root above it) to survive scene loads.
void KeepAcrossLoads(Object& obj);
/// A new empty object in the active scene.
Object& CreateObject(std::string name, Object* parent = nullptr);

}  // namespace Engine
