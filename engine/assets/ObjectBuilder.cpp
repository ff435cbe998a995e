// Building objects from JSON: names, ids, layers, transforms, components, children and scopes.
#include "engine/assets/ObjectBuilder.h"

#include <string_view>
#include <map>

#include "engine/assets/DataRanges.h"
#include "engine/assets/JsonReader.h"
#include "engine/assets/Layers.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/App.h"
#include "engine/core/Format.h"

namespace Engine {

namespace {

// Sorted: handlers run in name order, never in an order the hash gives.
std::map<std::string, ObjectKeyHandler>& KeyHandlers() {
    static std::map<std::string, ObjectKeyHandler> handlers;
    return handlers;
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
            detail::CheckRange(position, kCoordinateRange, ctx);
        } else if (it.key() == "rotation") {
            FieldCodec<Quat>::Read(rotation, it.value(), ctx);
        } else if (it.key() == "scale") {
            if (it.value().is_number()) {
                float s = detail::ReadFloat(it.value(), ctx);
                scale = {s, s, s};
            } else {
                FieldCodec<Vec3>::Read(scale, it.value(), ctx);
            }
            detail::CheckRange(scale, {-kMaxScale, kMaxScale}, ctx);
        } else {
            ctx.Fail("unknown transform key; use position, rotation (Euler degrees) and scale");
        }
    }
    obj.GetTransform().SetLocalPose(position, rotation, scale);
}

int ReadLayer(const nlohmann::json& j, LoadContext& ctx) {
    LoadContext::FieldGuard g(ctx, "layer");
    if (j.is_number()) return static_cast<int>(detail::ReadWholeNumber(j, 0, 31, ctx));
    if (!j.is_string()) ctx.Fail("expects a layer name from Settings/Layers.json or a number");
    return Layers::IndexFromData(ctx, j.get<std::string>());
}

// A component's own name, unique among the components of its type on the object, so a reference
// by name finds one.
std::string ReadComponentName(const Object& obj, const TypeInfo& type, const nlohmann::json& j, LoadContext& ctx) {
    LoadContext::FieldGuard g(ctx, "name");
    std::string name;
    FieldCodec<std::string>::Read(name, j, ctx);
    if (!name.empty())
        for (const auto& other : obj.Components())
            if (other->TypeName() == type.name && other->Name() == name)
                ctx.Fail("the object has two " + type.name + " components named '" + name + "': give each its own name");
    return name;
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
    if (auto nameIt = entry.find("name"); nameIt != entry.end()) c->SetName(ReadComponentName(obj, *type, *nameIt, ctx));
    Component& comp = obj.Attach(std::move(c), type->hookBits, type->name);
    ReadFields(*type, &comp, entry, ctx, {"type", "enabled", "name"});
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

/// The built-in members of an object node, found in one pass over its keys.
struct NodeMembers {
    const nlohmann::json *name = nullptr, *active = nullptr, *layer = nullptr, *transform = nullptr, *id = nullptr,
                         *components = nullptr, *children = nullptr, *file = nullptr, *outerId = nullptr,
                         *editedIn = nullptr;
    bool hasHandledKey = false;            ///< a key with a registered handler
    const std::string* unknownKey = nullptr;  ///< the first key nothing reads
};

NodeMembers ScanNode(const nlohmann::json& node) {
    using namespace std::string_view_literals;
    const auto& handlers = KeyHandlers();
    NodeMembers m;
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json* value = &it.value();
        const bool handled = !handlers.empty() && handlers.count(key) > 0;
        m.hasHandledKey = m.hasHandledKey || handled;
        if (key == "name"sv) m.name = value;
        else if (key == "active"sv) m.active = value;
        else if (key == "layer"sv) m.layer = value;
        else if (key == "transform"sv) m.transform = value;
        else if (key == "id"sv) m.id = value;
        else if (key == "components"sv) m.components = value;
        else if (key == "children"sv) m.children = value;
        else if (key == "__file"sv) m.file = value;
        else if (key == "__outerId"sv) m.outerId = value;
        else if (key == "__editedIn"sv) m.editedIn = value;
        else if (!handled && !m.unknownKey) m.unknownKey = &key;
    }
    return m;
}

// Expects ctx.place.object to hold the parent's object path as the error places name it (its
// Path()), empty without a parent; appends this node's name to it while the node builds, so no
// node walks up its parents to name itself.
Object& BuildNode(const nlohmann::json& node, Object* parent, LoadContext& ctx, int depth) {
    if (!node.is_object()) ctx.Fail("an object must be a JSON object");
    const NodeMembers m = ScanNode(node);
    if (m.name && !m.name->is_string()) ctx.Fail("\"name\" must be text");
    std::string name = m.name ? m.name->get<std::string>() : std::string("Object");
    const size_t parentPathSize = ctx.place.object.size();
    if (parent) ctx.place.object += '/';
    ctx.place.object += name;
    if (m.unknownKey) ctx.Fail("unknown key '" + TextExcerpt(*m.unknownKey) + "' (objects have name, active, layer, transform, id, components, children)");
    // Building, copying and destroying trees recurse once per level.
    if (depth > kMaxObjectDepth) ctx.Fail(Format("objects nest deeper than {0} levels", kMaxObjectDepth));
    if (++ctx.objectsBuilt > kMaxObjectsPerLoad) ctx.Fail(Format("the load builds more than {0} objects", kMaxObjectsPerLoad));

    Object& obj = ctx.GetApp().CreateObject(std::move(name), parent);

    // A node that came from a template file opens that file's own naming scope.
    std::shared_ptr<LoadScope> outer = ctx.scope;
    std::string outerFile;
    if (m.file) {
        if (!m.file->is_string() || (m.outerId && !m.outerId->is_string())) ctx.Fail("keys starting with \"__\" are the engine's own");
        if (m.outerId && outer) outer->ids[m.outerId->get<std::string>()] = &obj;
        auto scope = std::make_shared<LoadScope>();
        scope->file = m.file->get<std::string>();
        scope->root = &obj;
        scope->outer = outer;
        ctx.scope = scope;
        outerFile = std::move(ctx.place.file);
        ctx.place.file = scope->file;
    }
    // A template object that a placing file changed (its pose, name, or an override): its own
    // keys may hold that file's values, so its errors name both.
    const size_t ownFileSize = ctx.place.file.size();
    if (m.editedIn) {
        if (!m.editedIn->is_string()) ctx.Fail("keys starting with \"__\" are the engine's own");
        ctx.place.file += " (edited in " + m.editedIn->get<std::string>() + ")";
    }
    if (m.hasHandledKey)
        for (auto& [key, handler] : KeyHandlers())
            if (const nlohmann::json* value = Member(node, key.c_str())) {
                LoadContext::FieldGuard g(ctx, key);
                handler(obj, *value, ctx);
            }
    if (m.id) {
        if (!m.id->is_string()) ctx.Fail("\"id\" must be text");
        ctx.scope->ids[m.id->get<std::string>()] = &obj;
    }
    if (m.layer) obj.SetLayer(ReadLayer(*m.layer, ctx));
    if (m.transform) ReadTransform(obj, *m.transform, ctx);
    if (m.active) {
        if (!m.active->is_boolean()) ctx.Fail("\"active\" must be true or false");
        obj.SetActive(m.active->get<bool>());
    }
    if (m.components) {
        if (!m.components->is_array()) ctx.Fail("\"components\" must be an array");
        for (const auto& entry : *m.components) AddComponent(obj, entry, ctx);
    }
    ctx.place.file.resize(ownFileSize);
    if (m.children) {
        if (!m.children->is_array()) ctx.Fail("\"children\" must be an array");
        for (const auto& child : *m.children) BuildNode(child, &obj, ctx, depth + 1);
    }
    ctx.scope = std::move(outer);
    if (m.file) ctx.place.file = std::move(outerFile);
    ctx.place.object.resize(parentPathSize);
    return obj;
}

}  // namespace

void RegisterObjectKey(const std::string& key, ObjectKeyHandler handler) { KeyHandlers()[key] = std::move(handler); }

Object& BuildObject(const nlohmann::json& node, Object* parent, LoadContext& ctx) {
    std::string savedObject = std::move(ctx.place.object);
    ctx.place.object = parent ? parent->Path() : std::string();
    Object& obj = BuildNode(node, parent, ctx, 1);
    ctx.place.object = std::move(savedObject);
    return obj;
}

}  // namespace Engine
