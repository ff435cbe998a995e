// Building objects from JSON: names, ids, layers, transforms, components, children and scopes.
#include "engine/assets/ObjectBuilder.h"

#include <unordered_map>

#include "engine/assets/Layers.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/App.h"

namespace Engine {

namespace {

std::unordered_map<std::string, ObjectKeyHandler>& KeyHandlers() {
    static std::unordered_map<std::string, ObjectKeyHandler> handlers;
    return handlers;
}

bool IsObjectKey(const std::string& key) {
    static const char* known[] = {"name", "active", "layer", "transform", "id", "components", "children", "__file", "__outerId"};
    for (const char* k : known)
        if (key == k) return true;
    return KeyHandlers().count(key) > 0;
}

void ReadTransform(Object& obj, const nlohmann::json& t, LoadContext& ctx) {
    LoadContext::FieldGuard g(ctx, "transform");
    if (!t.is_object()) ctx.Fail("expects {\"position\", \"rotation\", \"scale\"}");
    Vec3 position = obj.GetTransform().LocalPosition();
    Quat rotation = obj.GetTransform().LocalRotation();
    Vec3 scale = obj.GetTransform().LocalScale();
    for (auto it = t.begin(); it != t.end(); ++it) {
        LoadContext::FieldGuard f(ctx, it.key());
        if (it.key() == "position") {
            FieldCodec<Vec3>::Read(position, it.value(), ctx);
        } else if (it.key() == "rotation") {
            FieldCodec<Quat>::Read(rotation, it.value(), ctx);
        } else if (it.key() == "scale") {
            if (it.value().is_number()) {
                float s = it.value().get<float>();
                scale = {s, s, s};
            } else {
                FieldCodec<Vec3>::Read(scale, it.value(), ctx);
            }
        } else {
            ctx.Fail("unknown transform key; use position, rotation (Euler degrees) and scale");
        }
    }
    obj.GetTransform().SetLocalPose(position, rotation, scale);
}

int ReadLayer(const nlohmann::json& j, LoadContext& ctx) {
    LoadContext::FieldGuard g(ctx, "layer");
    if (j.is_number_integer()) {
        int layer = j.get<int>();
        if (layer < 0 || layer > 31) ctx.Fail("layer numbers run from 0 to 31");
        return layer;
    }
    if (!j.is_string()) ctx.Fail("expects a layer name from Settings/Layers.json or a number");
    int layer = ctx.GetApp().GetService<Layers>().IndexOf(j.get<std::string>());
    if (layer < 0) ctx.Fail("unknown layer '" + j.get<std::string>() + "': add it to Settings/Layers.json");
    return layer;
}

void AddComponent(Object& obj, const nlohmann::json& entry, LoadContext& ctx) {
    auto typeIt = entry.is_object() ? entry.find("type") : entry.end();
    if (typeIt == entry.end() || !typeIt->is_string())
        ctx.Fail("each component needs a \"type\" with its full name, e.g. \"Orvekin.Gameplay.Human\"");
    const std::string& typeName = typeIt->get_ref<const std::string&>();
    ctx.place.component = typeName;
    const TypeInfo* type = TypeRegistry::Instance().Find(typeName);
    if (!type || type->kind != TypeKind::Component) ctx.Fail("unknown component type");
    if (!type->makeComponent) ctx.Fail("component type can not be created from data (abstract)");
    std::unique_ptr<Component> c = type->makeComponent();
    c->typeName_ = type->name;
    Component& comp = obj.Attach(std::move(c), type->hookBits, type->name);
    ReadFields(*type, &comp, entry, ctx, {"type", "enabled"});
    if (auto enabledIt = entry.find("enabled"); enabledIt != entry.end()) {
        LoadContext::FieldGuard g(ctx, "enabled");
        bool enabled = true;
        FieldCodec<bool>::Read(enabled, *enabledIt, ctx);
        comp.SetEnabled(enabled);
    }
    ctx.place.component.clear();
}

/// The value of `key` in an object node, or nullptr (one map search instead of contains + []).
const nlohmann::json* Member(const nlohmann::json& node, const char* key) {
    auto it = node.find(key);
    return it == node.end() ? nullptr : &*it;
}

// `parentPath` is the parent's object path as the error places name it (its Path()); children
// get theirs by appending, so no node walks up its parents to name itself.
Object& BuildNode(const nlohmann::json& node, Object* parent, const std::string& parentPath, LoadContext& ctx) {
    if (!node.is_object()) ctx.Fail("an object must be a JSON object");
    const nlohmann::json* nameValue = Member(node, "name");
    std::string name = nameValue ? nameValue->get<std::string>() : std::string("Object");
    std::string savedObject = ctx.place.object;
    ctx.place.object = parent ? parentPath + "/" + name : name;
    for (auto it = node.begin(); it != node.end(); ++it)
        if (!IsObjectKey(it.key())) ctx.Fail("unknown key '" + it.key() + "' (objects have name, active, layer, transform, id, components, children)");

    Object& obj = ctx.GetApp().CreateObject(name, parent);

    // A node that came from a template file opens that file's own naming scope.
    std::shared_ptr<LoadScope> outer = ctx.scope;
    std::string outerFile = ctx.place.file;
    if (const nlohmann::json* file = Member(node, "__file")) {
        if (const nlohmann::json* outerId = Member(node, "__outerId"); outerId && outer) outer->ids[outerId->get<std::string>()] = &obj;
        auto scope = std::make_shared<LoadScope>();
        scope->file = file->get<std::string>();
        scope->root = &obj;
        ctx.scope = scope;
        ctx.place.file = scope->file;
    }
    for (auto& [key, handler] : KeyHandlers())
        if (const nlohmann::json* value = Member(node, key.c_str())) {
            LoadContext::FieldGuard g(ctx, key);
            handler(obj, *value, ctx);
        }
    if (const nlohmann::json* id = Member(node, "id")) {
        if (!id->is_string()) ctx.Fail("\"id\" must be text");
        ctx.scope->ids[id->get<std::string>()] = &obj;
    }
    if (const nlohmann::json* layer = Member(node, "layer")) obj.SetLayer(ReadLayer(*layer, ctx));
    if (const nlohmann::json* transform = Member(node, "transform")) ReadTransform(obj, *transform, ctx);
    if (const nlohmann::json* active = Member(node, "active")) {
        if (!active->is_boolean()) ctx.Fail("\"active\" must be true or false");
        obj.SetActive(active->get<bool>());
    }
    if (const nlohmann::json* components = Member(node, "components")) {
        if (!components->is_array()) ctx.Fail("\"components\" must be an array");
        for (const auto& entry : *components) AddComponent(obj, entry, ctx);
    }
    if (const nlohmann::json* children = Member(node, "children")) {
        if (!children->is_array()) ctx.Fail("\"children\" must be an array");
        const std::string path = ctx.place.object;
        for (const auto& child : *children) BuildNode(child, &obj, path, ctx);
    }
    ctx.scope = outer;
    ctx.place.file = outerFile;
    ctx.place.object = savedObject;
    return obj;
}

}  // namespace

void RegisterObjectKey(const std::string& key, ObjectKeyHandler handler) { KeyHandlers()[key] = std::move(handler); }

Object& BuildObject(const nlohmann::json& node, Object* parent, LoadContext& ctx) {
    return BuildNode(node, parent, parent ? parent->Path() : std::string(), ctx);
}

}  // namespace Engine
