// Conversions between world, viewport, screen and canvas positions.
//   world    – the 3D scene; needs a camera's world-to-viewport mapping
//   viewport – (0, 0) bottom-left to (1, 1) top-right of the camera's view, z the distance ahead
//   screen   – pixels, origin bottom-left; a screen-overlay canvas's world space
//   canvas   – canvas units as offsets from the canvas centre (anchored positions of elements
//              anchored at the centre): ((v.x − 0.5)·W, (v.y − 0.5)·H, 0) for a canvas W × H
#pragma once

#include <functional>

#include "engine/math/Vec.h"

namespace Engine {

class Canvas;
class RectTransform;

/// Maps a world point to viewport coordinates (a camera's WorldToViewportPoint).
using WorldToViewportFn = std::function<Vec3(Vec3)>;

/// Viewport position to an offset from the canvas centre, in canvas units (z is 0).
Vec3 ViewportToCanvasPosition(const Canvas& canvas, Vec3 viewport);
/// Screen pixels to an offset from the canvas centre (through the viewport of the whole screen).
Vec3 ScreenToCanvasPosition(const Canvas& canvas, Vec3 screen);
/// World position to an offset from the canvas centre through a camera's mapping.
Vec3 WorldToCanvasPosition(const Canvas& canvas, Vec3 world, const WorldToViewportFn& worldToViewport);

/// Screen pixels to viewport coordinates of the whole screen, and back.
Vec2 ScreenToViewport(Vec2 screen);
Vec2 ViewportToScreen(Vec2 viewport);
/// An offset from the canvas centre (canvas units) to screen pixels.
Vec2 CanvasToScreenPosition(const Canvas& canvas, Vec2 canvasPosition);
/// Screen pixels to a point in a rectangle's local units (relative to its pivot).
Vec2 ScreenToRectLocal(const RectTransform& rect, Vec2 screen);

}  // namespace Engine
