// HUD pictures from signed distances: every picture is a body shape (for text, a distance field
// computed from the glyphs rasterised at four times the size) painted as shadow, outline and
// colour fills in that order, and packed on shelves into one sheet.
#include "HudSprites.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <numbers>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_image_write.h>
#include <stb_truetype.h>

#include "SpritePaint.h"

namespace HudSprites {

namespace {

using namespace SpritePaint;

struct Colour {
    float r = 0, g = 0, b = 0, a = 1;
};

constexpr Colour Hex(uint32_t rgb, float a = 1) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, a};
}

Colour Mix(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

/// Signed distance in the picture's pixels, y down, negative inside.
using Sdf = std::function<float(float x, float y)>;

/// A colour painted where `shape` lies inside the picture's body, blending from `top` to `bottom`
/// over the picture's height.
struct Fill {
    Sdf shape;
    Colour top, bottom;
};

struct Picture {
    std::string name;
    int width = 0, height = 0;
    Sdf body;
    std::vector<Fill> fills;  ///< in painting order; the first is usually the body itself
    float outline = 0;        ///< width of the dark rim around the body, in pixels
    Colour outlineColour;
    float shadowDrop = 0;  ///< the shadow sits this many pixels below the outlined body
    float shadowAlpha = 0;
};

// ---------------------------------------------------------------- text as a distance field

/// The font file, read once; stb_truetype reads glyph outlines from it as they are drawn.
class Font {
public:
    explicit Font(const char* path) {
        std::ifstream in(path, std::ios::binary);
        data_.assign(std::istreambuf_iterator<char>(in), {});
        ok_ = !data_.empty() && stbtt_InitFont(&info_, data_.data(), stbtt_GetFontOffsetForIndex(data_.data(), 0)) != 0;
    }
    bool Ok() const { return ok_; }
    const stbtt_fontinfo& Info() const { return info_; }

private:
    std::vector<unsigned char> data_;
    stbtt_fontinfo info_{};
    bool ok_ = false;
};

/// Squared distances along one row or column to the nearest feature (f = 0 there, huge elsewhere):
/// the lower envelope of the parabolas rooted at every cell.
void DistanceTransform1d(const std::vector<double>& f, std::vector<double>& d, std::vector<int>& v, std::vector<double>& z) {
    const int n = static_cast<int>(f.size());
    constexpr double kInf = std::numeric_limits<double>::infinity();
    auto meet = [&](int q, int p) { return ((f[q] + q * q) - (f[p] + p * p)) / (2.0 * (q - p)); };
    int k = 0;
    v[0] = 0;
    z[0] = -kInf;
    z[1] = kInf;
    for (int q = 1; q < n; ++q) {
        double s = meet(q, v[k]);
        while (s <= z[k]) s = meet(q, v[--k]);
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = kInf;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < q) ++k;
        d[q] = (q - v[k]) * (q - v[k]) + f[v[k]];
    }
}

/// Euclidean distance from every cell of a w × h grid to the nearest cell where `feature` is set.
std::vector<float> DistanceTo(const std::vector<uint8_t>& feature, int w, int h) {
    constexpr double kFar = 1e20;
    std::vector<double> grid(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < grid.size(); ++i) grid[i] = feature[i] ? 0.0 : kFar;
    const size_t n = static_cast<size_t>(std::max(w, h));
    std::vector<double> f(n), d(n), z(n + 1);
    std::vector<int> v(n);
    f.resize(static_cast<size_t>(h));
    d.resize(static_cast<size_t>(h));
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) f[y] = grid[static_cast<size_t>(y) * w + x];
        DistanceTransform1d(f, d, v, z);
        for (int y = 0; y < h; ++y) grid[static_cast<size_t>(y) * w + x] = d[y];
    }
    f.resize(static_cast<size_t>(w));
    d.resize(static_cast<size_t>(w));
    std::vector<float> out(grid.size());
    for (int y = 0; y < h; ++y) {
        std::copy_n(&grid[static_cast<size_t>(y) * w], w, f.begin());
        DistanceTransform1d(f, d, v, z);
        for (int x = 0; x < w; ++x) out[static_cast<size_t>(y) * w + x] = static_cast<float>(std::sqrt(d[x]));
    }
    return out;
}

/// Lines of text, centred one above the other, as a signed distance field in output pixels.
class TextShape {
public:
    static constexpr int kSupersample = 4;

    /// `pixelHeight` is the font's ascender-to-descender height; `pad` the clear margin kept round
    /// the ink (room for the outline and shadow); `slant` leans the letters right (x per y).
    TextShape(const Font& font, const std::vector<std::u32string>& lines, float pixelHeight, float pad, float slant)
        : slant_(slant) {
        const stbtt_fontinfo& info = font.Info();
        const float scale = stbtt_ScaleForPixelHeight(&info, pixelHeight * kSupersample);
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
        const float lineHeight = static_cast<float>(ascent - descent) * scale;
        std::vector<float> widths;
        float widest = 0;
        for (const std::u32string& line : lines) {
            widths.push_back(Advance(info, line, scale));
            widest = std::max(widest, widths.back());
        }
        const float padHi = pad * kSupersample;
        const float inkHeight = lineHeight * static_cast<float>(lines.size());
        const float lean = std::abs(slant) * inkHeight;  // a slanted line is wider by this
        w_ = static_cast<int>(std::ceil((widest + lean + 2 * padHi) / kSupersample)) * kSupersample;
        h_ = static_cast<int>(std::ceil((inkHeight + 2 * padHi) / kSupersample)) * kSupersample;
        centreY_ = static_cast<float>(h_) / 2;
        std::vector<float> cover(static_cast<size_t>(w_) * h_);
        for (size_t i = 0; i < lines.size(); ++i) {
            float pen = (static_cast<float>(w_) - widths[i]) / 2;
            const float baseline = padHi + lineHeight * static_cast<float>(i) + static_cast<float>(ascent) * scale;
            Draw(info, lines[i], scale, pen, baseline, cover);
        }
        std::vector<uint8_t> inside(cover.size()), outside(cover.size());
        for (size_t i = 0; i < cover.size(); ++i) {
            inside[i] = cover[i] >= 0.5f;
            outside[i] = !inside[i];
        }
        const std::vector<float> toInk = DistanceTo(inside, w_, h_), toClear = DistanceTo(outside, w_, h_);
        field_.resize(cover.size());
        for (size_t i = 0; i < cover.size(); ++i)  // the edge runs half a cell beyond the last inked cell
            field_[i] = (inside[i] ? 0.5f - toClear[i] : toInk[i] - 0.5f) / kSupersample;
    }

    int Width() const { return w_ / kSupersample; }
    int Height() const { return h_ / kSupersample; }

    /// Signed distance at a point of the picture (output pixels, y down).
    float Distance(float x, float y) const {
        // Sample the upright field at the point the slant carries here (the top leans right).
        const float hy = y * kSupersample;
        const float hx = x * kSupersample + slant_ * (hy - centreY_);
        return Sample(hx - 0.5f, hy - 0.5f);
    }

private:
    static float Advance(const stbtt_fontinfo& info, const std::u32string& line, float scale) {
        float pen = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            int advance = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(&info, static_cast<int>(line[i]), &advance, &bearing);
            pen += static_cast<float>(advance) * scale;
            if (i + 1 < line.size())
                pen += static_cast<float>(stbtt_GetCodepointKernAdvance(&info, static_cast<int>(line[i]), static_cast<int>(line[i + 1]))) * scale;
        }
        return pen;
    }

    void Draw(const stbtt_fontinfo& info, const std::u32string& line, float scale, float pen, float baseline, std::vector<float>& cover) const {
        std::vector<unsigned char> glyph;
        for (size_t i = 0; i < line.size(); ++i) {
            const int cp = static_cast<int>(line[i]);
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetCodepointBitmapBox(&info, cp, scale, scale, &x0, &y0, &x1, &y1);
            const int gw = x1 - x0, gh = y1 - y0;
            if (gw > 0 && gh > 0) {
                glyph.assign(static_cast<size_t>(gw) * gh, 0);
                stbtt_MakeCodepointBitmap(&info, glyph.data(), gw, gh, gw, scale, scale, cp);
                const int ox = static_cast<int>(std::lround(pen)) + x0, oy = static_cast<int>(std::lround(baseline)) + y0;
                for (int y = 0; y < gh; ++y)
                    for (int x = 0; x < gw; ++x) {
                        const int px = ox + x, py = oy + y;
                        if (px < 0 || py < 0 || px >= w_ || py >= h_) continue;
                        float& c = cover[static_cast<size_t>(py) * w_ + px];
                        c = std::max(c, static_cast<float>(glyph[static_cast<size_t>(y) * gw + x]) / 255.0f);
                    }
            }
            int advance = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(&info, cp, &advance, &bearing);
            pen += static_cast<float>(advance) * scale;
            if (i + 1 < line.size()) pen += static_cast<float>(stbtt_GetCodepointKernAdvance(&info, cp, static_cast<int>(line[i + 1]))) * scale;
        }
    }

    /// Bilinear sample of the field at cell coordinates; far outside beyond the grid.
    float Sample(float x, float y) const {
        if (x < 0 || y < 0 || x > static_cast<float>(w_ - 1) || y > static_cast<float>(h_ - 1)) return 1e6f;
        const int x0 = std::min(static_cast<int>(x), w_ - 2), y0 = std::min(static_cast<int>(y), h_ - 2);
        const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
        auto at = [&](int cx, int cy) { return field_[static_cast<size_t>(cy) * w_ + cx]; };
        const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
        const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
        return top + (bottom - top) * fy;
    }

    int w_ = 0, h_ = 0;
    float centreY_ = 0;
    float slant_ = 0;
    std::vector<float> field_;
};

// ---------------------------------------------------------------- looks

struct TextLook {
    Colour top, bottom, outline;
    float outlineWidth, shadowDrop, shadowAlpha;
};

constexpr TextLook kPerfectLook{Hex(0xfff36b), Hex(0xffa114), Hex(0x6b2a00), 10, 8, 0.45f};
constexpr TextLook kMissLook{Hex(0xffc2b8), Hex(0xe8392e), Hex(0x3d0707), 10, 8, 0.45f};
constexpr TextLook kBannerLook{Hex(0xd8ff7e), Hex(0x3fc42a), Hex(0x0f2e0a), 12, 10, 0.5f};
constexpr TextLook kBadgeLook{Hex(0xffffff), Hex(0xffd54a), Hex(0x4a2500), 8, 6, 0.45f};

Picture TextPicture(const Font& font, std::string name, const std::vector<std::u32string>& lines, float pixelHeight, float slant,
                    const TextLook& look) {
    auto shape = std::make_shared<TextShape>(font, lines, pixelHeight, look.outlineWidth + look.shadowDrop + 3, slant);
    Sdf body = [shape](float x, float y) { return shape->Distance(x, y); };
    return Picture{std::move(name), shape->Width(), shape->Height(), body, {Fill{body, look.top, look.bottom}}, look.outlineWidth,
                   look.outline, look.shadowDrop, look.shadowAlpha};
}

/// A picture of one outlined body and its fills, on a square cell.
Picture IconPicture(std::string name, int size, Sdf body, std::vector<Fill> fills, Colour outline) {
    return Picture{std::move(name), size, size, std::move(body), std::move(fills), 5, outline, 4, 0.35f};
}

// ---------------------------------------------------------------- icons (128-pixel cells, y down)

constexpr int kIcon = 128;
constexpr float kPi = std::numbers::pi_v<float>;

Picture Infection() {
    Sdf body = [](float x, float y) {
        float d = CircleDistance(x, y, 64, 64, 34);
        for (int k = 0; k < 8; ++k) {  // knobs on stalks round a round body: a virus
            const float a = kPi * static_cast<float>(k) / 4 + kPi / 8;
            const float cx = 64 + 47 * std::cos(a), cy = 64 + 47 * std::sin(a);
            d = std::min({d, CircleDistance(x, y, cx, cy, 9), SegmentDistance(x, y, 64, 64, cx, cy, 4.5f)});
        }
        return d;
    };
    Sdf spots = [](float x, float y) {
        return std::min({CircleDistance(x, y, 53, 55, 8), CircleDistance(x, y, 76, 68, 6), CircleDistance(x, y, 58, 79, 5)});
    };
    return IconPicture("infection", kIcon, body, {{body, Hex(0xb5f27a), Hex(0x3aa83a)}, {spots, Hex(0x2f7d2a), Hex(0x236b22)}},
                       Hex(0x103a12));
}

Picture Skull() {
    Sdf body = [](float x, float y) {
        return std::min(CircleDistance(x, y, 64, 54, 42), RoundedBoxDistance(x - 64, y - 94, 25, 20, 8));
    };
    Sdf holes = [](float x, float y) {
        const float eyes = std::min(CircleDistance(x, y, 47, 58, 12.5f), CircleDistance(x, y, 81, 58, 12.5f));
        const float nose = PolygonDistance(x, y, {{64, 70}, {56, 84}, {72, 84}});
        const float teeth = std::min(RoundedBoxDistance(x - 55, y - 104, 2.5f, 9, 1), RoundedBoxDistance(x - 73, y - 104, 2.5f, 9, 1));
        return std::min({eyes, nose, teeth});
    };
    return IconPicture("skull", kIcon, body, {{body, Hex(0xffffff), Hex(0xd6d0c0)}, {holes, Hex(0x1b1b22), Hex(0x1b1b22)}}, Hex(0x1b1b22));
}

Picture ZombieDeath() {  // a headstone with a cross
    Sdf body = [](float x, float y) {
        const float slab = std::min(CircleDistance(x, y, 64, 48, 34), RoundedBoxDistance(x - 64, y - 76, 34, 28, 3));
        return std::min(slab, RoundedBoxDistance(x - 64, y - 108, 46, 10, 4));
    };
    Sdf cross = [](float x, float y) {
        return std::min(SegmentDistance(x, y, 64, 34, 64, 84, 5.5f), SegmentDistance(x, y, 48, 50, 80, 50, 5.5f));
    };
    Sdf grass = [](float x, float y) { return RoundedBoxDistance(x - 64, y - 108, 46, 10, 4); };
    return IconPicture("zombie_die", kIcon, body,
                       {{body, Hex(0xd9dde6), Hex(0x8c93a3)}, {cross, Hex(0x444a5c), Hex(0x444a5c)}, {grass, Hex(0x8fd44e), Hex(0x4c9a2c)}},
                       Hex(0x1c2030));
}

Picture Flask() {
    Sdf body = [](float x, float y) {
        return std::min({CircleDistance(x, y, 64, 82, 36), RoundedBoxDistance(x - 64, y - 36, 14, 24, 4),
                         RoundedBoxDistance(x - 64, y - 13, 20, 8, 3)});
    };
    Sdf liquid = [](float x, float y) { return std::max(CircleDistance(x, y, 64, 82, 30), 70 - y); };
    Sdf shine = [](float x, float y) { return SegmentDistance(x, y, 46, 70, 44, 86, 4); };
    Sdf cork = [](float x, float y) { return RoundedBoxDistance(x - 64, y - 13, 20, 8, 3); };
    return IconPicture("flask", kIcon, body,
                       {{body, Hex(0xf2fbff), Hex(0xb4dcef)},
                        {liquid, Hex(0xb4ff6a), Hex(0x2fb52a)},
                        {shine, Hex(0xffffff, 0.85f), Hex(0xffffff, 0.85f)},
                        {cork, Hex(0xd39a5e), Hex(0x9a6434)}},
                       Hex(0x15303d));
}

// The aim marker's hands, seen from the front: a fist holding the flask while aiming, then the
// open hand that let it go.
constexpr Colour kSkinTop = Hex(0xffe3c8), kSkinBottom = Hex(0xf2b487), kSkinCrease = Hex(0xc98a5e), kHandRim = Hex(0x4a2812);

Picture HandClosed() {
    Sdf knuckles = [](float x, float y) {
        return std::min({CircleDistance(x, y, 40, 50, 12), CircleDistance(x, y, 57, 45, 13), CircleDistance(x, y, 75, 45, 13),
                         CircleDistance(x, y, 91, 51, 11)});
    };
    Sdf body = [knuckles](float x, float y) {
        return std::min({RoundedBoxDistance(x - 65, y - 72, 34, 28, 14), knuckles(x, y), RoundedBoxDistance(x - 66, y - 108, 19, 14, 6)});
    };
    Sdf creases = [](float x, float y) {  // where the curled fingers meet, and the thumb's edge
        return std::min({SegmentDistance(x, y, 49, 46, 49, 64, 1.6f), SegmentDistance(x, y, 66, 42, 66, 62, 1.6f),
                         SegmentDistance(x, y, 83, 45, 83, 64, 1.6f), SegmentDistance(x, y, 34, 80, 72, 73, 1.8f)});
    };
    Sdf thumb = [](float x, float y) { return SegmentDistance(x, y, 36, 86, 70, 80, 8); };
    return IconPicture("hand_closed", kIcon, body,
                       {{body, kSkinTop, kSkinBottom}, {thumb, Hex(0xfbd2ad), Hex(0xf0b083)}, {creases, kSkinCrease, kSkinCrease}}, kHandRim);
}

Picture HandOpen() {
    Sdf body = [](float x, float y) {
        const float palm = RoundedBoxDistance(x - 64, y - 84, 27, 25, 12);
        const float fingers = std::min({SegmentDistance(x, y, 45, 70, 40, 30, 7.5f), SegmentDistance(x, y, 59, 66, 59, 20, 8),
                                        SegmentDistance(x, y, 73, 67, 77, 24, 7.5f), SegmentDistance(x, y, 85, 75, 94, 42, 6.5f)});
        const float thumb = SegmentDistance(x, y, 42, 94, 18, 66, 8);
        return std::min({palm, fingers, thumb, RoundedBoxDistance(x - 66, y - 112, 18, 12, 6)});
    };
    Sdf palmLines = [](float x, float y) {
        return std::min(SegmentDistance(x, y, 48, 86, 78, 80, 1.6f), SegmentDistance(x, y, 52, 98, 74, 95, 1.6f));
    };
    return IconPicture("hand_open", kIcon, body, {{body, kSkinTop, kSkinBottom}, {palmLines, kSkinCrease, kSkinCrease}}, kHandRim);
}

/// A plain white shape for tinting (nine-sliced panels, bars): no rim, no shadow.
Picture Plain(std::string name, int w, int h, float radius) {
    Sdf body = [=](float x, float y) {
        return RoundedBoxDistance(x - static_cast<float>(w) / 2, y - static_cast<float>(h) / 2, static_cast<float>(w) / 2,
                                  static_cast<float>(h) / 2, radius);
    };
    return Picture{std::move(name), w, h, body, {Fill{body, Hex(0xffffff), Hex(0xffffff)}}, 0, {}, 0, 0};
}

// ---------------------------------------------------------------- speed button and tutorial

/// A pointing hand, finger up, in a sleeve: the tutorial's finger press. The fingertip sits at
/// (62, 12) of its 168 × 216 picture, where the tutorial template puts its pivot.
Picture Hand() {
    Sdf finger = [](float x, float y) { return SegmentDistance(x, y, 62, 30, 62, 112, 18); };
    Sdf curled = [](float x, float y) {  // middle, ring and little finger folded over the palm
        return std::min({SegmentDistance(x, y, 94, 100, 94, 118, 16), SegmentDistance(x, y, 122, 108, 122, 124, 14),
                         SegmentDistance(x, y, 144, 118, 144, 130, 11)});
    };
    Sdf palm = [](float x, float y) { return RoundedBoxDistance(x - 96, y - 142, 52, 36, 24); };
    Sdf thumb = [](float x, float y) { return SegmentDistance(x, y, 56, 156, 30, 126, 15); };
    Sdf sleeve = [](float x, float y) { return RoundedBoxDistance(x - 100, y - 188, 40, 14, 5); };
    Sdf body = [=](float x, float y) { return std::min({finger(x, y), curled(x, y), palm(x, y), thumb(x, y), sleeve(x, y)}); };
    Sdf creases = [](float x, float y) {
        return std::min({SegmentDistance(x, y, 80, 104, 80, 122, 2.2f), SegmentDistance(x, y, 108, 110, 108, 126, 2.2f),
                         SegmentDistance(x, y, 134, 118, 134, 130, 2.2f), SegmentDistance(x, y, 54, 24, 70, 24, 2.0f)});
    };
    Picture hand = IconPicture("hand", 168, body,
                               {{body, Hex(0xffe6c9), Hex(0xf2b17f)}, {creases, Hex(0xc9825a), Hex(0xc9825a)}, {sleeve, Hex(0x5fb8ff), Hex(0x2b6fd6)}},
                               Hex(0x3b2413));
    hand.height = 216;
    return hand;
}

/// The ripple under the pressing finger: a plain white ring, tinted and faded in the scene.
Picture TapRing() {
    Sdf ring = [](float x, float y) { return std::abs(CircleDistance(x, y, 64, 64, 52)) - 7; };
    return Picture{"tap_ring", kIcon, kIcon, ring, {Fill{ring, Hex(0xffffff), Hex(0xffffff)}}, 0, {}, 0, 0};
}

/// A right-pointing triangle of the play symbols, its left edge at `left`, `width` wide.
float PlayTriangle(float x, float y, float left, float width) {
    return PolygonDistance(x, y, {{left, 30}, {left + width, 64}, {left, 98}}) - 4;  // rounded by 4
}

/// The speed button's looks: one triangle for normal speed, two for the burst.
Picture SpeedNormal() {
    Sdf body = [](float x, float y) { return PlayTriangle(x, y, 42, 52); };
    return IconPicture("speed_normal", kIcon, body, {{body, Hex(0xffffff), Hex(0xd9e4f2)}}, Hex(0x14203a));
}

Picture SpeedFast() {
    Sdf body = [](float x, float y) { return std::min(PlayTriangle(x, y, 22, 44), PlayTriangle(x, y, 64, 44)); };
    return IconPicture("speed_fast", kIcon, body, {{body, Hex(0xffffff), Hex(0xd9e4f2)}}, Hex(0x14203a));
}

// ---------------------------------------------------------------- screens, settings and debug strip

/// `shape` seen from a frame turned by `degrees` about (cx, cy): the shape drawn turned the other way.
float Turned(float x, float y, float cx, float cy, float degrees, const std::function<float(float, float)>& shape) {
    const float a = degrees * kPi / 180, c = std::cos(a), s = std::sin(a);
    const float dx = x - cx, dy = y - cy;
    return shape(cx + dx * c + dy * s, cy - dx * s + dy * c);
}

/// A stroke along the arc of radius `r` round (cx, cy) from `from` to `to` degrees (clockwise on
/// screen, 0 pointing right), `half` thick each side, with round ends.
float ArcDistance(float x, float y, float cx, float cy, float r, float from, float to, float half) {
    const float angle = std::atan2(y - cy, x - cx) * 180 / kPi;
    auto inRange = [&](float a) {
        float t = std::fmod(a - from + 720.0f, 360.0f);
        return t <= to - from;
    };
    if (inRange(angle)) return std::abs(std::hypot(x - cx, y - cy) - r) - half;
    auto end = [&](float deg) {
        const float a = deg * kPi / 180;
        return CircleDistance(x, y, cx + r * std::cos(a), cy + r * std::sin(a), half);
    };
    return std::min(end(from), end(to));
}

constexpr Colour kIconWhite = Hex(0xffffff), kIconShade = Hex(0xdfe7f2), kIconRim = Hex(0x14203a);

/// A white symbol with the HUD's dark rim, for coloured buttons.
Picture WhiteIcon(std::string name, Sdf body) {
    return IconPicture(std::move(name), kIcon, body, {{body, kIconWhite, kIconShade}}, kIconRim);
}

/// A white card for nine-slicing (tinted in the scene) with a lip along its bottom and a soft
/// shadow under it; `lip` 0 gives a flat card.
Picture Card(std::string name, float radius, float lip) {
    constexpr float kSide = 128, kMargin = 8;
    Sdf body = [=](float x, float y) { return RoundedBoxDistance(x - kSide / 2, y - (kSide / 2 - 3), kSide / 2 - kMargin, kSide / 2 - kMargin, radius); };
    Sdf face = [=](float x, float y) {
        return RoundedBoxDistance(x - kSide / 2, y - (kSide / 2 - 3 - lip / 2), kSide / 2 - kMargin, kSide / 2 - kMargin - lip / 2, radius);
    };
    Sdf gloss = [=](float x, float y) {  // a faint light band along the top of the face
        return std::max(face(x, y), y - (kMargin + 14));
    };
    Picture card{std::move(name), static_cast<int>(kSide), static_cast<int>(kSide), body,
                 {{body, Hex(0xb9bfc9), Hex(0xa6adb8)}, {face, Hex(0xffffff), Hex(0xf1f3f6)}, {gloss, Hex(0xffffff, 0.6f), Hex(0xffffff, 0.6f)}},
                 0, {}, 4, 0.28f};
    return card;
}

/// The game's name, in the banner's green.
Picture Title(const Font& font) { return TextPicture(font, "title", {U"ORVEKIN"}, 170, 0.08f, kBannerLook); }

Picture Gear() {
    Sdf body = [](float x, float y) {
        float d = CircleDistance(x, y, 64, 64, 36);
        for (int k = 0; k < 8; ++k)
            d = std::min(d, Turned(x, y, 64, 64, 45.0f * static_cast<float>(k),
                                   [](float px, float py) { return RoundedBoxDistance(px - 64, py - 22, 11, 12, 4); }));
        return std::max(d, -CircleDistance(x, y, 64, 64, 15));
    };
    return WhiteIcon("gear", body);
}

/// A round badge whose colour says on or off, with a white symbol; off is crossed by a red slash.
Picture SwitchBadge(std::string name, bool on, Sdf symbol) {
    Sdf disc = [](float x, float y) { return CircleDistance(x, y, 64, 64, 56); };
    std::vector<Fill> fills = {{disc, on ? Hex(0x7be36b) : Hex(0xc3cad4), on ? Hex(0x2fae46) : Hex(0x8a94a3)},
                               {symbol, Hex(0xffffff), Hex(0xeef2f6)}};
    if (!on) {
        fills.push_back({[](float x, float y) { return SegmentDistance(x, y, 34, 34, 94, 94, 9); }, Hex(0xffffff), Hex(0xffffff)});
        fills.push_back({[](float x, float y) { return SegmentDistance(x, y, 34, 34, 94, 94, 5); }, Hex(0xff5a4a), Hex(0xd8281c)});
    }
    return IconPicture(std::move(name), kIcon, disc, std::move(fills), on ? Hex(0x0f3d16) : Hex(0x2b3140));
}

float Speaker(float x, float y) {
    return PolygonDistance(x, y, {{30, 52}, {46, 52}, {64, 36}, {64, 92}, {46, 76}, {30, 76}}) - 3;
}

Picture SoundBadge(bool on) {
    Sdf symbol = [](float x, float y) {
        const float waves = std::min(ArcDistance(x, y, 64, 64, 14, -50, 50, 4), ArcDistance(x, y, 64, 64, 28, -50, 50, 4));
        return std::min(Speaker(x - 6, y), waves + 0);
    };
    return SwitchBadge(on ? "sound_on" : "sound_off", on, symbol);
}

Picture VibrationBadge(bool on) {
    Sdf symbol = [](float x, float y) {
        const float phone = std::max(RoundedBoxDistance(x - 64, y - 64, 17, 28, 6), -RoundedBoxDistance(x - 64, y - 62, 10, 18, 2));
        const float buzz = std::min({SegmentDistance(x, y, 37, 50, 37, 78, 3.5f), SegmentDistance(x, y, 27, 56, 27, 72, 3.5f),
                                     SegmentDistance(x, y, 91, 50, 91, 78, 3.5f), SegmentDistance(x, y, 101, 56, 101, 72, 3.5f)});
        return std::min(phone, buzz);
    };
    return SwitchBadge(on ? "vibration_on" : "vibration_off", on, symbol);
}

Picture Privacy() {
    Sdf body = [](float x, float y) { return PolygonDistance(x, y, {{64, 14}, {104, 28}, {100, 70}, {64, 114}, {28, 70}, {24, 28}}) - 2; };
    Sdf tick = [](float x, float y) { return std::min(SegmentDistance(x, y, 46, 64, 59, 78, 6), SegmentDistance(x, y, 59, 78, 84, 48, 6)); };
    return IconPicture("privacy", kIcon, body, {{body, Hex(0x8fd0ff), Hex(0x2b6fd6)}, {tick, Hex(0xffffff), Hex(0xffffff)}}, kIconRim);
}

Picture Restore() {  // a shopping cart
    Sdf body = [](float x, float y) {
        const float basket = PolygonDistance(x, y, {{32, 38}, {108, 38}, {96, 78}, {44, 78}}) - 4;
        const float handle = SegmentDistance(x, y, 14, 26, 32, 40, 5);
        const float rail = SegmentDistance(x, y, 44, 78, 46, 88, 4);
        return std::min({basket, handle, rail, CircleDistance(x, y, 50, 98, 10), CircleDistance(x, y, 90, 98, 10)});
    };
    Sdf slots = [](float x, float y) {
        return std::min({SegmentDistance(x, y, 56, 48, 58, 68, 2.5f), SegmentDistance(x, y, 70, 48, 70, 68, 2.5f),
                         SegmentDistance(x, y, 84, 48, 82, 68, 2.5f)});
    };
    return IconPicture("restore", kIcon, body, {{body, Hex(0xffe27a), Hex(0xffa114)}, {slots, Hex(0xb86a10), Hex(0xb86a10)}}, Hex(0x4a2500));
}

Picture Restart() {  // a circle of arrow going round clockwise, its point near the top
    constexpr float kCx = 64, kCy = 66, kR = 32, kFrom = -60, kTo = 235;
    Sdf body = [=](float x, float y) {
        const float a = kTo * kPi / 180;
        const float px = kCx + kR * std::cos(a), py = kCy + kR * std::sin(a);
        const float tx = -std::sin(a), ty = std::cos(a);  // the way round, on screen
        const float head = PolygonDistance(x, y, {{px + 24 * tx, py + 24 * ty}, {px - 17 * ty, py + 17 * tx}, {px + 17 * ty, py - 17 * tx}}) - 2;
        return std::min(ArcDistance(x, y, kCx, kCy, kR, kFrom, kTo, 8), head);
    };
    return WhiteIcon("restart", body);
}

Picture NextArrow() {
    Sdf body = [](float x, float y) {
        return std::min(RoundedBoxDistance(x - 50, y - 64, 30, 11, 4), PolygonDistance(x, y, {{66, 28}, {106, 64}, {66, 100}}) - 4);
    };
    return WhiteIcon("next", body);
}

/// A chevron pointing along `degrees` (0 right, 90 down).
Picture Chevron(std::string name, float degrees) {
    Sdf body = [degrees](float x, float y) {
        return Turned(x, y, 64, 64, degrees,
                      [](float px, float py) { return std::min(SegmentDistance(px, py, 48, 30, 80, 64, 10), SegmentDistance(px, py, 80, 64, 48, 98, 10)); });
    };
    return WhiteIcon(std::move(name), body);
}

Picture TrashBin() {
    Sdf body = [](float x, float y) {
        const float can = PolygonDistance(x, y, {{36, 42}, {92, 42}, {86, 108}, {42, 108}}) - 3;
        const float lid = RoundedBoxDistance(x - 64, y - 32, 36, 6, 3);
        const float knob = RoundedBoxDistance(x - 64, y - 22, 11, 6, 3);
        return std::min({can, lid, knob});
    };
    Sdf ribs = [](float x, float y) {
        return std::min({SegmentDistance(x, y, 53, 54, 55, 96, 2.5f), SegmentDistance(x, y, 64, 54, 64, 96, 2.5f),
                         SegmentDistance(x, y, 75, 54, 73, 96, 2.5f)});
    };
    return IconPicture("reset", kIcon, body, {{body, kIconWhite, kIconShade}, {ribs, Hex(0xa7b1c2), Hex(0xa7b1c2)}}, kIconRim);
}

Picture Star() {
    Sdf body = [](float x, float y) {
        std::vector<std::array<float, 2>> pts;
        for (int k = 0; k < 10; ++k) {
            const float a = kPi * static_cast<float>(k) / 5 - kPi / 2, r = k % 2 == 0 ? 54.0f : 24.0f;
            pts.push_back({64 + r * std::cos(a), 68 + r * std::sin(a)});
        }
        return PolygonDistance(x, y, pts) - 3;
    };
    Sdf shine = [](float x, float y) { return SegmentDistance(x, y, 50, 52, 58, 44, 3.5f); };
    return IconPicture("star", kIcon, body, {{body, Hex(0xfff36b), Hex(0xffa114)}, {shine, Hex(0xffffff, 0.8f), Hex(0xffffff, 0.8f)}},
                       Hex(0x6b2a00));
}

Picture Close() {
    Sdf disc = [](float x, float y) { return CircleDistance(x, y, 64, 64, 52); };
    Sdf cross = [](float x, float y) { return std::min(SegmentDistance(x, y, 46, 46, 82, 82, 8), SegmentDistance(x, y, 82, 46, 46, 82, 8)); };
    return IconPicture("close", kIcon, disc, {{disc, Hex(0xff7a6b), Hex(0xd8281c)}, {cross, Hex(0xffffff), Hex(0xffffff)}}, Hex(0x3d0707));
}

/// The screens' and the settings menu's pictures, after everything the HUD and the throw use.
std::vector<Picture> ScreenPictures(const Font& font) {
    return {Title(font),      Card("panel", 40, 0), Card("button", 34, 14), Gear(),           SoundBadge(true),
            SoundBadge(false), VibrationBadge(true), VibrationBadge(false), Privacy(),    Restore(),
            Restart(),        NextArrow(),          Chevron("chevron_left", 180), Chevron("chevron_right", 0),
            Chevron("chevron_down", 90), TrashBin(), Star(),                Close()};
}

// ---------------------------------------------------------------- painting and packing

/// Premultiplied colour.
struct Pixel {
    float r = 0, g = 0, b = 0, a = 0;
    void Over(Colour c, float cover) {
        const float alpha = c.a * cover;
        r = c.r * alpha + r * (1 - alpha);
        g = c.g * alpha + g * (1 - alpha);
        b = c.b * alpha + b * (1 - alpha);
        a = alpha + a * (1 - alpha);
    }
};

Pixel PaintPixel(const Picture& p, float x, float y) {
    Pixel px;
    if (p.shadowAlpha > 0) px.Over(Hex(0x000000), Coverage(p.body(x, y - p.shadowDrop) - p.outline) * p.shadowAlpha);
    const float body = p.body(x, y);
    if (p.outline > 0) px.Over(p.outlineColour, Coverage(body - p.outline));
    const float t = std::clamp(y / static_cast<float>(p.height), 0.0f, 1.0f);
    for (const Fill& fill : p.fills) px.Over(Mix(fill.top, fill.bottom, t), Coverage(std::max(fill.shape(x, y), body)));
    return px;
}

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

struct Placed {
    int x = 0, y = 0;
};

/// Shelves left to right, top to bottom, `gap` clear pixels between and round the pictures.
std::vector<Placed> Pack(const std::vector<Picture>& pictures, int sheetWidth, int gap, int& sheetHeight) {
    std::vector<Placed> at;
    int x = gap, y = gap, shelf = 0;
    for (const Picture& p : pictures) {
        if (x + p.width + gap > sheetWidth) {
            x = gap;
            y += shelf + gap;
            shelf = 0;
        }
        at.push_back({x, y});
        x += p.width + gap;
        shelf = std::max(shelf, p.height);
    }
    sheetHeight = (y + shelf + gap + 3) / 4 * 4;
    return at;
}

}  // namespace

std::string WriteHudSheet(const std::filesystem::path& dir, const std::string& name, const std::string& resourceFolder) {
    const Font font(kFontPath);
    if (!font.Ok()) return std::string("can not read the font ") + kFontPath + ": install fonts-dejavu-core";
    constexpr float kSlant = 0.16f;  // pop-ups lean forward a little, like a shout
    std::vector<Picture> pictures = {
        Infection(),
        Skull(),
        ZombieDeath(),
        Flask(),
        TextPicture(font, "multiplier", {U"\u00d72"}, 104, 0, kBadgeLook),
        Plain("pill", 64, 64, 30),
        Plain("bar", 96, 28, 14),
        TextPicture(font, "perfect_0", {U"PERFECT!"}, 120, kSlant, kPerfectLook),
        TextPicture(font, "perfect_1", {U"AWESOME!"}, 120, kSlant, kPerfectLook),
        TextPicture(font, "perfect_2", {U"AMAZING!"}, 120, kSlant, kPerfectLook),
        TextPicture(font, "miss_0", {U"MISS!"}, 120, kSlant, kMissLook),
        TextPicture(font, "miss_1", {U"OOPS!"}, 120, kSlant, kMissLook),
        TextPicture(font, "miss_2", {U"MISSED!"}, 120, kSlant, kMissLook),
        TextPicture(font, "area_infected", {U"AREA", U"INFECTED!"}, 150, 0, kBannerLook),
        // Added after the HUD's own pictures, so their places on the sheet stay where they were.
        Hand(),
        TapRing(),
        SpeedNormal(),
        SpeedFast(),
        HandClosed(),
        HandOpen(),
    };
    for (Picture& p : ScreenPictures(font)) pictures.push_back(std::move(p));
    constexpr int kSheetWidth = 1024, kGap = 4;
    int height = 0;
    const std::vector<Placed> at = Pack(pictures, kSheetWidth, kGap, height);
    std::vector<uint8_t> rgba(static_cast<size_t>(kSheetWidth) * height * 4);
    std::string json = "{\n  \"image\": \"" + resourceFolder + "/" + name + ".png\",\n  \"regions\": {\n";
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Picture& p = pictures[i];
        if (p.width + 2 * kGap > kSheetWidth) return "picture '" + p.name + "' is wider than the sheet";
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const Pixel px = PaintPixel(p, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                uint8_t* out = &rgba[(static_cast<size_t>(at[i].y + y) * kSheetWidth + (at[i].x + x)) * 4];
                const float inv = px.a > 0 ? 1 / px.a : 0;  // the PNG holds straight alpha
                out[0] = Byte(px.r * inv);
                out[1] = Byte(px.g * inv);
                out[2] = Byte(px.b * inv);
                out[3] = Byte(px.a);
            }
        json += "    \"" + p.name + "\": {\"x\": " + std::to_string(at[i].x) + ", \"y\": " + std::to_string(at[i].y) +
                ", \"width\": " + std::to_string(p.width) + ", \"height\": " + std::to_string(p.height) + "}" +
                (i + 1 < pictures.size() ? ",\n" : "\n");
    }
    json += "  }\n}\n";
    const std::filesystem::path png = dir / (name + ".png");
    if (!stbi_write_png(png.string().c_str(), kSheetWidth, height, 4, rgba.data(), kSheetWidth * 4)) return "can not write " + png.string();
    std::ofstream(dir / (name + ".json")) << json;
    return "";
}

}  // namespace HudSprites
