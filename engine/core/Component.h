// Component: the base of everything attached to an object. Override the hooks you need;
// only components that override a per-frame hook are ticked (per-hook lists, creation order).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace Engine {

class Object;
class Transform;
class App;

/// Which per-frame hooks a component type overrides.
enum HookBits : uint8_t {
    kHookUpdate = 1 << 0,
    kHookPostUpdate = 1 << 1,
};

/// Base of all components. Lifecycle order is documented in docs/architecture.md.
class Component : public Handled {
public:
    Component() = default;
    ~Component() override = default;

    /// Once, right after the object and its template siblings are built (active or not).
    virtual void OnCreate() {}
    /// Each time the component becomes enabled on an active object.
    virtual void OnEnable() {}
    /// Once, before the first update while enabled and active.
    virtual void OnStart() {}
    /// Every frame while enabled and active, with the scaled delta.
    virtual void OnUpdate(float /*dt*/) {}
    /// Every frame after every component's update.
    virtual void OnPostUpdate(float /*dt*/) {}
    /// Each time the component stops being enabled on an active object.
    virtual void OnDisable() {}
    /// Once, when the component or its object is destroyed.
    virtual void OnDestroy() {}
    /// When the application goes to the background (true) or comes back (false).
    virtual void OnPause(bool /*paused*/) {}
    /// Designer data of this component changed while running, or a tool opened it.
    virtual void OnEdited() {}

    /// The object this component is attached to.
    Object& GetObject() const { return *object_; }
    /// The object's transform.
    Transform& GetTransform() const;
    /// The registered type name ("Orvekin.Gameplay.GameState"), or the C++ name when unregistered.
    std::string_view TypeName() const { return typeName_; }
    /// The designer's name for this component ("Highlight"), empty when it has none; it tells
    /// apart several components of one type on one object.
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    /// The component's own enabled flag.
    bool IsEnabled() const { return enabled_; }
    /// Enables or disables the component; OnEnable/OnDisable run when the effective state changes.
    void SetEnabled(bool enabled);
    /// Enabled and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    /// Starts a routine owned by this component; its first step runs at once. Refused on an
    /// inactive object and on a component being destroyed.
    RoutineHandle StartRoutine(Routine routine);
    /// Stops one routine; harmless when it has ended already.
    void StopRoutine(RoutineHandle& handle);
    /// Stops every routine of this component.
    void StopAllRoutines();

    /// First component of type T on the same object, or nullptr.
    template <class T> T* GetComponent() const;
    /// First component of type T named `name` on the same object, or nullptr.
    template <class T> T* GetComponent(std::string_view name) const;

    // Engine bookkeeping (set by Object and App).
    uint8_t hookBits_ = 0;
    bool created_ = false;
    bool started_ = false;
    bool enabledHooked_ = false;  ///< OnEnable has run without a matching OnDisable
    bool destroying_ = false;     ///< its teardown (or its object's) has started
    bool destroyHooked_ = false;  ///< OnDestroy has run (it runs once, however the teardowns nest)
    bool objectActive_ = true;  ///< the object's active-in-hierarchy flag, kept here so ticks skip reading the object
    bool isTransform_ = false;  ///< set by Transform, so attaching needs no dynamic_cast
    uint64_t creationSeq_ = 0;
    size_t tickSlot_[2] = {SIZE_MAX, SIZE_MAX};  ///< positions in the update and post-update lists
    std::string_view typeName_;
    Object* object_ = nullptr;

private:
    bool enabled_ = true;
    std::string name_;
};

/// The per-frame hooks that T overrides, found at compile time.
template <class T>
constexpr uint8_t HookBitsOf() {
    uint8_t bits = 0;
    if constexpr (!std::is_same_v<decltype(&T::OnUpdate), void (Component::*)(float)>) bits |= kHookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::OnPostUpdate), void (Component::*)(float)>) bits |= kHookPostUpdate;
    return bits;
}

}  // namespace Engine
