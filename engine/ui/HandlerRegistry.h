// Handler binding: components register the methods that data may bind to buttons and dropdowns
// by name, and a binding {"target": <object path>, "component": <type> (optional), "name":
// <component name> (optional), "method": <name>} resolves to a callable. A missing target,
// component or method is an error naming it.
//   RegisterHandler<RestartButton>("Click", &RestartButton::Click);
//   RegisterHandler<LevelsDropdown, int>("SelectLevel", &LevelsDropdown::SelectLevel);
// The registry is process-wide type metadata, like the type registry of the asset layer.
#pragma once

#include <functional>
#include <string>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Engine {

class Object;
class Scene;

/// A handler method of a component type.
struct HandlerInfo {
    std::type_index type = typeid(void);
    std::string method;
    int arity = 0;  ///< 0: no argument; 1: one int
    std::function<Component*(Component&)> cast;  ///< the component as the registering type, or nullptr
    std::function<void(Component&, int)> call;
};

/// Every registered handler, in registration order.
std::vector<HandlerInfo>& HandlerTable();

/// Registers `method` of T under `name`; Args is empty or a single int.
template <class T, class... Args>
void RegisterHandler(std::string name, void (T::*method)(Args...)) {
    static_assert(std::is_base_of_v<Component, T>, "handlers belong to components");
    static_assert(sizeof...(Args) == 0 || (sizeof...(Args) == 1 && (std::is_same_v<Args, int> && ...)),
                  "a handler takes no argument or one int");
    HandlerInfo info;
    info.method = std::move(name);
    info.arity = static_cast<int>(sizeof...(Args));
    info.cast = [](Component& c) -> Component* { return dynamic_cast<T*>(&c); };
    info.call = [method](Component& c, [[maybe_unused]] int arg) {
        T& t = static_cast<T&>(c);
        if constexpr (sizeof...(Args) == 0) (t.*method)();
        else (t.*method)(arg);
    };
    info.type = typeid(T);
    for (HandlerInfo& existing : HandlerTable())
        if (existing.type == info.type && existing.method == info.method) {
            existing = std::move(info);  // registering twice replaces
            return;
        }
    HandlerTable().push_back(std::move(info));
}

/// A resolved binding: a live component and the method to call on it.
struct UiHandler {
    Ref<Component> target;
    std::string description;  ///< "Canvas/Button (Orvekin.UI.RestartButton).Click", for messages
    int arity = 0;
    std::function<void(Component&, int)> call;

    /// Calls the method (the int is ignored by methods without argument); throws a missing-object
    /// error when the target has died.
    void Invoke(int arg = 0) const;
};

/// Resolves a binding whose target path starts at `root` (its first segment is root's name).
UiHandler ResolveHandler(Object& root, const nlohmann::json& binding, const std::string& fileName);
/// Resolves a binding whose target path starts at a root object of `scene`.
UiHandler ResolveHandler(Scene& scene, const nlohmann::json& binding, const std::string& fileName);
/// Resolves a binding against a known target object.
UiHandler ResolveHandlerOn(Object& target, const nlohmann::json& binding, const std::string& fileName);

}  // namespace Engine
