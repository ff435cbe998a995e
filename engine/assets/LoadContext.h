// LoadContext: where a data file is being read (file, object path, component, field) so that
// every error names its place, plus the references waiting to be resolved once the tree exists.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Error.h"

namespace Engine {

class App;
class Object;
class Scene;

/// The place in a data file an error refers to.
struct DataPlace {
    std::string file, object, component, field;
    /// "file: object 'A/B', component 'T', field 'f'".
    std::string Describe() const;
    /// Throws a data error at this place.
    [[noreturn]] void Fail(const std::string& problem) const;
};

/// One file's naming scope: its root object and the objects it gave ids to.
struct LoadScope {
    std::string file;
    Object* root = nullptr;          ///< template root; nullptr for a scene file (paths start at scene roots)
    Scene* scene = nullptr;
    std::unordered_map<std::string, Object*> ids;
    /// The scope of the file that placed this template: an "#id" the template does not define is
    /// looked for there, so an override written in a level can point a field at a level object.
    std::shared_ptr<const LoadScope> outer;
    /// Object by "#id" (this file's, else the placing files', nearest first) or by slash path
    /// within this file ("" or "." is the root itself); nullptr when absent.
    Object* Find(std::string_view reference) const;
};

/// State of one load.
class LoadContext {
public:
    explicit LoadContext(App& app) : app_(app) {}
    App& GetApp() const { return app_; }

    DataPlace place;
    std::shared_ptr<LoadScope> scope;
    size_t objectsBuilt = 0;  ///< objects this load built so far (loads are capped)

    /// Throws a data error naming the current place.
    [[noreturn]] void Fail(const std::string& problem) const { place.Fail(problem); }
    /// Queues work that needs the whole tree (reference resolution).
    void Defer(std::function<void()> fn);
    /// Points `target` at `found`; false when `found` lacks what the field needs.
    using AssignReference = bool (*)(void* target, Object& found);
    /// Queues the resolution of `reference` (an object path or "#id" in the current scope) into
    /// `target`, in order with the other deferred work; a failure names the current place.
    void DeferReference(AssignReference assign, void* target, std::string_view reference);
    /// Runs the queued work in order.
    void RunDeferred();

    /// Appends "name" (or ".name", "[i]") to the field path for the lifetime of the guard.
    class FieldGuard {
    public:
        FieldGuard(LoadContext& ctx, std::string_view part);
        /// Enters element `index` of an array field ("[3]").
        FieldGuard(LoadContext& ctx, size_t index);
        ~FieldGuard() { ctx_.place.field.resize(previous_); }

    private:
        LoadContext& ctx_;
        size_t previous_;
    };

private:
    // A piece of `text_`.
    struct Span {
        uint32_t at = 0, size = 0;
    };
    // Either custom work (an index into `work_`) or a reference. A reference keeps its text and
    // its place as spans of one shared buffer (the fields of one component share their file,
    // object and component), so queueing one copies no strings of its own and the queue
    // grows by plain copies; the error text is composed only when resolution fails.
    struct Deferred {
        AssignReference assign = nullptr;
        void* target = nullptr;
        const LoadScope* scope = nullptr;
        Span file, object, component, field, reference;
        size_t work = 0;
    };
    Span Keep(std::string_view text);
    /// `last` when it already holds `text`, else a new span.
    Span KeepOrReuse(Span last, std::string_view text);
    std::string_view Text(Span s) const { return std::string_view(text_).substr(s.at, s.size); }
    void Resolve(const Deferred& d) const;

    App& app_;
    std::vector<Deferred> deferred_;
    std::vector<std::function<void()>> work_;
    std::string text_;
    Span lastFile_, lastObject_, lastComponent_;  // the place of the last queued reference
    std::vector<std::shared_ptr<LoadScope>> keptScopes_;  // the scopes queued references search
};

}  // namespace Engine
