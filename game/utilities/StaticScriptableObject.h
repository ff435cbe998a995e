// StaticScriptableObject<T>: a designer-filled settings asset loaded on first use from
// "Settings/" + T's short class name; the asset cache keeps the one instance per run. A missing or
// mistyped resource is a data error naming the file and the type (a missing one is looked for
// again at the next read), so no caller ever holds a null settings asset.
#pragma once

#include <string>

#include "engine/assets/Assets.h"
#include "engine/assets/TypeRegistry.h"

namespace Orvekin::Utilities {

/// Base of settings assets reached through T::Instance().
template <class T>
class StaticScriptableObject : public Engine::Asset {
public:
    /// The asset of type T, loaded on first use; never nullptr (a data error when missing or of
    /// another type).
    static T* Instance() { return Engine::Assets::Load<T>(ResourcePath()); }
    /// "Settings/GameSettings" for Orvekin.Settings.GameSettings.
    static std::string ResourcePath() {
        const Engine::TypeInfo* info = Engine::TypeRegistry::Instance().Find(typeid(T));
        if (!info) throw Engine::Error(Engine::ErrorKind::MissingObject, "Register the settings type before reading its Instance");
        return "Settings/" + info->name.substr(info->name.rfind('.') + 1);
    }
};

}  // namespace Orvekin::Utilities
