// LoadContext: where a data file is being read (file, object path, component, field) so that
// every error names its place, plus the references waiting to be resolved once the tree exists.
#pragma once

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
    /// Object by "#id" or by slash path ("" or "." is the root itself); nullptr when absent.
    Object* Find(std::string_view reference) const;
};

/// State of one load.
class LoadContext {
public:
    explicit LoadContext(App& app) : app_(app) {}
    App& GetApp() const { return app_; }

    DataPlace place;
    std::shared_ptr<LoadScope> scope;

    /// Throws a data error naming the current place.
    [[noreturn]] void Fail(const std::string& problem) const { place.Fail(problem); }
    /// Queues work that needs the whole tree (reference resolution).
    void Defer(std::function<void()> fn) { deferred_.push_back(std::move(fn)); }
    /// Runs the queued work in order.
    void RunDeferred();

    /// Appends "name" (or ".name", "[i]") to the field path for the lifetime of the guard.
    class FieldGuard {
    public:
        FieldGuard(LoadContext& ctx, std::string_view part);
        ~FieldGuard() { ctx_.place.field.resize(previous_); }

    private:
        LoadContext& ctx_;
        size_t previous_;
    };

private:
    App& app_;
    std::vector<std::function<void()>> deferred_;
};

}  // namespace Engine
