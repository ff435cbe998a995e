// Scene lookups by path and start-order ranks.
#include "engine/core/Scene.h"

#include "engine/core/Object.h"

namespace Engine {

Object* Scene::Find(std::string_view path) const {
    std::string_view head = path.substr(0, path.find('/'));
    std::string_view rest = head.size() < path.size() ? path.substr(head.size() + 1) : std::string_view{};
    for (Object* root : roots_) {
        if (root->Name() != head || root->IsDestroying()) continue;
        if (rest.empty()) return root;
        // When the rest of the path is not found, the search goes on, so a later root with the
        // same name can still match.
        if (Object* found = root->FindChild(rest)) return found;
    }
    return nullptr;
}

int Scene::StartRank(std::string_view typeName) const {
    for (size_t i = 0; i < startOrder_.size(); ++i)
        if (startOrder_[i] == typeName) return static_cast<int>(i);
    // Ranks unlisted types after the listed ones, all equal to each other.
    return 1 << 30;
}

}  // namespace Engine
