// SpriteSheet: one packed image and the named rectangles on it, read from a sheet file beside
// the image (resources/sprites/…/<Sheet>.json). Data refers to a region as "sprites/Icons#skull".
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/render/ImageRegion.h"

namespace Engine {

/// A packed sheet of named regions.
class SpriteSheet {
public:
    /// Most regions one sheet may name.
    static constexpr size_t kMaxRegions = 4096;
    /// Loads the image a sheet file names (a resource path such as "sprites/Icons.png").
    using ImageLoader = std::function<std::shared_ptr<Image>(const std::string& imagePath)>;

    /// Reads the sheet `path` ("sprites/Icons", without ".json") from its parsed file:
    /// {"image": "sprites/Icons.png", "regions": {"skull": {"x": 0, "y": 0, "width": 64, "height": 64}, …}}.
    /// Every region must lie inside the image. A malformed file is a data error naming the file,
    /// the region and the field.
    static std::shared_ptr<SpriteSheet> FromJson(const nlohmann::json& j, const std::string& path, const ImageLoader& loadImage);

    /// The sheet's resource path, without ".json".
    const std::string& Path() const { return path_; }
    const std::shared_ptr<Image>& GetImage() const { return image_; }
    /// The region called `name`, or nullptr.
    const ImageRegion* Find(std::string_view name) const;
    /// The region called `name`; a data error naming the sheet file, the region and the names it has.
    const ImageRegion& Get(std::string_view name) const;
    /// Region names in alphabetical order.
    std::vector<std::string> RegionNames() const;

private:
    std::string path_;
    std::shared_ptr<Image> image_;
    std::map<std::string, ImageRegion, std::less<>> regions_;
};

/// Splits a sprite reference at its '#': "sprites/Icons#skull" gives the sheet "sprites/Icons" and
/// the region "skull". False (and nothing set) when the reference names a plain image.
bool SplitRegionReference(std::string_view reference, std::string_view& sheet, std::string_view& region);

}  // namespace Engine
