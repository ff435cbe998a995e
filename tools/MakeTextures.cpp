// make_textures: draws the ground and wall textures of the level themes (grass, paving, sand,
// snow, bricks, hedge, planks) as small tiling grey PNGs into a folder (`make_textures
// resources/textures`). They are near white with the pattern in shades of grey, so one texture
// serves several themes: each theme's material gives the colour. The same bytes on every run.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

constexpr int kSize = 128;  // every texture is kSize × kSize and tiles on all four sides
constexpr float kTau = 2 * std::numbers::pi_v<float>;

/// A grey picture, rows top first; pixels addressed with wrap-around so patterns tile.
struct Grey {
    std::vector<float> v = std::vector<float>(kSize * kSize, 1.0f);
    float& At(int x, int y) { return v[static_cast<size_t>(((y % kSize + kSize) % kSize) * kSize + (x % kSize + kSize) % kSize)]; }
};

/// An integer hash to [0, 1): the only source of variety, so output never depends on a library's random numbers.
float Hash(uint32_t a, uint32_t b, uint32_t seed) {
    uint32_t h = a * 0x8da6b343u ^ b * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return static_cast<float>(h >> 8) / 16777216.0f;
}

float Smooth(float t) { return t * t * (3 - 2 * t); }

/// Value noise on a lattice of `cells` per side that wraps at the picture's edge (0..1).
float Noise(float x, float y, int cells, uint32_t seed) {
    const float step = static_cast<float>(kSize) / static_cast<float>(cells);
    const float fx = x / step, fy = y / step;
    const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    const float tx = Smooth(fx - static_cast<float>(ix)), ty = Smooth(fy - static_cast<float>(iy));
    auto corner = [&](int cx, int cy) {
        return Hash(static_cast<uint32_t>((cx % cells + cells) % cells), static_cast<uint32_t>((cy % cells + cells) % cells), seed);
    };
    const float top = corner(ix, iy) + (corner(ix + 1, iy) - corner(ix, iy)) * tx;
    const float bottom = corner(ix, iy + 1) + (corner(ix + 1, iy + 1) - corner(ix, iy + 1)) * tx;
    return top + (bottom - top) * ty;
}

/// Three octaves of wrapping noise, from `cells` per side up (0..1).
float Fbm(float x, float y, int cells, uint32_t seed) {
    return (Noise(x, y, cells, seed) * 4 + Noise(x, y, cells * 2, seed + 1) * 2 + Noise(x, y, cells * 4, seed + 2)) / 7;
}

/// Darkens (negative) or lightens a soft round spot of radius `r`, wrapping across the edges.
void Spot(Grey& g, float cx, float cy, float r, float amount) {
    const int reach = static_cast<int>(std::ceil(r)) + 1;
    for (int y = static_cast<int>(cy) - reach; y <= static_cast<int>(cy) + reach; ++y)
        for (int x = static_cast<int>(cx) - reach; x <= static_cast<int>(cx) + reach; ++x) {
            const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
            const float w = std::clamp(1 - d / r, 0.0f, 1.0f);
            g.At(x, y) += amount * w * w;
        }
}

/// A short stroke from (x0, y0) along (dx, dy), one to two pixels wide.
void Stroke(Grey& g, float x0, float y0, float dx, float dy, float amount) {
    const int steps = static_cast<int>(std::ceil(std::hypot(dx, dy) * 2)) + 1;
    for (int i = 0; i < steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps - 1);
        Spot(g, x0 + dx * t, y0 + dy * t, 1.1f, amount / static_cast<float>(steps) * 2.5f);
    }
}

// Soft mottled turf with short blades, darker and lighter.
Grey Grass() {
    Grey g;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) g.At(x, y) = 0.86f + 0.12f * Fbm(static_cast<float>(x), static_cast<float>(y), 4, 11);
    for (uint32_t i = 0; i < 260; ++i) {
        const float x = Hash(i, 1, 12) * kSize, y = Hash(i, 2, 12) * kSize;
        const float lean = (Hash(i, 3, 12) - 0.5f) * 3, length = 2.5f + Hash(i, 4, 12) * 3;
        Stroke(g, x, y, lean, -length, i % 3 == 0 ? 0.10f : -0.12f);
    }
    return g;
}

// Square slabs (four a side) with grout, each slab a little lighter or darker, bevelled edges.
Grey Paving() {
    Grey g;
    constexpr int kSlab = kSize / 4;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int sx = x / kSlab, sy = y / kSlab, lx = x % kSlab, ly = y % kSlab;
            const float slab = 0.88f + 0.07f * Hash(static_cast<uint32_t>(sx), static_cast<uint32_t>(sy), 21);
            float v = slab + 0.05f * (Fbm(static_cast<float>(x), static_cast<float>(y), 8, 22) - 0.5f);
            if (lx < 2 || ly < 2) v = 0.70f;                   // grout
            else if (lx < 4 || ly < 4) v += 0.04f;             // the lit top and left bevel
            else if (lx >= kSlab - 2 || ly >= kSlab - 2) v -= 0.05f;  // the shaded bottom and right bevel
            g.At(x, y) = v;
        }
    return g;
}

// Fine grain over gentle wind ripples.
Grey Sand() {
    Grey g;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            const float warp = 1.5f * Fbm(fx, fy, 4, 31);
            const float ripple = std::sin(kTau * ((3 * fx + fy) / kSize * 2 + warp));
            const float grain = Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 32) - 0.5f;
            g.At(x, y) = 0.90f + 0.035f * ripple + 0.05f * grain + 0.05f * (Fbm(fx, fy, 2, 33) - 0.5f);
        }
    return g;
}

// Bright drifts with soft hollows and a few glints.
Grey Snow() {
    Grey g;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            g.At(x, y) = 0.91f + 0.07f * Fbm(static_cast<float>(x), static_cast<float>(y), 2, 41);
    for (uint32_t i = 0; i < 18; ++i) Spot(g, Hash(i, 1, 42) * kSize, Hash(i, 2, 42) * kSize, 5 + Hash(i, 3, 42) * 6, -0.05f);
    for (uint32_t i = 0; i < 40; ++i) Spot(g, Hash(i, 1, 43) * kSize, Hash(i, 2, 43) * kSize, 1.2f, 0.08f);
    return g;
}

// Running-bond bricks (eight courses, two bricks a course) in light mortar.
Grey Bricks() {
    Grey g;
    constexpr int kCourse = kSize / 8, kBrick = kSize / 2;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int course = y / kCourse;
            const int shifted = x + (course % 2) * (kBrick / 2);
            const int brick = shifted / kBrick % 2, lx = shifted % kBrick, ly = y % kCourse;
            const float face = 0.80f + 0.10f * Hash(static_cast<uint32_t>(brick), static_cast<uint32_t>(course), 51);
            float v = face + 0.06f * (Fbm(static_cast<float>(x), static_cast<float>(y), 16, 52) - 0.5f);
            if (lx < 2 || ly < 2) v = 0.97f;             // mortar
            else if (ly >= kCourse - 2) v -= 0.06f;       // the shaded lower edge of each brick
            g.At(x, y) = v;
        }
    return g;
}

// Clumps of leaves: many small lit discs over dark pockets.
Grey Hedge() {
    Grey g;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) g.At(x, y) = 0.62f + 0.10f * Fbm(static_cast<float>(x), static_cast<float>(y), 4, 61);
    for (uint32_t i = 0; i < 420; ++i) {
        const float x = Hash(i, 1, 62) * kSize, y = Hash(i, 2, 62) * kSize, r = 2.5f + Hash(i, 3, 62) * 3;
        Spot(g, x, y, r, 0.28f);
        Spot(g, x - r * 0.35f, y - r * 0.35f, r * 0.5f, 0.06f);  // the leaf's lit side, towards the sky
    }
    return g;
}

// Horizontal boards with dark seams, a butt joint on each board and long grain.
Grey Planks() {
    Grey g;
    constexpr int kBoard = kSize / 8;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int board = y / kBoard, ly = y % kBoard;
            const int joint = static_cast<int>(Hash(static_cast<uint32_t>(board), 0, 71) * kSize);
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            const float grain = std::sin(kTau * (fy / kSize * 24 + 1.2f * Fbm(fx, fy, 2, 72)));
            float v = 0.84f + 0.08f * Hash(static_cast<uint32_t>(board), 1, 71) + 0.03f * grain;
            if (ly == 0 || (x - joint + kSize) % kSize < 1) v = 0.58f;  // seam and joint
            else if (ly == kBoard - 1) v -= 0.05f;
            g.At(x, y) = v;
        }
    return g;
}

bool Write(const std::filesystem::path& path, const Grey& g) {
    std::vector<uint8_t> bytes(g.v.size());
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(std::lround(std::clamp(g.v[i], 0.0f, 1.0f) * 255));
    return stbi_write_png(path.string().c_str(), kSize, kSize, 1, bytes.data(), kSize) != 0;
}

struct Texture {
    const char* file;
    std::function<Grey()> draw;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: make_textures <output folder>    e.g. make_textures resources/textures\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const Texture textures[] = {{"Grass.png", Grass}, {"Paving.png", Paving}, {"Sand.png", Sand}, {"Snow.png", Snow},
                                {"Bricks.png", Bricks}, {"Hedge.png", Hedge}, {"Planks.png", Planks}};
    for (const Texture& t : textures) {
        if (!Write(dir / t.file, t.draw())) {
            std::fprintf(stderr, "make_textures: can not write %s\n", (dir / t.file).string().c_str());
            return 1;
        }
    }
    return 0;
}
