// Data-error places, id scopes and deferred reference resolution.
#include "engine/assets/LoadContext.h"

#include "engine/core/Object.h"
#include "engine/core/Scene.h"

namespace Engine {

std::string DataPlace::Describe() const {
    std::string s = file.empty() ? std::string("<data>") : file;
    if (!object.empty()) s += ": object '" + object + "'";
    if (!component.empty()) s += (object.empty() ? ": " : ", ") + std::string("component '") + component + "'";
    if (!field.empty()) s += (object.empty() && component.empty() ? ": " : ", ") + std::string("field '") + field + "'";
    return s;
}

void DataPlace::Fail(const std::string& problem) const { throw Error(ErrorKind::Data, Describe() + ": " + problem); }

Object* LoadScope::Find(std::string_view ref) const {
    if (!ref.empty() && ref.front() == '#') {
        auto it = ids.find(std::string(ref.substr(1)));
        return it == ids.end() ? nullptr : it->second;
    }
    if (root) {
        if (ref.empty() || ref == ".") return root;
        return root->FindChild(ref);
    }
    return scene ? scene->Find(ref) : nullptr;
}

void LoadContext::RunDeferred() {
    // Work queued while resolving runs too.
    for (size_t i = 0; i < deferred_.size(); ++i) deferred_[i]();
    deferred_.clear();
}

LoadContext::FieldGuard::FieldGuard(LoadContext& ctx, std::string_view part) : ctx_(ctx), previous_(ctx.place.field.size()) {
    if (!ctx.place.field.empty() && !part.empty() && part.front() != '[') ctx.place.field += '.';
    ctx.place.field += part;
}

}  // namespace Engine
