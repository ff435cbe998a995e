// Text layout: UTF-8 decoding, the <b>…</b> rich-text subset, word wrapping and nine-way
// alignment inside a rectangle. Produces glyph quads in the rectangle's local units (y up).
// Limits: left-to-right scripts only; no other rich-text tags (they show as written).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/Vec.h"
#include "engine/ui/FontAtlas.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

/// Where text sits in its rectangle.
enum class TextAlign : uint8_t {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

/// One character to lay out: a code point and its face.
struct StyledChar {
    uint32_t codepoint = 0;
    FontFace face = FontFace::Regular;
};

/// Decodes UTF-8; a malformed byte becomes U+FFFD so bad text still shows where it went wrong.
std::vector<uint32_t> DecodeUtf8(std::string_view text);
/// Decodes and applies <b>…</b> when `richText` is on; `bold` makes every character bold.
std::vector<StyledChar> StyleText(std::string_view text, bool richText, bool bold);

/// How to lay out a label's text.
struct TextStyle {
    float fontSize = 40;
    TextAlign align = TextAlign::MiddleCenter;
    bool wrap = true;
    bool richText = true;
    bool bold = false;
    float lineSpacing = 1;
};

/// One glyph placed in local units, with its atlas rectangle in pixels.
struct GlyphQuad {
    Vec2 min, max;
    int atlasX = 0, atlasY = 0, atlasWidth = 0, atlasHeight = 0;
    uint32_t codepoint = 0;
};

/// The result of laying out one text.
struct TextLayoutResult {
    std::vector<GlyphQuad> quads;
    int lineCount = 0;
    Vec2 extent;  ///< width of the widest line and height of all lines, local units
};

/// Lays `text` out in `rect`; glyphs are baked at the size that `pixelsPerUnit` gives on screen.
void LayoutText(FontAtlas& atlas, std::string_view text, const TextStyle& style, const UiRect& rect,
                float pixelsPerUnit, TextLayoutResult& out);

}  // namespace Engine
