// The asset cache: settings assets from JSON, shared assets through loaders, --set overrides.
#include "engine/assets/Assets.h"

#include <nlohmann/json.hpp>

#include "engine/assets/JsonReader.h"
#include "engine/assets/LoadContext.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Format.h"
#include "engine/core/TypeNames.h"

namespace Engine {

// The table is a function-local static, so it is built on the first call and a RegisterLoader that
// runs during static initialisation still finds a live map. All caches share it, while settings_
// and shared_ belong to one AssetCache.
std::unordered_map<std::type_index, SharedAssetLoader>& AssetCache::Loaders() {
    static std::unordered_map<std::type_index, SharedAssetLoader> loaders;
    return loaders;
}

// The path text itself is the cache key, so two spellings of one path would give two instances.
// The checks below rely on Fail not returning: each later line uses what the check before it
// established.
Asset* AssetCache::LoadSettings(std::string_view pathView) {
    std::string path(pathView);
    if (auto it = settings_.find(path); it != settings_.end()) return it->second.get();
    ResourceFolder& folder = app_.GetService<ResourceFolder>();
    std::string file = path + ".json";
    if (!folder.Exists(file)) return nullptr;
    nlohmann::json j = folder.ReadJson(file);
    LoadContext ctx(app_);
    ctx.place.file = file;
    ctx.place.field = "type";
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
        ctx.Fail("needs a \"type\" naming the asset class, e.g. \"Orvekin.Settings.GameSettings\"");
    std::string typeName = j["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Instance().Find(typeName);
    if (!type || type->kind != TypeKind::Asset || !type->makeAsset)
        ctx.Fail("unknown asset type '" + TextExcerpt(typeName) + "'");
    ctx.place.field.clear();
    std::unique_ptr<Asset> asset = type->makeAsset();
    asset->path_ = path;
    ctx.place.component = typeName;
    ReadFields(*type, asset.get(), j, ctx, {"type"});
    // Queued references write through pointers into the asset, so they are resolved while it is
    // alive and before OnLoaded, which may then use them.
    ctx.RunDeferred();
    asset->OnLoaded();
    Asset* raw = asset.get();
    // Stored only after every step succeeded: an exception earlier destroys the asset and leaves
    // no entry, so the next call reads the file again. The raw pointer survives a rehash because
    // the map owns the asset through a unique_ptr.
    settings_[path] = std::move(asset);
    return raw;
}

std::shared_ptr<void> AssetCache::LoadShared(std::type_index type, const std::string& path) {
    // The type is part of the key, so one path loaded as two types makes two entries and the
    // callers' static_pointer_cast gets the type its loader made.
    std::string key = std::string(type.name()) + "|" + path;
    if (auto it = shared_.find(key); it != shared_.end()) return it->second;
    auto loader = Loaders().find(type);
    if (loader == Loaders().end())
        throw Error(ErrorKind::Data, "Asset '" + path + "': no loader is registered for its type");
    std::shared_ptr<void> asset = loader->second(path, app_.GetService<ResourceFolder>());
    if (!asset) throw Error(ErrorKind::Data, "Asset '" + path + "' could not be loaded");
    shared_[key] = asset;
    return asset;
}

// Edits the cached instance in place, so everyone holding a pointer to this asset sees the new
// value; the file is not written.
void AssetCache::SetField(std::string_view assetPath, std::string_view field, std::string_view valueText) {
    Asset* asset = LoadSettings(assetPath);
    if (!asset) throw Error(ErrorKind::Data, "Settings asset '" + std::string(assetPath) + "' not found");
    // Asset is polymorphic, so typeid gives the derived class, whose fields are searched.
    const TypeInfo* type = TypeRegistry::Instance().Find(typeid(*asset));
    LoadContext ctx(app_);
    ctx.place.file = std::string(assetPath) + ".json";
    ctx.place.field = std::string(field);
    if (!type) ctx.Fail("its type is not registered");
    const FieldInfo* info = type->FindField(field);
    if (!info) ctx.Fail("unknown field; fields are: " + type->FieldList());
    JsonProblem problem;
    std::optional<nlohmann::json> parsed = TryParseJson(valueText, problem);
    // Only a syntax error falls back to text: 3 becomes a number and Hero the string "Hero", but
    // 1e999 is well-formed yet too large for a double, so it fails here.
    if (!parsed && !problem.syntax) ctx.Fail(problem.reason);
    nlohmann::json value = parsed ? std::move(*parsed) : nlohmann::json(std::string(valueText));  // bare words are text
    info->read(asset, value, ctx);
    ctx.RunDeferred();
    asset->OnEdited();
}

namespace detail {
namespace {
std::string SettingsTypeName(std::type_index type) {
    const TypeInfo* info = TypeRegistry::Instance().Find(type);
    return info ? info->name : std::string(TypeNames::Get(type));
}
}  // namespace

void ThrowSettingsAssetMissing(App& app, std::string_view path, std::type_index expected) {
    const std::string type = SettingsTypeName(expected);
    throw Error(ErrorKind::Data, Format("Settings asset \"{0}.json\" is missing from the resource folder \"{1}\": "
                                        "restore it (a settings asset of type {2})",
                                        path, app.GetService<ResourceFolder>().Root().string(), type));
}

void ThrowSettingsAssetOfOtherType(const Asset& found, std::type_index expected) {
    const std::string type = SettingsTypeName(expected);
    throw Error(ErrorKind::Data, Format("Settings asset \"{0}.json\" is of type {1} but type {2} is expected there: "
                                        "set its \"type\" to \"{2}\" and give it that type's fields",
                                        found.Path(), SettingsTypeName(typeid(found)), type));
}

// A missing file is reported at the place in ctx, the field that holds the reference, whereas
// Assets::Load names the expected type.
Asset* LoadSettingsAsset(const std::string& path, LoadContext& ctx) {
    Asset* a = ctx.GetApp().GetService<AssetCache>().LoadSettings(path);
    if (!a) ctx.Fail("settings asset '" + TextExcerpt(path, 120) + "' not found");
    return a;
}
std::shared_ptr<void> LoadSharedAsset(std::type_index type, const std::string& path, LoadContext& ctx) {
    try {
        return ctx.GetApp().GetService<AssetCache>().LoadShared(type, path);
    } catch (const Error& e) {
        // Reported again through ctx so that the message also carries the referring field.
        ctx.Fail(e.what());
    }
}
}  // namespace detail

}  // namespace Engine
