// FontAtlas: the regular and bold DejaVu Sans faces rasterised on demand (stb_truetype) into one
// RGBA atlas shared by every text label, plus a white block that untextured quads sample, so
// plain images and text batch into one draw command. Glyphs are baked at a few pixel sizes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/math/Vec.h"
#include "engine/render/Image.h"

namespace Engine {

/// Which face a glyph comes from.
enum class FontFace : uint8_t { Regular = 0, Bold = 1 };

/// A glyph rasterised into the atlas at one bake size.
struct BakedGlyph {
    int atlasX = 0, atlasY = 0, width = 0, height = 0;  ///< pixels in the atlas (rows from the top)
    float offsetX = 0, offsetY = 0;  ///< bitmap's top-left from the pen on the baseline, bake pixels, y down
    int bakeSize = 0;                ///< pixel height the glyph was baked at
};

/// Vertical metrics of a face for a font size (local units, y up).
struct FontMetrics {
    float ascent = 0, descent = 0, lineGap = 0;
    float LineHeight() const { return ascent - descent + lineGap; }
};

/// The shared glyph atlas.
class FontAtlas {
public:
    static constexpr const char* kRegularPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    /// Loads both faces; throws a data error naming the missing file and the package that has it.
    explicit FontAtlas(const std::string& regularPath = kRegularPath, const std::string& boldPath = kBoldPath);
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    /// The atlas picture (RGB white, alpha coverage); its `version` grows when glyphs are added.
    const Image& Texture() const { return image_; }
    /// A UV inside the white block, for untextured quads.
    Vec2 WhiteUv() const;

    /// Metrics of `face` at `fontSize` (the distance from the highest ascender to the lowest descender).
    FontMetrics Metrics(FontFace face, float fontSize) const;
    /// Horizontal advance of a code point at `fontSize`.
    float Advance(FontFace face, float fontSize, uint32_t codepoint) const;
    /// Kerning between two neighbouring code points at `fontSize` (added before `next`).
    float Kern(FontFace face, float fontSize, uint32_t previous, uint32_t next) const;
    /// True when the face has a glyph for the code point.
    bool HasGlyph(FontFace face, uint32_t codepoint) const;
    /// The bake size used for text drawn `pixelHeight` screen pixels tall.
    static int BakeSizeFor(float pixelHeight);
    /// The glyph baked at `bakeSize`, rasterising it on first use; nullptr for blank glyphs
    /// (spaces) or when the atlas is full.
    const BakedGlyph* Glyph(FontFace face, int bakeSize, uint32_t codepoint);

    /// Number of glyphs baked so far.
    size_t GlyphCount() const { return glyphs_.size(); }

private:
    struct Face;
    bool Reserve(int w, int h, int& x, int& y);
    void Grow();

    std::unique_ptr<Face> faces_[2];
    Image image_;
    std::unordered_map<uint64_t, BakedGlyph> glyphs_;
    std::unordered_set<uint64_t> blank_;  ///< glyphs without pixels (spaces)
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    bool fullReported_ = false;
};

}  // namespace Engine
