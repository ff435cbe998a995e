// ImageDiff: how far one RGBA picture strays from another, pixel by pixel, with a picture of the
// difference — what screenshot goldens are judged by.
#pragma once

#include <cstddef>

#include "engine/render/Image.h"

namespace Engine {

/// The comparison of two pictures of the same size.
struct ImageDiff {
    size_t offPixels = 0;  ///< pixels whose worst colour channel differs by more than the allowed levels
    double offShare = 0;   ///< offPixels over all pixels
    Image picture;         ///< bright red where a pixel is off, grey by how much elsewhere
};

/// Compares `frame` with `expected` (same width and height; Error(Argument) otherwise), allowing
/// `channelLevels` of 255 per colour channel; alpha is not compared.
ImageDiff DiffImages(const Image& frame, const Image& expected, int channelLevels);

}  // namespace Engine
