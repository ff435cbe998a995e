// Handler binding: resolution of {"target", "component", "name", "method"} against loaded objects.
#include "engine/ui/HandlerRegistry.h"

#include "engine/core/Error.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"

namespace Engine {

// Turns a JSON binding into a callable bound to one component. Both ResolveHandler overloads find
// the target object and pass it to ResolveHandlerOn, which picks a component and a table entry and
// lets Bind copy them into a UiHandler. The table is a function-local static, built on the first
// call, so RegisterHandler can run during static initialisation; a handler must be registered
// before a binding that names it is resolved. A binding that fails to resolve throws and never
// yields an empty handler.
std::vector<HandlerInfo>& HandlerTable() {
    static std::vector<HandlerInfo> table;
    return table;
}

void UiHandler::Invoke(int arg) const {
    Component* c = target.Get();
    // The description was stored at binding time, so the error can still name the component after
    // it is gone.
    if (!c) throw Error(ErrorKind::MissingObject, "The target of handler '" + description + "' has been destroyed");
    call(*c, arg);
}

namespace {

std::string Prefix(const std::string& fileName) { return fileName.empty() ? std::string("handler binding") : fileName; }

// An absent optional field comes back as empty text, which ResolveHandlerOn reads as "not given".
// A field of the wrong type throws even when it is optional.
std::string RequireText(const nlohmann::json& binding, const char* key, const std::string& fileName, bool required) {
    auto it = binding.find(key);
    if (it == binding.end()) {
        if (required)
            throw Error(ErrorKind::Data, Prefix(fileName) + ": a handler binding needs the field '" + key + "'");
        return {};
    }
    if (!it->is_string())
        throw Error(ErrorKind::Data, Prefix(fileName) + ": the field '" + key + "' of a handler binding must be text");
    return it->get<std::string>();
}

// The cast is a dynamic_cast to the registering type, so a handler registered for a base class
// also serves derived components. When several entries fit, the earliest registered wins.
const HandlerInfo* FindHandler(Component& c, const std::string& method) {
    for (const HandlerInfo& h : HandlerTable())
        if (h.method == method && h.cast(c)) return &h;
    return nullptr;
}

std::string HandlersOf(Component& c) {
    std::string out;
    for (const HandlerInfo& h : HandlerTable())
        if (h.cast(c) && out.find(h.method) == std::string::npos) out += (out.empty() ? "" : ", ") + h.method;
    return out.empty() ? std::string("none") : out;
}

void CheckKeys(const nlohmann::json& binding, const std::string& fileName) {
    // Iterator keys exist only for JSON objects, so the shape is checked before the loop.
    if (!binding.is_object())
        throw Error(ErrorKind::Data, Prefix(fileName) + ": a handler binding must be an object with 'target' and 'method'");
    // A misspelt optional field must fail here: if it were ignored, the search would silently
    // widen to other components.
    for (auto it = binding.begin(); it != binding.end(); ++it)
        if (it.key() != "target" && it.key() != "component" && it.key() != "name" && it.key() != "method")
            throw Error(ErrorKind::Data, Prefix(fileName) + ": unknown field '" + it.key() +
                                             "' in a handler binding (use target, component, name, method)");
}

UiHandler Bind(Component& c, const HandlerInfo& h, const std::string& path) {
    UiHandler out;
    out.target = &c;
    out.description = path + " (" + std::string(c.TypeName()) + ")." + h.method;
    out.arity = h.arity;
    // The callable is copied, not referenced: entries of the table can move or be replaced by
    // later registrations.
    out.call = h.call;
    return out;
}

}  // namespace

UiHandler ResolveHandlerOn(Object& target, const nlohmann::json& binding, const std::string& fileName) {
    CheckKeys(binding, fileName);
    const std::string path = target.Path();
    const std::string component = RequireText(binding, "component", fileName, false);
    const std::string name = RequireText(binding, "name", fileName, false);
    const std::string method = RequireText(binding, "method", fileName, true);
    const std::string named = name.empty() ? std::string() : " named '" + name + "'";
    // An explicit type must equal TypeName() exactly. The first component that fits type and name
    // decides: if it lacks the method, the search ends with an error.
    if (!component.empty()) {
        for (auto& comp : target.Components()) {
            if (comp->TypeName() != component || (!name.empty() && comp->Name() != name)) continue;
            if (const HandlerInfo* h = FindHandler(*comp, method)) return Bind(*comp, *h, path);
            throw Error(ErrorKind::NoMatch, Prefix(fileName) + ": component '" + component + "'" + named + " of '" + path +
                                                "' has no handler '" + method + "' (it has: " + HandlersOf(*comp) + ")");
        }
        throw Error(ErrorKind::MissingObject,
                    Prefix(fileName) + ": handler target '" + path + "' has no component '" + component + "'" + named);
    }
    // Without a type, components are tried in order and the first that has the method wins, so a
    // binding should give a type or name when two components share a method name.
    for (auto& comp : target.Components())
        if (name.empty() || comp->Name() == name)
            if (const HandlerInfo* h = FindHandler(*comp, method)) return Bind(*comp, *h, path);
    if (!name.empty())
        throw Error(ErrorKind::NoMatch, Prefix(fileName) + ": no component of '" + path + "'" + named +
                                            " has a handler '" + method + "'");
    throw Error(ErrorKind::NoMatch, Prefix(fileName) + ": no component of '" + path + "' has a handler '" + method +
                                        "': register it with RegisterHandler or name the right component");
}

UiHandler ResolveHandler(Object& root, const nlohmann::json& binding, const std::string& fileName) {
    CheckKeys(binding, fileName);
    const std::string path = RequireText(binding, "target", fileName, true);
    Object* target = nullptr;
    // With root "Canvas", the path "Canvas/Panel/Button" leaves "Panel/Button" for FindChild.
    // "Canvas2/Button" is refused because the character after the prefix is not a slash; the
    // length test keeps that index in range.
    if (path == root.Name()) target = &root;
    else if (path.size() > root.Name().size() && path.compare(0, root.Name().size(), root.Name()) == 0 &&
             path[root.Name().size()] == '/')
        target = root.FindChild(std::string_view(path).substr(root.Name().size() + 1));
    if (!target)
        throw Error(ErrorKind::MissingObject, Prefix(fileName) + ": handler target '" + path + "' not found under '" +
                                                  root.Name() + "'");
    return ResolveHandlerOn(*target, binding, fileName);
}

UiHandler ResolveHandler(Scene& scene, const nlohmann::json& binding, const std::string& fileName) {
    CheckKeys(binding, fileName);
    const std::string path = RequireText(binding, "target", fileName, true);
    // The scene gets the whole path, root object's name included, whereas the overload above
    // strips it.
    Object* target = scene.Find(path);
    if (!target)
        throw Error(ErrorKind::MissingObject,
                    Prefix(fileName) + ": handler target '" + path + "' not found in scene '" + scene.Name() + "'");
    return ResolveHandlerOn(*target, binding, fileName);
}

}  // namespace Engine
