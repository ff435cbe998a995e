// Sprite fields and the sprite-sheet asset loader.
#include "engine/registry/SpriteField.h"

#include <nlohmann/json.hpp>

#include "engine/assets/Assets.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/render/SpriteSheet.h"

namespace Engine {

// Turns the sprite text of a data file into an ImageRegion and tells the asset cache how to build
// a sprite sheet. Read empties the field first, so null leaves it cleared. Text that does not
// split as a region reference then loads a shared Image and covers it whole, while text that does
// loads the shared SpriteSheet and asks it for the named region.
void FieldCodec<ImageRegion>::Read(ImageRegion& out, const nlohmann::json& j, LoadContext& ctx) {
    out = {};
    if (j.is_null()) return;
    if (!j.is_string() || j.get_ref<const std::string&>().empty())
        detail::FailType(j, "a sprite: an image path (\"sprites/Flask.png\") or a sheet region (\"sprites/Icons#skull\")", ctx);
    const std::string& reference = j.get_ref<const std::string&>();
    std::string_view sheetPath, region;
    if (!SplitRegionReference(reference, sheetPath, region)) {
        out = ImageRegion::Whole(std::static_pointer_cast<Image>(detail::LoadSharedAsset(typeid(Image), reference, ctx)));
        return;
    }
    if (sheetPath.empty() || region.empty())
        ctx.Fail("'" + reference.substr(0, 80) + "' is not a sheet region: write \"sprites/Icons#skull\" (sheet file without .json, '#', region)");
    auto sheet = std::static_pointer_cast<SpriteSheet>(detail::LoadSharedAsset(typeid(SpriteSheet), std::string(sheetPath), ctx));
    try {
        out = sheet->Get(region);
    } catch (const Error& e) {
        ctx.Fail(e.what());
    }
}

void RegisterSpriteSheets() {
    AssetCache::RegisterLoader<SpriteSheet>([](const std::string& path, ResourceFolder& folder) {
        // Looked up on each load instead of at registration, so registering needs no App but
        // loading a sheet does.
        AssetCache& assets = App::Current()->GetService<AssetCache>();
        return SpriteSheet::FromJson(folder.ReadJson(path + ".json"), path, [&assets](const std::string& imagePath) {
            return std::static_pointer_cast<Image>(assets.LoadShared(typeid(Image), imagePath));
        });
    });
}

}  // namespace Engine
