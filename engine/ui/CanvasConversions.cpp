// Canvas conversions: the screen size comes from the App's Screen.
#include "engine/ui/CanvasConversions.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/UiService.h"

namespace Engine {

Vec3 ViewportToCanvasPosition(const Canvas& canvas, Vec3 viewport) {
    Vec2 size = canvas.Size();
    // Moves the origin from the bottom-left corner to the centre: on a 1080×1920 canvas, viewport
    // (0.75, 0.5) becomes (270, 0).
    return {(viewport.x - 0.5f) * size.x, (viewport.y - 0.5f) * size.y, viewport.z * 0.0f};
}

Vec3 ScreenToCanvasPosition(const Canvas& canvas, Vec3 screen) {
    Vec2 v = ScreenToViewport(screen.XY());
    return ViewportToCanvasPosition(canvas, {v.x, v.y, 0});
}

Vec3 WorldToCanvasPosition(const Canvas& canvas, Vec3 world, const WorldToViewportFn& worldToViewport) {
    return ViewportToCanvasPosition(canvas, worldToViewport(world));
}

Vec2 ScreenToViewport(Vec2 screen) {
    const Screen& s = Ui().GetScreen();
    // Nothing is clamped, so points off the screen give values below 0 or above 1.
    return {screen.x / static_cast<float>(s.Width()), screen.y / static_cast<float>(s.Height())};
}

Vec2 ViewportToScreen(Vec2 viewport) {
    const Screen& s = Ui().GetScreen();
    return {viewport.x * static_cast<float>(s.Width()), viewport.y * static_cast<float>(s.Height())};
}

Vec2 CanvasToScreenPosition(const Canvas& canvas, Vec2 canvasPosition) {
    Vec2 size = canvas.Size();
    // Undoes ViewportToCanvasPosition: on a 1080×1920 canvas, (270, 0) becomes viewport (0.75,
    // 0.5), which is pixel (1620, 1920) on a 2160×3840 screen.
    return ViewportToScreen({canvasPosition.x / size.x + 0.5f, canvasPosition.y / size.y + 0.5f});
}

// Screen pixels are the overlay canvas's world space, so the point serves as a world position at z
// 0.
Vec2 ScreenToRectLocal(const RectTransform& rect, Vec2 screen) { return rect.WorldToLocalPoint({screen.x, screen.y, 0}); }

}  // namespace Engine
