// Templates: object trees in JSON under resources/templates, with nested templates and overrides,
// expanded once per run and instantiated any number of times. TemplateRef<T> is a typed reference
// whose root carries a T.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/FieldCodec.h"
#include "engine/core/App.h"

namespace Engine {

/// An expanded template: plain object JSON with every nested template inlined.
class Template {
public:
    Template(std::string path, nlohmann::json root) : path_(std::move(path)), root_(std::move(root)) {}
    /// Resource path without extension ("templates/Human").
    const std::string& Path() const { return path_; }
    const nlohmann::json& Root() const { return root_; }

private:
    std::string path_;
    nlohmann::json root_;
};

/// Loads, expands and caches templates.
class TemplateLibrary : public Service {
public:
    explicit TemplateLibrary(App& app) : app_(app) {}
    /// The template at `path` ("templates/Human"); throws a data error naming the problem.
    std::shared_ptr<const Template> Get(const std::string& path);
    /// Inlines every "template" node below `node` (which came from `file`), applying overrides.
    /// A tree deeper than kMaxObjectDepth or larger than kMaxObjectsPerLoad is a data error.
    nlohmann::json Expand(const nlohmann::json& node, const std::string& file, std::vector<std::string>& stack);

private:
    /// One expansion's templates being inlined (for cycles) and objects made so far.
    struct Expansion {
        std::vector<std::string>& stack;
        size_t objects = 0;
    };
    nlohmann::json ExpandNode(const nlohmann::json& node, const std::string& file, Expansion& x, int depth);
    nlohmann::json ExpandInstance(const nlohmann::json& node, const std::string& file, Expansion& x, int depth);
    App& app_;
    std::unordered_map<std::string, std::shared_ptr<const Template>> cache_;
};

/// Creates a copy of the template at the scene root (with the template's own pose) or under
/// `parent` (keeping the template's local pose). Creation hooks run inside the call during play.
Object& Instantiate(const Template& t, Object* parent = nullptr);
/// Creates a copy at a world position and rotation, optionally under `parent`.
Object& Instantiate(const Template& t, Vec3 worldPosition, const Quat& worldRotation, Object* parent = nullptr);

/// Builds a copy of the template without running any hook and removes it again, so a data error in
/// it (a bad field, a broken reference) is thrown now, named as instantiating it would name it,
/// with nothing left behind. For callers that must know a template is sound before they commit to
/// it (a scene reload that will place it). `inspect`, when given, reads the built copy (its root,
/// placed at the scene root) before it goes: designer checks that need the resolved fields and
/// poses; what it throws leaves nothing behind either.
void CheckTemplate(const Template& t, const std::function<void(Object& root)>& inspect = {});

/// A reference to a template whose root carries a component T (T = Object: any template).
template <class T>
struct TemplateRef {
    std::shared_ptr<const Template> asset;

    explicit operator bool() const { return static_cast<bool>(asset); }
    /// The root's T of a new instance (see Instantiate for placement).
    T& Instantiate(Object* parent = nullptr) const { return Root(Engine::Instantiate(Checked(), parent)); }
    T& Instantiate(Vec3 position, const Quat& rotation, Object* parent = nullptr) const {
        return Root(Engine::Instantiate(Checked(), position, rotation, parent));
    }

    /// Throws the data error instantiating it would throw, without building anything that stays.
    void Check() const { CheckTemplate(Checked()); }
    /// As Check, then lets `inspect` read the built copy's root T (no hook has run on it).
    void Inspect(const std::function<void(T& root)>& inspect) const {
        CheckTemplate(Checked(), [&](Object& o) { inspect(Root(o)); });
    }

private:
    const Template& Checked() const {
        if (!asset) throw Error(ErrorKind::MissingObject, "The template reference is not set: assign it in the data file");
        return *asset;
    }
    static T& Root(Object& o) {
        if constexpr (std::is_same_v<T, Object>) {
            return o;
        } else {
            T* c = o.GetComponent<T>();
            if (!c) throw Error(ErrorKind::MissingObject, "Template root '" + o.Name() + "' has no component of the expected type");
            return *c;
        }
    }
};

namespace detail {
std::shared_ptr<const Template> LoadTemplateField(const nlohmann::json& j, LoadContext& ctx, std::type_index rootType);
}

/// A template by path ("templates/Human"); its root must carry the referenced component type.
template <class T>
struct FieldCodec<TemplateRef<T>> {
    static void Read(TemplateRef<T>& out, const nlohmann::json& j, LoadContext& ctx) {
        out.asset = detail::LoadTemplateField(j, ctx, typeid(T));
    }
};

}  // namespace Engine
