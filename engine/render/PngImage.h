// PNG decoding for every picture the engine reads from disk (sprites, textures): the header is
// read first, so a picture over the size limit is refused before any pixel is decoded.
#pragma once

#include <cstddef>
#include <string>

#include "engine/render/Image.h"

namespace Engine {

/// Widest and tallest picture the engine decodes, in pixels (what every phone GPU can sample).
inline constexpr int kMaxImageSide = 4096;
/// Longest PNG file the engine reads, in bytes (a 4096 × 4096 picture stored without compression).
inline constexpr size_t kMaxImageFileBytes = size_t{64} << 20;

/// Decodes the PNG file at `path` into straight RGBA8, rows from the top, named after `path`.
/// Throws Error(Data) naming the file when it is missing, longer than kMaxImageFileBytes, not a
/// PNG, damaged, or larger than kMaxImageSide on a side.
Image LoadPngImage(const std::string& path);

}  // namespace Engine
