// Screen: the size of the screen in pixels and its safe area, set by the platform or the runner
// and read by cameras (aspect) and the canvas. Origin bottom-left, like screen points.
#pragma once

#include "engine/core/App.h"

namespace Engine {

/// A pixel rectangle with its origin at the bottom-left corner.
struct PixelRect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const PixelRect&) const = default;
};

/// The screen the game is shown on.
class Screen : public Service {
public:
    explicit Screen(App&) {}

    /// Width and height in pixels.
    int Width() const { return width_; }
    int Height() const { return height_; }
    /// Width ÷ height.
    float Aspect() const { return static_cast<float>(width_) / static_cast<float>(height_); }
    /// Resizes the screen; a safe area that covered the whole old screen follows the new size.
    void SetSize(int width, int height);
    /// The part of the screen free of notches and system bars.
    PixelRect SafeArea() const { return safeArea_; }
    void SetSafeArea(PixelRect area) { safeArea_ = area; }

private:
    int width_ = 1080, height_ = 1920;
    PixelRect safeArea_{0, 0, 1080, 1920};
};

}  // namespace Engine
