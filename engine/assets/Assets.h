// Assets: settings assets by path (one instance per path per run, shared with every reference in
// data files) and shared assets (sprites, clips, materials, animators) through registered loaders.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include <nlohmann/json_fwd.hpp>

#include "engine/assets/Asset.h"
#include "engine/core/App.h"

namespace Engine {

class ResourceFolder;

/// Loads a shared asset of one C++ type from a resource path.
using SharedAssetLoader = std::function<std::shared_ptr<void>(const std::string& path, ResourceFolder& folder)>;

/// The per-run cache of loaded assets.
class AssetCache : public Service {
public:
    explicit AssetCache(App& app) : app_(app) {}

    /// The settings asset at `path` (without ".json"), loaded on first use. nullptr when the file
    /// is missing (tried again next time); a malformed file throws a data error naming it.
    Asset* LoadSettings(std::string_view path);
    /// The shared asset of `type` at `path`, loaded once; throws a data error when it can not be.
    std::shared_ptr<void> LoadShared(std::type_index type, const std::string& path);
    /// Sets one field of a settings asset from JSON text ("true", "3", "\"text\"") and calls its
    /// OnEdited; used by the runner's --set. Errors name the asset and the field.
    void SetField(std::string_view assetPath, std::string_view field, std::string_view valueText);

    /// Registers how shared assets of type T are loaded (process-wide).
    template <class T>
    static void RegisterLoader(std::function<std::shared_ptr<T>(const std::string&, ResourceFolder&)> load) {
        Loaders()[typeid(T)] = [load](const std::string& p, ResourceFolder& f) { return std::shared_ptr<void>(load(p, f)); };
    }

private:
    static std::unordered_map<std::type_index, SharedAssetLoader>& Loaders();
    App& app_;
    std::unordered_map<std::string, std::unique_ptr<Asset>> settings_;
    std::unordered_map<std::string, std::shared_ptr<void>> shared_;
};

namespace detail {
[[noreturn]] void ThrowSettingsAssetMissing(App& app, std::string_view path, std::type_index expected);
[[noreturn]] void ThrowSettingsAssetOfOtherType(const Asset& found, std::type_index expected);
}  // namespace detail

namespace Assets {
/// The settings asset of type T at `path` ("Settings/GameSettings"); never nullptr. A missing file
/// or one of another type is a data error naming the file, the expected type and the fix (a
/// missing file is looked for again at the next call).
template <class T>
T* Load(std::string_view path) {
    App* app = App::Current();
    if (!app) throw Error(ErrorKind::MissingObject, "Assets need a running App");
    Asset* asset = app->GetService<AssetCache>().LoadSettings(path);
    if (!asset) detail::ThrowSettingsAssetMissing(*app, path, typeid(T));
    T* typed = dynamic_cast<T*>(asset);
    if (!typed) detail::ThrowSettingsAssetOfOtherType(*asset, typeid(T));
    return typed;
}
/// The shared asset of type T at `path`.
template <class T>
std::shared_ptr<T> LoadShared(const std::string& path) {
    App* app = App::Current();
    if (!app) throw Error(ErrorKind::MissingObject, "Assets need a running App");
    return std::static_pointer_cast<T>(app->GetService<AssetCache>().LoadShared(typeid(T), path));
}
}  // namespace Assets

}  // namespace Engine
