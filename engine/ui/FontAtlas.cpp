// FontAtlas: stb_truetype rasterisation into a shelf-packed atlas that grows downwards.
// stb_truetype is compiled here with private linkage so no other module's copy can clash.
#include "engine/ui/FontAtlas.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include "engine/core/Error.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/MappedFile.h"
#include "engine/ui/internal/FontFile.h"

namespace Engine {

namespace {
constexpr int kAtlasWidth = 1024;
constexpr int kInitialHeight = 128;  // a screen or two of labels; the atlas doubles when full
constexpr int kMaxHeight = 4096;
constexpr int kPadding = 1;
constexpr int kWhiteBlock = 4;  // a 4×4 opaque block at the top-left corner
constexpr int kBakeSizes[] = {12, 16, 20, 24, 32, 40, 48, 64, 80, 96, 128, 160};

uint64_t GlyphKey(FontFace face, int bakeSize, uint32_t codepoint) {
    return (static_cast<uint64_t>(face) << 48) | (static_cast<uint64_t>(bakeSize) << 32) | codepoint;
}
}  // namespace

// The mapping outlives the font info that points into it (members are destroyed in reverse).
struct FontAtlas::Face {
    std::string path;
    MappedFile file;  // glyph outlines are read as glyphs are baked
    UiInternal::FontFile layout;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;

    explicit Face(const std::string& fontPath) : path(fontPath), file(Open(fontPath)), layout(file.Data(), file.Size()) {
        // stb_truetype trusts every offset in the file: nothing of it is read before the checks pass.
        if (!layout.Problem().empty()) Fail(layout.Problem());
        if (!stbtt_InitFont(&info, file.Data(), layout.FontStart())) Fail("it is not a TrueType font");
        stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    }
    [[noreturn]] void Fail(const std::string& problem) const {
        throw Error(ErrorKind::Data, "Font file '" + path + "' can not be used: " + problem + ": reinstall fonts-dejavu-core");
    }
    /// The font's glyph for a code point; 0 (the missing-glyph box) when it has none.
    int GlyphOf(uint32_t codepoint) const {
        return codepoint > 0x10FFFF ? 0 : layout.Checked(stbtt_FindGlyphIndex(&info, static_cast<int>(codepoint)));
    }
    static MappedFile Open(const std::string& path) {
        try {
            return MappedFile(path);
        } catch (const Error&) {
            throw Error(ErrorKind::Data, "Font file '" + path +
                                             "' is missing: install the fonts-dejavu-core package (scripts/install-deps)");
        }
    }
    float Scale(float pixelHeight) const { return stbtt_ScaleForPixelHeight(&info, pixelHeight); }
};

FontAtlas::FontAtlas(const std::string& regularPath, const std::string& boldPath) {
    faces_[0] = std::make_unique<Face>(regularPath);
    faces_[1] = std::make_unique<Face>(boldPath);
    image_.name = "font atlas (DejaVu Sans)";
    image_.width = kAtlasWidth;
    image_.height = kInitialHeight;
    image_.pixels.assign(static_cast<size_t>(kAtlasWidth) * kInitialHeight * 4, 0);
    for (size_t i = 0; i < image_.pixels.size(); i += 4) image_.pixels[i] = image_.pixels[i + 1] = image_.pixels[i + 2] = 255;
    for (int y = 0; y < kWhiteBlock; ++y)
        for (int x = 0; x < kWhiteBlock; ++x) image_.pixels[(static_cast<size_t>(y) * kAtlasWidth + x) * 4 + 3] = 255;
    shelfX_ = kWhiteBlock + kPadding;
    shelfHeight_ = kWhiteBlock;
}

FontAtlas::~FontAtlas() = default;

Vec2 FontAtlas::WhiteUv() const {
    return {kWhiteBlock * 0.5f / static_cast<float>(image_.width), kWhiteBlock * 0.5f / static_cast<float>(image_.height)};
}

FontMetrics FontAtlas::Metrics(FontFace face, float fontSize) const {
    const Face& f = *faces_[static_cast<int>(face)];
    float s = f.Scale(fontSize);
    return {f.ascent * s, f.descent * s, f.lineGap * s};
}

// Glyph indices, not code points, go to stb_truetype: a character map may name glyphs the font lacks.
float FontAtlas::Advance(FontFace face, float fontSize, uint32_t codepoint) const {
    const Face& f = *faces_[static_cast<int>(face)];
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&f.info, f.GlyphOf(codepoint), &advance, &bearing);
    return static_cast<float>(advance) * f.Scale(fontSize);
}

float FontAtlas::Kern(FontFace face, float fontSize, uint32_t previous, uint32_t next) const {
    const Face& f = *faces_[static_cast<int>(face)];
    int kern = stbtt_GetGlyphKernAdvance(&f.info, f.GlyphOf(previous), f.GlyphOf(next));
    return static_cast<float>(kern) * f.Scale(fontSize);
}

bool FontAtlas::HasGlyph(FontFace face, uint32_t codepoint) const { return faces_[static_cast<int>(face)]->GlyphOf(codepoint) != 0; }

int FontAtlas::BakeSizeFor(float pixelHeight) {
    for (int s : kBakeSizes)
        if (static_cast<float>(s) >= pixelHeight) return s;
    return kBakeSizes[std::size(kBakeSizes) - 1];
}

bool FontAtlas::Reserve(int w, int h, int& x, int& y) {
    if (shelfX_ + w + kPadding > image_.width) {
        shelfY_ += shelfHeight_ + kPadding;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    while (shelfY_ + h + kPadding > image_.height) {
        if (image_.height >= kMaxHeight) return false;
        Grow();
    }
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + kPadding;
    shelfHeight_ = std::max(shelfHeight_, h);
    return true;
}

void FontAtlas::Grow() {
    // Rows run from the top, so existing glyphs keep their pixel rectangles; only UVs change,
    // and those are computed from pixel rectangles every time a label emits its quads.
    size_t oldSize = image_.pixels.size();
    image_.height *= 2;
    image_.pixels.resize(static_cast<size_t>(image_.width) * image_.height * 4, 0);
    for (size_t i = oldSize; i < image_.pixels.size(); i += 4)
        image_.pixels[i] = image_.pixels[i + 1] = image_.pixels[i + 2] = 255;
    ++image_.version;
}

const BakedGlyph* FontAtlas::Glyph(FontFace face, int bakeSize, uint32_t codepoint) {
    uint64_t key = GlyphKey(face, bakeSize, codepoint);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
    if (blank_.count(key)) return nullptr;

    Face& f = *faces_[static_cast<int>(face)];
    float scale = f.Scale(static_cast<float>(bakeSize));
    int glyph = f.GlyphOf(codepoint);  // 0: the font's missing-glyph box
    if (!f.layout.OutlineSound(glyph)) f.Fail(Format("the outline of glyph {0} (code point {1}) is damaged", glyph, codepoint));
    int x0, y0, x1, y1;
    stbtt_GetGlyphBitmapBox(&f.info, glyph, scale, scale, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0) {
        blank_.insert(key);
        return nullptr;
    }
    // Boxes come from the glyph's own header: one wider than the atlas is damage, not a glyph.
    if (w + kPadding > kAtlasWidth || h + kPadding > kMaxHeight)
        f.Fail(Format("glyph {0} (code point {1}) claims a box of {2} × {3} pixels at size {4}", glyph, codepoint, w, h, bakeSize));
    int ax, ay;
    if (!Reserve(w, h, ax, ay)) {
        if (!fullReported_) Log::Error("The font atlas is full (1024×4096): some glyphs are not drawn");
        fullReported_ = true;
        return nullptr;
    }
    std::vector<unsigned char> coverage(static_cast<size_t>(w) * h);
    stbtt_MakeGlyphBitmap(&f.info, coverage.data(), w, h, w, scale, scale, glyph);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            image_.pixels[(static_cast<size_t>(ay + row) * image_.width + ax + col) * 4 + 3] = coverage[static_cast<size_t>(row) * w + col];
    ++image_.version;
    BakedGlyph baked{ax, ay, w, h, static_cast<float>(x0), static_cast<float>(y0), bakeSize};
    return &glyphs_.emplace(key, baked).first->second;
}

}  // namespace Engine
