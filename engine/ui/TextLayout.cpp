// Text layout: lines are broken at spaces when wrapping (or inside a word longer than the
// line), then each line is aligned and its glyphs are placed from the font's metrics.
#include "engine/ui/TextLayout.h"

#include <algorithm>

namespace Engine {

namespace {
// Turns UTF-8 text into positioned glyph quads. Bytes become code points, then characters with a
// face, and LayoutText measures these into arrays that share one index. Line breaking only records
// index ranges over those arrays, and a final pass walks the ranges to place glyphs, so every line
// width is known before alignment needs it.
constexpr uint32_t kReplacement = 0xFFFD;

struct Line {
    size_t begin = 0, end = 0;  // character range, end exclusive, trailing spaces excluded
    float width = 0;
};

bool IsSpace(uint32_t c) { return c == ' ' || c == '\t'; }
}  // namespace

std::vector<uint32_t> DecodeUtf8(std::string_view text) {
    std::vector<uint32_t> out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        unsigned char c = s[i];
        size_t extra = 0;
        uint32_t cp = 0;
        if (c < 0x80) { out.push_back(c); ++i; continue; }
        if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1Fu; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0Fu; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07u; }
        // A sequence cut off by the end of the text fails here, before its missing bytes are read.
        bool ok = extra > 0 && i + extra < n;
        for (size_t k = 1; ok && k <= extra; ++k) {
            // Each continuation byte adds six bits: 0xC3 0xA9 starts as 3 and becomes 0xE9.
            if ((s[i + k] & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (s[i + k] & 0x3Fu);
        }
        // Skips one byte only, so a valid character right after a broken lead byte is still
        // decoded.
        if (!ok) { out.push_back(kReplacement); ++i; continue; }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

std::vector<StyledChar> StyleText(std::string_view text, bool richText, bool bold) {
    std::vector<StyledChar> out;
    std::vector<uint32_t> cps = DecodeUtf8(text);
    out.reserve(cps.size());
    int boldDepth = 0;
    auto matches = [&](size_t at, std::string_view tag) {
        if (at + tag.size() > cps.size()) return false;
        for (size_t k = 0; k < tag.size(); ++k)
            if (cps[at + k] != static_cast<unsigned char>(tag[k])) return false;
        return true;
    };
    for (size_t i = 0; i < cps.size(); ++i) {
        if (richText && cps[i] == '<') {
            // The loop's own increment passes the tag's last character, hence 2 for a tag of
            // three.
            if (matches(i, "<b>")) { ++boldDepth; i += 2; continue; }
            // The floor of 0 keeps a stray closing tag from cancelling a later opening one.
            if (matches(i, "</b>")) { boldDepth = std::max(0, boldDepth - 1); i += 3; continue; }
        }
        out.push_back({cps[i], (bold || boldDepth > 0) ? FontFace::Bold : FontFace::Regular});
    }
    return out;
}

void LayoutText(FontAtlas& atlas, std::string_view text, const TextStyle& style, const UiRect& rect,
                float pixelsPerUnit, TextLayoutResult& out) {
    // The result is reset before the early return, so a size of 0 or less leaves it empty, not
    // stale.
    out.quads.clear();
    out.lineCount = 0;
    out.extent = {};
    std::vector<StyledChar> chars = StyleText(text, style.richText, style.bold);
    const float size = style.fontSize;
    if (size <= 0) return;

    // Advance of each character and the kerning between it and the one before it (same face).
    std::vector<float> advance(chars.size(), 0.0f), kern(chars.size(), 0.0f);
    for (size_t i = 0; i < chars.size(); ++i) {
        const StyledChar& ch = chars[i];
        if (ch.codepoint == '\n') continue;
        advance[i] = atlas.Advance(ch.face, size, ch.codepoint);
        if (i > 0 && chars[i - 1].face == ch.face && chars[i - 1].codepoint != '\n')
            kern[i] = atlas.Kern(ch.face, size, chars[i - 1].codepoint, ch.codepoint);
    }
    // Kerning is dropped for a line's first character, since its neighbour sits on the previous
    // line.
    auto step = [&](size_t k, size_t lineBegin) { return advance[k] + (k > lineBegin ? kern[k] : 0.0f); };

    // Break into lines.
    std::vector<Line> lines;
    Line line;
    float pen = 0;
    size_t lastSpace = SIZE_MAX;
    // Trailing spaces are trimmed before measuring, so they don't shift centred or right-aligned
    // lines.
    auto finish = [&](size_t end) {
        line.end = end;
        float w = 0;
        size_t trimmed = line.end;
        while (trimmed > line.begin && IsSpace(chars[trimmed - 1].codepoint)) --trimmed;
        for (size_t k = line.begin; k < trimmed; ++k) w += step(k, line.begin);
        line.end = trimmed;
        line.width = w;
        lines.push_back(line);
    };
    for (size_t i = 0; i < chars.size(); ++i) {
        uint32_t c = chars[i].codepoint;
        if (c == '\n') {
            finish(i);
            line = {i + 1};
            pen = 0;
            lastSpace = SIZE_MAX;
            continue;
        }
        // Requiring i > line.begin puts at least one character on each wrapped line, even in a
        // rectangle narrower than a glyph. Spaces never trigger a break because finish trims them.
        if (style.wrap && i > line.begin && !IsSpace(c) && pen + step(i, line.begin) > rect.width + 0.001f) {
            // In "ab cd" overflowing at 'd' (index 4), the space at 2 gives breakAt 3, so "cd"
            // moves down together and pen is measured again from 'c'. Without a usable space the
            // word is split at i.
            size_t breakAt = (lastSpace != SIZE_MAX && lastSpace > line.begin) ? lastSpace + 1 : i;
            finish(breakAt);
            line = {breakAt};
            pen = 0;
            for (size_t k = breakAt; k < i; ++k) pen += step(k, breakAt);
            lastSpace = SIZE_MAX;
        }
        if (IsSpace(c)) lastSpace = i;
        pen += step(i, line.begin);
    }
    // Runs even for empty text, so lines is never empty and lines.size() - 1 below can't wrap
    // around.
    finish(chars.size());

    FontMetrics m = atlas.Metrics(FontFace::Regular, size);
    const float lineHeight = m.LineHeight() * style.lineSpacing;
    const float blockHeight = m.ascent - m.descent + lineHeight * static_cast<float>(lines.size() - 1);
    // Relies on TextAlign listing three columns per row: MiddleRight is 5, giving column 2, row 1.
    const int col = static_cast<int>(style.align) % 3, row = static_cast<int>(style.align) / 3;
    const float top = rect.y + rect.height;
    // With y up, the middle row in a rectangle at y 0, height 100, block 40 and ascent 30 gives a
    // baseline of 70 - 30 = 40.
    float firstBaseline = row == 0 ? top - m.ascent
                        : row == 1 ? rect.y + (rect.height + blockHeight) * 0.5f - m.ascent
                                   : rect.y + blockHeight - m.ascent;

    const int bake = FontAtlas::BakeSizeFor(size * pixelsPerUnit);
    // Converts baked pixels back to local units: size 20 baked at 40 gives 0.5.
    const float unitsPerBakePixel = size / static_cast<float>(bake);
    float widest = 0;
    for (size_t li = 0; li < lines.size(); ++li) {
        const Line& l = lines[li];
        widest = std::max(widest, l.width);
        float x = col == 0 ? rect.x : col == 1 ? rect.x + (rect.width - l.width) * 0.5f : rect.x + rect.width - l.width;
        float baseline = firstBaseline - lineHeight * static_cast<float>(li);
        for (size_t k = l.begin; k < l.end; ++k) {
            const StyledChar& ch = chars[k];
            if (k > l.begin) x += kern[k];
            if (const BakedGlyph* g = atlas.Glyph(ch.face, bake, ch.codepoint)) {
                GlyphQuad q;
                // offsetY runs downward from the baseline to the glyph's top, so -30 with height
                // 30 makes a glyph standing on the baseline.
                q.min = {x + g->offsetX * unitsPerBakePixel, baseline - (g->offsetY + static_cast<float>(g->height)) * unitsPerBakePixel};
                q.max = {q.min.x + static_cast<float>(g->width) * unitsPerBakePixel, baseline - g->offsetY * unitsPerBakePixel};
                q.atlasX = g->atlasX;
                q.atlasY = g->atlasY;
                q.atlasWidth = g->width;
                q.atlasHeight = g->height;
                q.codepoint = ch.codepoint;
                out.quads.push_back(q);
            }
            // Advances even when no glyph was returned, keeping the gap that the line width
            // counted.
            x += advance[k];
        }
    }
    out.lineCount = static_cast<int>(lines.size());
    out.extent = {widest, blockHeight};
}

}  // namespace Engine
