// Object: a named node of the scene tree with an active flag, a layer, a transform, children in
// sibling order and components. Created and destroyed through the App (see docs/architecture.md).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeNames.h"

namespace Engine {

class Scene;

/// A scene object.
class Object : public Handled {
public:
    ~Object() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    /// The object's own active flag.
    bool IsActiveSelf() const { return activeSelf_; }
    /// Active itself and every parent active.
    bool IsActiveInHierarchy() const { return activeInHierarchy_; }
    /// Activates or deactivates; components hear OnEnable/OnDisable, routines stop on deactivation.
    void SetActive(bool active);

    /// Physics layer, 0..31.
    int Layer() const { return layer_; }
    void SetLayer(int layer);

    Transform& GetTransform() const { return *transform_; }
    /// The scene this object belongs to (the persistent scene for surviving objects).
    Scene* GetScene() const { return scene_; }

    Object* Parent() const { return parent_; }
    const std::vector<Object*>& Children() const { return children_; }
    /// Re-parents; `worldPoseStays` keeps the world pose, else the local pose is kept. Refused
    /// while this object or the new parent is being torn down (see IsTearingDown).
    void SetParent(Object* parent, bool worldPoseStays = true);
    /// Position among siblings (or among the scene's roots).
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    /// Moves first among siblings (drawn first, behind the others, on a canvas).
    void SetFirstSibling() { SetSiblingIndex(0); }
    void SetLastSibling();
    /// Child by slash-separated path of names ("Panel/Button"), or nullptr.
    Object* FindChild(std::string_view path) const;
    /// Slash-separated path of names from the root ("Canvas/Panel/Button").
    std::string Path() const;

    /// Adds a component; during play its OnCreate (and OnEnable when active) run inside this call.
    /// Refused while the object is being torn down.
    template <class T, class... A>
    T& AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        Attach(std::move(c), HookBitsOf<T>(), TypeNames::Get(typeid(T)));
        return ref;
    }
    /// Adds an already constructed component (used by loaders that build by type name).
    Component& Attach(std::unique_ptr<Component> c, uint8_t hookBits, std::string_view typeName);

    /// First component of type T (or derived), or nullptr.
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) return t;
        return nullptr;
    }
    /// First component of type T (or derived) whose name is `name`, or nullptr.
    template <class T>
    T* GetComponent(std::string_view name) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_ && c->Name() == name) return t;
        return nullptr;
    }
    /// Every component of type T (or derived) on this object.
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) out.push_back(t);
        return out;
    }
    /// First T on this object or below it: depth first, parents before children.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Object* child : children_)
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    /// Every T on this object and below it, in the same order.
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    /// First T on this object or its parents, nearest first.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const Object* o = this; o; o = o->parent_)
            if (includeInactive || o->activeInHierarchy_)
                if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    /// Grows each time a component joins this object or its destruction starts (from then on it no
    /// longer counts among the object's components), so what was found on the object — the
    /// renderer's outline passes keep their hull renderers — is looked up again only after a change.
    uint32_t ComponentsVersion() const { return componentsVersion_; }

    /// True once destruction of this object has been requested.
    bool IsDestroying() const { return destroying_; }
    /// True from the moment this object's teardown starts (the OnDisable and OnDestroy of its tree
    /// run) on. Its tree can no longer change: adding components, creating children under it and
    /// reparenting into or out of it are refused with an error naming the object and the call.
    bool IsTearingDown() const { return tearingDown_; }

    /// Replaces the transform with a derived kind (RectTransform) keeping the local pose.
    /// Only before any other component is attached.
    void ReplaceTransform(std::unique_ptr<Transform> t, std::string_view typeName);

private:
    friend class App;
    friend class Scene;
    friend class ConstructionBatch;
    Object(std::string name, Scene* scene);

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) out.push_back(t);
        for (Object* child : children_) child->template CollectInChildren<T>(out, includeInactive);
    }
    void UpdateActiveInHierarchy(bool parentActive);
    std::vector<Object*>& SiblingList();
    /// Removes this object from its parent's children (or its scene's roots), searching from the
    /// end, where the newest objects and a scene's roots being unloaded last first are.
    void DetachFromSiblings();
    /// Throws the refusal error for `call` when this object is being torn down.
    void RefuseWhileTearingDown(const char* call) const;

    std::string name_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    bool tearingDown_ = false;
    int layer_ = 0;
    uint32_t componentsVersion_ = 0;
    Scene* scene_ = nullptr;
    Object* parent_ = nullptr;
    std::vector<Object*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Transform* transform_ = nullptr;
    size_t storeIndex_ = 0;
};

template <class T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}

template <class T>
T* Component::GetComponent(std::string_view name) const {
    return object_->GetComponent<T>(name);
}

}  // namespace Engine
