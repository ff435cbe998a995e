// The process-wide table of registered type names.
#include "engine/core/TypeNames.h"

#include <memory>
#include <unordered_map>

namespace Engine::TypeNames {

namespace {
// Names are stored behind pointers so views handed out stay valid when the table grows.
std::unordered_map<std::type_index, std::unique_ptr<std::string>>& Table() {
    static std::unordered_map<std::type_index, std::unique_ptr<std::string>> table;
    return table;
}
}  // namespace

void Set(std::type_index type, std::string name) {
    auto& slot = Table()[type];
    if (!slot) slot = std::make_unique<std::string>();
    *slot = std::move(name);
}

std::string_view Get(std::type_index type) {
    auto it = Table().find(type);
    return it == Table().end() ? std::string_view(type.name()) : std::string_view(*it->second);
}

}  // namespace Engine::TypeNames
