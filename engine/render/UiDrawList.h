// UiDrawList: what a user-interface layer (engine/ui's canvas) hands the renderer each frame —
// screen-space triangles in pixels (origin bottom-left), grouped into commands that share one
// texture and one clip rectangle. It lives here so the renderer does not depend on the UI.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Rgba.h"
#include "engine/math/Vec.h"

namespace Engine {

struct Image;

/// One vertex of the user-interface pass.
struct UiVertex {
    Vec2 position;  ///< screen pixels, origin bottom-left
    Vec2 uv;        ///< texture coordinates, (0, 0) top-left of the image
    Rgba color;     ///< multiplied with the texture sample (alpha included)
};

/// A run of indices drawn with one texture (nullptr: plain white) and one clip rectangle.
struct UiDrawCommand {
    const Image* texture = nullptr;
    bool alphaOnlyTexture = false;  ///< true for font atlases: the texture's alpha is coverage
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    bool clip = false;
    Vec2 clipMin, clipMax;  ///< screen pixels, used when `clip` is set
};

/// The whole user-interface frame, in draw order (first command is drawn first, behind).
struct UiDrawList {
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UiDrawCommand> commands;

    void Clear() { vertices.clear(); indices.clear(); commands.clear(); }
};

}  // namespace Engine
