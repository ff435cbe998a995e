// ImageDiff: the per-pixel comparison behind screenshot goldens.
#include "engine/render/ImageDiff.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Error.h"
#include "engine/core/Format.h"

namespace Engine {

// Compares two RGBA buffers in one pass, counting the pixels that stray too far while painting
// over a copy of the frame to show where and by how much.
ImageDiff DiffImages(const Image& frame, const Image& expected, int channelLevels) {
    if (frame.width != expected.width || frame.height != expected.height || frame.pixels.size() != expected.pixels.size())
        throw Error(ErrorKind::Argument, Format("Pictures of {0}x{1} and {2}x{3} can not be compared: they must be the same size", frame.width,
                                                frame.height, expected.width, expected.height));
    ImageDiff diff;
    diff.picture = frame;
    for (size_t p = 0; p < frame.pixels.size(); p += 4) {
        int worst = 0;
        // The bytes widen to int before the subtraction, so 10 - 12 gives -2 and not a wrapped
        // value.
        for (size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(frame.pixels[p + c] - expected.pixels[p + c]));
        const bool bad = worst > channelLevels;
        diff.offPixels += bad ? 1 : 0;
        // Small differences are amplified to be visible: 3 levels give grey 24, and 32 or more
        // saturate at 255.
        const auto level = static_cast<uint8_t>(std::min(255, worst * 8));
        diff.picture.pixels[p] = bad ? 255 : level;
        diff.picture.pixels[p + 1] = diff.picture.pixels[p + 2] = bad ? 0 : level;
        diff.picture.pixels[p + 3] = 255;
    }
    const size_t pixels = frame.pixels.size() / 4;
    // Empty pictures count as equal, avoiding 0/0.
    diff.offShare = pixels == 0 ? 0.0 : static_cast<double>(diff.offPixels) / static_cast<double>(pixels);
    return diff;
}

}  // namespace Engine
