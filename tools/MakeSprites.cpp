// make_sprites: draws the UI gallery's sprites (white shapes with soft edges, tinted in the scene)
// as RGBA PNGs into a folder (`make_sprites resources/sprites/gallery`). Deterministic output.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

/// Grey level (0..1) and coverage (0..1) of a pixel centre.
struct Shade {
    float grey = 1;
    float cover = 0;
};
using Painter = std::function<Shade(float x, float y)>;

// Signed distance to a rounded rectangle centred at the origin (negative inside).
float RoundedBoxDistance(float x, float y, float halfW, float halfH, float radius) {
    float qx = std::abs(x) - (halfW - radius), qy = std::abs(y) - (halfH - radius);
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// One pixel of anti-aliasing across the edge.
float Coverage(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

bool Write(const std::filesystem::path& path, int w, int h, const Painter& paint) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Shade s = paint(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = p[1] = p[2] = static_cast<uint8_t>(std::lround(std::clamp(s.grey, 0.0f, 1.0f) * 255));
            p[3] = static_cast<uint8_t>(std::lround(std::clamp(s.cover, 0.0f, 1.0f) * 255));
        }
    return stbi_write_png(path.string().c_str(), w, h, 4, rgba.data(), w * 4) != 0;
}

// A flat rounded rectangle filling the image: buttons, cards and fields.
Painter RoundedRect(int w, int h, float radius) {
    return [=](float x, float y) {
        float d = RoundedBoxDistance(x - w / 2.0f, y - h / 2.0f, w / 2.0f, h / 2.0f, radius);
        return Shade{1, Coverage(d)};
    };
}

// A rounded square, lighter at the top, with faint diagonal stripes so fills read clearly.
Painter Swatch(int size) {
    return [=](float x, float y) {
        float half = size / 2.0f;
        float d = RoundedBoxDistance(x - half, y - half, half, half, size * 0.16f);
        float stripe = std::fmod(x + y, 28.0f) < 14.0f ? 0.0f : 0.07f;
        float grey = 1.0f - 0.22f * (y / size) - stripe;  // image rows run top to bottom
        return Shade{grey, Coverage(d)};
    };
}

// A thick ring: the face of a radial timer.
Painter Ring(int size) {
    return [=](float x, float y) {
        float r = std::hypot(x - size / 2.0f, y - size / 2.0f);
        float outer = size / 2.0f - 1, inner = size * 0.27f;
        float d = std::max(r - outer, inner - r);
        return Shade{1.0f - 0.15f * std::clamp((r - inner) / (outer - inner), 0.0f, 1.0f), Coverage(d)};
    };
}

struct Sprite {
    const char* file;
    int width, height;
    Painter paint;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sprites <output folder>, e.g. make_sprites resources/sprites/gallery\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // Sizes match the sprites' rectangles on the 1080x1920 reference canvas, so corners keep their shape.
    const Sprite sprites[] = {
        {"Button.png", 360, 140, RoundedRect(360, 140, 36)},
        {"Card.png", 800, 160, RoundedRect(800, 160, 32)},
        {"Field.png", 500, 100, RoundedRect(500, 100, 22)},
        {"Swatch.png", 200, 200, Swatch(200)},
        {"Ring.png", 200, 200, Ring(200)},
    };
    for (const Sprite& s : sprites) {
        if (!Write(dir / s.file, s.width, s.height, s.paint)) {
            std::fprintf(stderr, "make_sprites: can not write %s\n", (dir / s.file).string().c_str());
            return 1;
        }
    }
    return 0;
}
