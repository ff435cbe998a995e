// ImageRegion: the picture an image component draws — a whole Image, or one named rectangle of a
// packed sheet (SpriteSheet), so that many pictures share one texture and batch into one draw.
#pragma once

#include <memory>
#include <string>

#include "engine/math/Vec.h"
#include "engine/render/Image.h"

namespace Engine {

/// A rectangle of an Image, in the image's pixels.
struct ImageRegion {
    std::shared_ptr<Image> image;
    int x = 0, y = 0;           ///< top-left corner, in pixels from the image's top-left (rows run down)
    int width = 0, height = 0;  ///< size in pixels; 0 × 0 is the whole image, whatever its size
    std::string name;           ///< "sprites/Icons#skull" for a sheet region; empty for a whole image

    /// The whole of `image` (nothing when it is null).
    static ImageRegion Whole(std::shared_ptr<Image> image) { return ImageRegion{std::move(image)}; }

    explicit operator bool() const { return image != nullptr; }
    bool IsWhole() const { return width == 0 || height == 0; }
    /// Size in pixels (the image's own for a whole image; 0 without an image).
    int PixelWidth() const { return IsWhole() ? (image ? image->width : 0) : width; }
    int PixelHeight() const { return IsWhole() ? (image ? image->height : 0) : height; }
    /// Texture coordinates of the top-left and bottom-right corners ((0, 0) is the image's top-left).
    Vec2 UvMin() const {
        if (IsWhole() || !image || image->width <= 0 || image->height <= 0) return {0, 0};
        return {static_cast<float>(x) / static_cast<float>(image->width), static_cast<float>(y) / static_cast<float>(image->height)};
    }
    Vec2 UvMax() const {
        if (IsWhole() || !image || image->width <= 0 || image->height <= 0) return {1, 1};
        return {static_cast<float>(x + width) / static_cast<float>(image->width),
                static_cast<float>(y + height) / static_cast<float>(image->height)};
    }
    /// For messages: the region's name, else the image's.
    const std::string& Describe() const {
        static const std::string kNone = "none";
        return !name.empty() ? name : image ? image->name : kNone;
    }
};

}  // namespace Engine
