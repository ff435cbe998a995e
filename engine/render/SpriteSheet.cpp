// Sprite sheet files: parsing, checks against the image's size, region look-up.
#include "engine/render/SpriteSheet.h"

#include <nlohmann/json.hpp>

#include "engine/core/Error.h"

namespace Engine {

namespace {

// "<file>: region 'r', field 'f': problem".
[[noreturn]] void Fail(const std::string& file, std::string_view region, std::string_view field, const std::string& problem) {
    std::string at = file;
    if (!region.empty()) at += ": region '" + std::string(region) + "'";
    if (!field.empty()) at += std::string(region.empty() ? ": " : ", ") + "field '" + std::string(field) + "'";
    throw Error(ErrorKind::Data, at + ": " + problem);
}

// A short excerpt of a value for messages (never a dump of a large one).
std::string Excerpt(const nlohmann::json& j) {
    // Lists and objects are named by kind, so only single values are written out.
    std::string s = j.is_structured() ? (j.is_array() ? "a list" : "an object") : j.dump();
    return s.size() > 40 ? s.substr(0, 40) + "…" : s;
}

// Reads a required whole number between lo and hi, both included; `why` tells the reader of the
// error where the upper limit comes from.
int ReadPixels(const nlohmann::json& region, const char* field, long long lo, long long hi, const std::string& file,
               std::string_view name, const char* why) {
    auto it = region.find(field);
    if (it == region.end()) Fail(file, name, field, "missing; a region is {\"x\", \"y\", \"width\", \"height\"} in pixels");
    // The type test comes first because converting a string would throw the JSON library's own
    // exception. The range is checked as long long, so the later narrowing to int cannot cut off a
    // large value.
    if (!it->is_number_integer() || it->get<long long>() < lo || it->get<long long>() > hi)
        Fail(file, name, field,
             "expects a whole number of pixels from " + std::to_string(lo) + " to " + std::to_string(hi) + " (" + why +
                 "), got " + Excerpt(*it));
    return static_cast<int>(it->get<long long>());
}

}  // namespace

// Checks run from the outside in: top-level fields, image, then each region against the image's
// size. The first problem throws, so a caller never receives a half-filled sheet.
std::shared_ptr<SpriteSheet> SpriteSheet::FromJson(const nlohmann::json& j, const std::string& path, const ImageLoader& loadImage) {
    const std::string file = path + ".json";
    if (!j.is_object()) Fail(file, "", "", "a sprite sheet is {\"image\": \"sprites/….png\", \"regions\": {…}}");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "image" && it.key() != "regions") Fail(file, "", it.key(), "unknown field (image, regions)");

    auto sheet = std::make_shared<SpriteSheet>();
    sheet->path_ = path;
    auto image = j.find("image");
    if (image == j.end() || !image->is_string() || image->get_ref<const std::string&>().empty())
        Fail(file, "", "image", "expects the resource path of the sheet's PNG (\"sprites/Icons.png\")");
    // An Error from the loader is reported again with the sheet file and field in front, keeping
    // the loader's text.
    try {
        sheet->image_ = loadImage(image->get<std::string>());
    } catch (const Error& e) {
        Fail(file, "", "image", e.what());
    }
    if (!sheet->image_) Fail(file, "", "image", "'" + image->get<std::string>() + "' could not be loaded");
    const int w = sheet->image_->width, h = sheet->image_->height;
    // The region limits below rely on this: with a width of 0, x would have the impossible range 0
    // to -1.
    if (w <= 0 || h <= 0) Fail(file, "", "image", "'" + image->get<std::string>() + "' has no pixels");

    auto regions = j.find("regions");
    if (regions == j.end() || !regions->is_object() || regions->empty())
        Fail(file, "", "regions", "expects an object of named regions, e.g. {\"skull\": {\"x\": 0, \"y\": 0, \"width\": 64, \"height\": 64}}");
    if (regions->size() > kMaxRegions)
        Fail(file, "", "regions", std::to_string(regions->size()) + " regions; a sheet holds at most " + std::to_string(kMaxRegions));
    for (auto it = regions->begin(); it != regions->end(); ++it) {
        const std::string& name = it.key();
        // '#' joins the sheet path and the region name in a reference, so it is kept out of the
        // name itself.
        if (name.empty() || name.find('#') != std::string::npos)
            Fail(file, name, "", "a region name is a non-empty word without '#'");
        const nlohmann::json& r = it.value();
        if (!r.is_object()) Fail(file, name, "", "expects {\"x\", \"y\", \"width\", \"height\"} in pixels, got " + Excerpt(r));
        for (auto f = r.begin(); f != r.end(); ++f)
            if (f.key() != "x" && f.key() != "y" && f.key() != "width" && f.key() != "height")
                Fail(file, name, f.key(), "unknown field (x, y, width, height)");
        ImageRegion region;
        // The region shares ownership of the image, so a copy of it keeps the pixels alive after
        // the sheet is gone.
        region.image = sheet->image_;
        region.name = path + "#" + name;
        region.x = ReadPixels(r, "x", 0, w - 1, file, name, "inside the image");
        region.y = ReadPixels(r, "y", 0, h - 1, file, name, "inside the image");
        // x must be read before width because it sets the limit: in an image 256 wide, x = 192
        // allows a width of 1 to 64. Since x is at most w - 1, at least one pixel always remains.
        region.width = ReadPixels(r, "width", 1, w - region.x, file, name, "the image's width less x");
        region.height = ReadPixels(r, "height", 1, h - region.y, file, name, "the image's height less y");
        sheet->regions_.emplace(name, std::move(region));
    }
    return sheet;
}

// The map's std::less<> comparison lets a string_view be looked up without building a string. The
// pointer refers into the sheet's map, so it is valid only while the sheet lives.
const ImageRegion* SpriteSheet::Find(std::string_view name) const {
    auto it = regions_.find(name);
    return it == regions_.end() ? nullptr : &it->second;
}

const ImageRegion& SpriteSheet::Get(std::string_view name) const {
    if (const ImageRegion* r = Find(name)) return *r;
    std::string names;
    size_t listed = 0;
    for (const auto& [n, region] : regions_) {
        // Stops after twelve names to keep the message short; a sheet with exactly twelve lists
        // them all without the ellipsis.
        if (listed == 12) {
            names += ", …";
            break;
        }
        // `listed` is still 0 for the first name, so no comma leads the list.
        names += (listed++ ? ", " : "") + n;
    }
    throw Error(ErrorKind::Data, path_ + ".json: no region '" + std::string(name).substr(0, 60) + "' (regions: " + names + ")");
}

// The alphabetical order comes from the map's own key order; no sort is needed.
std::vector<std::string> SpriteSheet::RegionNames() const {
    std::vector<std::string> out;
    for (const auto& entry : regions_) out.push_back(entry.first);
    return out;
}

// Cuts at the first '#', so "a#b#c" gives "a" and "b#c", and either half may be empty. Both
// results are views into the caller's text and must not outlive it.
bool SplitRegionReference(std::string_view reference, std::string_view& sheet, std::string_view& region) {
    size_t hash = reference.find('#');
    if (hash == std::string_view::npos) return false;
    sheet = reference.substr(0, hash);
    region = reference.substr(hash + 1);
    return true;
}

}  // namespace Engine
