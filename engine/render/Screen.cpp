// Screen: resizing keeps a whole-screen safe area whole.
#include "engine/render/Screen.h"

#include "engine/core/Error.h"
#include "engine/core/Format.h"

namespace Engine {

// Rejects a zero or negative size before changing anything, then stores the new one and refits
// only a safe area that matched the old screen exactly.
void Screen::SetSize(int width, int height) {
    if (width <= 0 || height <= 0)
        throw Error(ErrorKind::Argument,
                    Format("Screen size {0}x{1} is not positive: give a width and height of at least 1 pixel", width, height));
    // Compared before the size fields change, because the test needs the old size.
    bool wholeScreen = safeArea_ == PixelRect{0, 0, static_cast<float>(width_), static_cast<float>(height_)};
    width_ = width;
    height_ = height;
    if (wholeScreen) safeArea_ = {0, 0, static_cast<float>(width), static_cast<float>(height)};
}

}  // namespace Engine
