// Template expansion (nested templates, overrides, cycle detection) and instantiation.
#include "engine/assets/Template.h"

#include <algorithm>

#include "engine/assets/DataRanges.h"
#include "engine/assets/JsonReader.h"
#include "engine/assets/ObjectBuilder.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/assets/TypeRegistry.h"

namespace Engine {

namespace {

// Turns template files into plain object JSON and builds live copies from it. Get and Expand both
// lead into ExpandNode, which copies a tree and passes each "template" node to ExpandInstance;
// that reads the file, expands it through ExpandNode again and lays the instance's own values over
// the result. One Expansion travels through this recursion, carrying the stack of open templates
// and the object count. Instantiate and CheckTemplate share Build, which resolves references
// before it commits or aborts the batch. LoadTemplateField connects template paths in data fields
// to the library's cache.
[[noreturn]] void Fail(const std::string& file, const std::string& object, const std::string& problem,
                       const std::string& field = "") {
    DataPlace place{file, object, "", field};
    place.Fail(problem);
}

/// The text at `key` of an object node, or `fallback` when it is absent or not text (the builder
/// reports those).
std::string TextMember(const nlohmann::json& node, const char* key, const std::string& fallback) {
    if (!node.is_object()) return fallback;
    auto it = node.find(key);
    return it != node.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// Follows child names from the root, one path part per turn: "Arm/Hand" looks for "Arm" with
// "Hand" left over, then for "Hand" with nothing left. An empty path returns the root itself. Of
// siblings with the same name the first is taken, and a child without a name answers to "Object".
// Returns null as soon as one part has no match.
nlohmann::json* FindNode(nlohmann::json& root, std::string_view path) {
    nlohmann::json* node = &root;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view head = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        nlohmann::json* next = nullptr;
        if (node->contains("children"))
            for (auto& child : (*node)["children"])
                if (TextMember(child, "name", "Object") == head) { next = &child; break; }
        if (!next) return nullptr;
        node = next;
    }
    return node;
}

/// Marks `node` (a template's object) as changed by `file`, so an error in its own keys names the
/// file the bad value was written in as well as the template's.
void MarkEditedIn(nlohmann::json& node, const std::string& file) {
    if (file.empty()) return;
    auto it = node.find("__editedIn");
    // The mark is a comma-separated list, since several files can change the same object when
    // templates nest. A file already in it is not added again.
    if (it == node.end() || !it->is_string()) {
        node["__editedIn"] = file;
    } else if (it->get<std::string>().find(file) == std::string::npos) {
        *it = it->get<std::string>() + ", " + file;
    }
}

// Changes `root` in place. Paths are handled in the JSON object's key order, and each is looked up
// in the tree as the earlier ones left it. If "Arm" is renamed to "Limb", a later path below it
// has to start with "Limb".
void ApplyOverrides(nlohmann::json& root, const nlohmann::json& overrides, const std::string& file, const std::string& object) {
    if (!overrides.is_object()) Fail(file, object, "\"overrides\" must map child paths (\"\" for the root) to changes");
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        nlohmann::json* target = FindNode(root, it.key());
        if (!target) Fail(file, object, "override path '" + TextExcerpt(it.key()) + "' matches no object of the template");
        const nlohmann::json& change = it.value();
        if (!change.is_object()) Fail(file, object, "override '" + TextExcerpt(it.key()) + "' must be an object");
        MarkEditedIn(*target, file);
        for (auto c = change.begin(); c != change.end(); ++c) {
            const std::string& key = c.key();
            if (key == "active" || key == "name" || key == "layer") {
                (*target)[key] = c.value();
            } else if (key == "transform") {
                // The transform is merged key by key, unlike the plain values above, which are
                // replaced. A template with {a: 1, b: 2} and a change of {b: 3} gives {a: 1, b:
                // 3}.
                if (!target->contains("transform")) (*target)["transform"] = nlohmann::json::object();
                (*target)["transform"].update(c.value());
            } else if (key == "components") {
                for (auto comp = c.value().begin(); comp != c.value().end(); ++comp) {
                    // "Engine.Outline" is the first of the type; "Engine.Outline:Highlight" the one named so.
                    const std::string& key = comp.key();
                    // For "Engine.Outline:Highlight" the colon is at 14, so the type is the first
                    // 14 characters and the name is "Highlight". Without a colon, find gives npos
                    // and substr takes the whole key as the type.
                    const size_t colon = key.find(':');
                    const std::string type = key.substr(0, colon);
                    const std::string name = colon == std::string::npos ? std::string() : key.substr(colon + 1);
                    nlohmann::json* entry = nullptr;
                    if (target->contains("components"))
                        for (auto& e : (*target)["components"])
                            if (TextMember(e, "type", "") == type && (name.empty() || TextMember(e, "name", "") == name)) {
                                entry = &e;
                                break;
                            }
                    // Overrides can only change components the template already has; they never
                    // add one.
                    if (!entry)
                        Fail(file, object, "override '" + TextExcerpt(it.key()) + "': the template object has no component " +
                                               TextExcerpt(type) + (name.empty() ? std::string() : " named '" + TextExcerpt(name) + "'"));
                    entry->update(comp.value());
                }
            } else {
                Fail(file, object, "override '" + TextExcerpt(it.key()) + "': unknown key '" + TextExcerpt(key) + "' (use active, name, layer, transform, components)");
            }
        }
    }
}

}  // namespace

// The cache is filled only after expansion succeeds, so a template that failed is read again on
// the next call. Callers share one const copy, which stays alive as long as someone holds the
// pointer, apart from the cache.
std::shared_ptr<const Template> TemplateLibrary::Get(const std::string& path) {
    if (auto it = cache_.find(path); it != cache_.end()) return it->second;
    std::vector<std::string> stack;
    Expansion x{stack};
    // The smallest possible instance node, with only a path. The empty file name says that no file
    // refers to this template, so a bad or missing path is reported against the template's own
    // file.
    nlohmann::json expanded = ExpandInstance({{"template", path}}, "", x, 1);
    auto t = std::make_shared<const Template>(path, std::move(expanded));
    cache_[path] = t;
    return t;
}

// Layers values from the inside out: the expanded template first, then the instance's name,
// active, layer and transform, then its overrides. An override of "" therefore wins over the same
// key written directly on the instance.
nlohmann::json TemplateLibrary::ExpandInstance(const nlohmann::json& node, const std::string& file, Expansion& x, int depth) {
    std::vector<std::string>& stack = x.stack;
    std::string object = TextMember(node, "name", "");
    if (!node["template"].is_string()) Fail(file, object, "must be a path such as \"templates/Human\"", "template");
    std::string path = node["template"].get<std::string>();
    std::string templateFile = path + ".json";
    // The stack holds the templates being expanded right now, outermost first. If A contains B and
    // B contains A, the stack is [A, B] when A comes up again, and the message reads "A → B → A".
    if (std::find(stack.begin(), stack.end(), path) != stack.end()) {
        std::string chain;
        for (auto& s : stack) chain += TextExcerpt(s, 120) + " → ";
        Fail(file, object, "template cycle: " + chain + TextExcerpt(path, 120), "template");
    }
    ResourceFolder& folder = app_.GetService<ResourceFolder>();
    try {
        ResourceFolder::CheckPath(templateFile);
    } catch (const Error& e) {
        Fail(file.empty() ? templateFile : file, object, e.what(), file.empty() ? "" : "template");
    }
    if (!folder.Exists(templateFile))
        Fail(file.empty() ? templateFile : file, object, "template '" + TextExcerpt(path, 120) + "' not found",
             file.empty() ? "" : "template");
    nlohmann::json raw = folder.ReadJson(templateFile);
    if (!raw.is_object()) Fail(templateFile, "", "a template file holds one object");
    // An instance cannot carry "children" or "components" of its own. Changes to those parts of
    // the template go through "overrides", so a stray key is refused instead of being dropped
    // silently.
    for (auto it = node.begin(); it != node.end(); ++it) {
        static const char* allowed[] = {"template", "name", "active", "layer", "transform", "id", "overrides"};
        if (std::none_of(std::begin(allowed), std::end(allowed), [&](const char* a) { return it.key() == a; }))
            Fail(file, object, "unknown key '" + TextExcerpt(it.key()) + "' on a template instance (use name, active, layer, transform, id, overrides)");
    }
    if (node.contains("id") && !node["id"].is_string()) Fail(file, object, "\"id\" must be text");
    if (node.contains("transform") && !node["transform"].is_object()) Fail(file, object, "\"transform\" must be an object");
    // The path is on the stack only while its contents expand. Popping it afterwards lets the same
    // template appear twice side by side without counting as a cycle.
    stack.push_back(path);
    // The depth is passed on unchanged because the template's root takes the place of the instance
    // node and adds no level.
    nlohmann::json copy = ExpandNode(raw, templateFile, x, depth);
    stack.pop_back();
    // Set after the expansion, so when a template file is itself an instance of another template,
    // the outer file's name replaces the inner one.
    copy["__file"] = templateFile;
    for (const char* key : {"name", "active", "layer"})
        if (node.contains(key)) copy[key] = node[key];
    if (node.contains("name") || node.contains("active") || node.contains("layer") || node.contains("transform"))
        MarkEditedIn(copy, file);
    if (node.contains("transform")) {
        if (!copy.contains("transform") || !copy["transform"].is_object()) copy["transform"] = nlohmann::json::object();
        copy["transform"].update(node["transform"]);
    }
    // Kept under a separate key so that the "id" of the template's own root survives next to the
    // one given by the instance.
    if (node.contains("id")) copy["__outerId"] = node["id"];
    if (node.contains("overrides")) {
        try {
            ApplyOverrides(copy, node["overrides"], file, object);
        } catch (const nlohmann::json::exception& e) {
            // A part of the template or the overrides has the wrong shape (a list where an object belongs).
            Fail(file, object, "\"overrides\" do not fit the template's objects (" + TextExcerpt(e.what(), 120) + ")");
        }
    }
    return copy;
}

// The object count starts at zero for each call, while the stack belongs to the caller and may
// already name open templates.
nlohmann::json TemplateLibrary::Expand(const nlohmann::json& node, const std::string& file, std::vector<std::string>& stack) {
    Expansion x{stack};
    return ExpandNode(node, file, x, 1);
}

nlohmann::json TemplateLibrary::ExpandNode(const nlohmann::json& node, const std::string& file, Expansion& x, int depth) {
    // Expanding recurses once per level, and nested templates can multiply the objects of a file.
    if (depth > kMaxObjectDepth)
        Fail(file, TextMember(node, "name", ""), "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
    // Instance nodes leave before the count below. The template's root is counted when
    // ExpandInstance sends it back through here, so each resulting object counts once.
    if (node.is_object() && node.contains("template")) return ExpandInstance(node, file, x, depth);
    if (++x.objects > kMaxObjectsPerLoad)
        Fail(file, TextMember(node, "name", ""), "the objects expand to more than " + std::to_string(kMaxObjectsPerLoad) + " objects");
    // Without an array of children there is nothing to expand, and the node is returned as
    // written, wrong shapes included.
    if (!node.is_object() || !node.contains("children") || !node["children"].is_array()) return node;
    nlohmann::json out = nlohmann::json::object();
    for (auto it = node.begin(); it != node.end(); ++it)
        if (it.key() != "children") out[it.key()] = it.value();  // children are copied expanded, not twice
    nlohmann::json kids = nlohmann::json::array();
    for (const auto& child : node["children"]) kids.push_back(ExpandNode(child, file, x, depth + 1));
    out["children"] = std::move(kids);
    return out;
}

namespace {

// Build takes this by pointer, where null means that the root keeps the pose its template gives
// it.
struct WorldPose {
    Vec3 position;
    Quat rotation;
};

// Builds inside a construction batch so hooks run only once the whole copy exists; the root is
// placed before they run, so creation steps already see the world pose. A check aborts the batch
// instead of committing it: the copy goes again without a hook having run.
Object* Build(const Template& t, Object* parent, const WorldPose* pose, bool checkOnly = false,
              const std::function<void(Object&)>* inspect = nullptr) {
    App* app = App::Current();
    if (!app) throw Error(ErrorKind::MissingObject, "Instantiating a template needs a running App");
    ConstructionBatch batch(*app);
    LoadContext ctx(*app);
    ctx.place.file = t.Path() + ".json";
    ctx.scope = std::make_shared<LoadScope>();
    ctx.scope->file = ctx.place.file;
    ctx.scope->scene = &app->ActiveScene();
    Object& root = BuildObject(t.Root(), parent, ctx);
    // Runs before both exits, so a check also reports broken references and `inspect` sees
    // resolved fields.
    ctx.RunDeferred();
    if (checkOnly) {
        if (inspect && *inspect) (*inspect)(root);  // a throw aborts the batch as it unwinds
        batch.Abort();
        return nullptr;
    }
    if (pose) root.GetTransform().SetPositionAndRotation(pose->position, pose->rotation);
    batch.Commit();
    return &root;
}

}  // namespace

// Build returns null only for a check, so the result can be dereferenced here and in the overload
// below.
Object& Instantiate(const Template& t, Object* parent) { return *Build(t, parent, nullptr); }

Object& Instantiate(const Template& t, Vec3 position, const Quat& rotation, Object* parent) {
    WorldPose pose{position, rotation};
    return *Build(t, parent, &pose);
}

void CheckTemplate(const Template& t, const std::function<void(Object&)>& inspect) { Build(t, nullptr, nullptr, true, &inspect); }

namespace detail {
std::shared_ptr<const Template> LoadTemplateField(const nlohmann::json& j, LoadContext& ctx, std::type_index rootType) {
    // Null and empty text both mean an unset reference. It loads without error, and
    // TemplateRef::Checked throws only when the reference is used.
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) return nullptr;
    if (!j.is_string()) FailType(j, "a template path such as \"templates/Human\"", ctx);
    std::shared_ptr<const Template> t;
    try {
        t = ctx.GetApp().GetService<TemplateLibrary>().Get(j.get<std::string>());
    } catch (const Error& e) {
        // Thrown again through the context, so the error names the field that holds the path as
        // well as the problem in the template.
        ctx.Fail(e.what());
    }
    if (rootType == typeid(Object)) return t;
    const TypeInfo* wanted = TypeRegistry::Instance().Find(rootType);
    // An unregistered component type cannot be looked up by name, so the template is accepted
    // here. TemplateRef::Root still tests for the component on the built copy.
    if (!wanted) return t;
    bool found = false;
    if (t->Root().contains("components"))
        for (const auto& c : t->Root()["components"]) {
            // IsA lets a root component of a derived type satisfy a reference to its base.
            // Components of unknown type are passed over in this search.
            const TypeInfo* ti = TypeRegistry::Instance().Find(TextMember(c, "type", ""));
            if (ti && ti->IsA(wanted->name)) found = true;
        }
    if (!found) ctx.Fail("template '" + t->Path() + "' has no " + wanted->name + " on its root");
    return t;
}
}  // namespace detail

}  // namespace Engine
