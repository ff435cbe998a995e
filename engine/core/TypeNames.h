// TypeNames: the data-file names of component types ("Orvekin.Gameplay.GameState"), so components
// added in code carry the same name as components built from files (messages, start order).
#pragma once

#include <string>
#include <string_view>
#include <typeindex>

namespace Engine::TypeNames {

/// Records the name of a C++ type (the asset layer does this when it registers a type).
void Set(std::type_index type, std::string name);
/// The recorded name, or the C++ name when none is recorded.
std::string_view Get(std::type_index type);

}  // namespace Engine::TypeNames
