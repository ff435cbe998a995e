// make_sprites: draws the UI gallery's sprites (white shapes with soft edges, tinted in the scene)
// as RGBA PNGs into a folder (`make_sprites resources/sprites/gallery`): single sprites, a
// nine-slice panel and a packed sheet of icons with its region file; with --hud, the game's HUD
// sheet (HudSprites.h). Deterministic output.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "HudSprites.h"
#include "SpritePaint.h"

namespace {

using namespace SpritePaint;

/// Grey level (0..1) and coverage (0..1) of a pixel centre.
struct Shade {
    float grey = 1;
    float cover = 0;
};
using Painter = std::function<Shade(float x, float y)>;

// Paints the `w` × `h` block at (x0, y0) of an RGBA picture `stride` pixels wide.
void Paint(std::vector<uint8_t>& rgba, int stride, int x0, int y0, int w, int h, const Painter& paint) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Shade s = paint(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            uint8_t* p = &rgba[(static_cast<size_t>(y0 + y) * stride + (x0 + x)) * 4];
            p[0] = p[1] = p[2] = static_cast<uint8_t>(std::lround(std::clamp(s.grey, 0.0f, 1.0f) * 255));
            p[3] = static_cast<uint8_t>(std::lround(std::clamp(s.cover, 0.0f, 1.0f) * 255));
        }
}

bool Write(const std::filesystem::path& path, int w, int h, const Painter& paint) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    Paint(rgba, w, 0, 0, w, h, paint);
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

// A panel for nine-slicing: rounded corners and a darker rim, flat inside, so stretching the edges
// and the centre changes nothing but the length of the straight parts.
Painter Panel(int size, float radius, float rim) {
    return [=](float x, float y) {
        float half = size / 2.0f;
        float d = RoundedBoxDistance(x - half, y - half, half, half, radius);
        return Shade{-d < rim ? 0.72f : 1.0f, Coverage(d)};
    };
}

// Icons drawn in a 64-pixel cell (y down), kept 4 pixels clear of the cell's edge so a region's
// neighbours never bleed into it when sampled with filtering.
using Shape = std::function<float(float x, float y)>;  // signed distance

std::vector<std::array<float, 2>> StarPoints() {
    std::vector<std::array<float, 2>> pts;
    for (int k = 0; k < 10; ++k) {
        float a = std::numbers::pi_v<float> * (k / 5.0f) - std::numbers::pi_v<float> / 2;
        float r = k % 2 == 0 ? 28.0f : 12.0f;
        pts.push_back({32 + r * std::cos(a), 34 + r * std::sin(a)});
    }
    return pts;
}

float Skull(float x, float y) {
    float head = CircleDistance(x, y, 32, 27, 22);
    float jaw = RoundedBoxDistance(x - 32, y - 48, 12, 10, 4);
    float body = std::min(head, jaw);
    float holes = std::min({CircleDistance(x, y, 23, 28, 6.5f), CircleDistance(x, y, 41, 28, 6.5f),
                            PolygonDistance(x, y, {{32, 35}, {28, 42}, {36, 42}})});
    float teeth = std::min(RoundedBoxDistance(x - 27, y - 53, 1.2f, 5, 0), RoundedBoxDistance(x - 37, y - 53, 1.2f, 5, 0));
    return std::max({body, -holes, -teeth});
}

struct Icon {
    const char* name;
    Shape shape;
    bool ringed;  // a faint inner ring (the coin)
};

const std::vector<Icon>& Icons() {
    static const std::vector<Icon> icons = {
        {"star", [](float x, float y) { static const auto pts = StarPoints(); return PolygonDistance(x, y, pts); }, false},
        {"heart", [](float x, float y) {
             float lobes = std::min(CircleDistance(x, y, 22, 24, 13), CircleDistance(x, y, 42, 24, 13));
             return std::min(lobes, PolygonDistance(x, y, {{10.5f, 29}, {53.5f, 29}, {32, 56}}));
         }, false},
        {"coin", [](float x, float y) { return CircleDistance(x, y, 32, 32, 27); }, true},
        {"skull", Skull, false},
        {"bolt", [](float x, float y) {
             return PolygonDistance(x, y, {{38, 4}, {14, 36}, {30, 36}, {24, 60}, {50, 26}, {34, 26}});
         }, false},
        {"flask", [](float x, float y) {
             return std::min({CircleDistance(x, y, 32, 40, 19), RoundedBoxDistance(x - 32, y - 14, 7, 12, 2),
                              RoundedBoxDistance(x - 32, y - 5, 11, 3, 1.5f)});
         }, false},
        {"shield", [](float x, float y) {
             return PolygonDistance(x, y, {{32, 5}, {54, 13}, {52, 36}, {32, 59}, {12, 36}, {10, 13}});
         }, false},
        {"gem", [](float x, float y) {
             return PolygonDistance(x, y, {{20, 10}, {44, 10}, {56, 24}, {32, 56}, {8, 24}});
         }, false},
    };
    return icons;
}

// A packed sheet of icons in a grid of 64-pixel cells and the region file that names them.
bool WriteIconSheet(const std::filesystem::path& dir, const char* name, const std::string& resourceFolder) {
    constexpr int kCell = 64, kColumns = 4;
    const auto& icons = Icons();
    const int rows = static_cast<int>((icons.size() + kColumns - 1) / kColumns);
    const int w = kCell * kColumns, h = kCell * rows;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    std::string json = "{\n  \"image\": \"" + resourceFolder + "/" + name + ".png\",\n  \"regions\": {\n";
    for (size_t i = 0; i < icons.size(); ++i) {
        const Icon& icon = icons[i];
        int cx = static_cast<int>(i % kColumns) * kCell, cy = static_cast<int>(i / kColumns) * kCell;
        Paint(rgba, w, cx, cy, kCell, kCell, [&](float x, float y) {
            float d = icon.shape(x, y);
            float grey = 1.0f - 0.18f * (y / kCell);  // lighter at the top, like the swatch
            if (icon.ringed && std::abs(CircleDistance(x, y, 32, 32, 19)) < 1.5f) grey -= 0.25f;
            return Shade{grey, Coverage(d)};
        });
        json += "    \"" + std::string(icon.name) + "\": {\"x\": " + std::to_string(cx) + ", \"y\": " + std::to_string(cy) +
                ", \"width\": " + std::to_string(kCell) + ", \"height\": " + std::to_string(kCell) + "}" +
                (i + 1 < icons.size() ? ",\n" : "\n");
    }
    json += "  }\n}\n";
    std::ofstream(dir / (std::string(name) + ".json")) << json;
    return stbi_write_png((dir / (std::string(name) + ".png")).string().c_str(), w, h, 4, rgba.data(), w * 4) != 0;
}

struct Sprite {
    const char* file;
    int width, height;
    Painter paint;
};

/// The resource path of a folder inside the resource tree ("resources/sprites/hud" → "sprites/hud"):
/// data names a sheet by it, so the region file records the image's path too.
std::string ResourcePathOf(const std::filesystem::path& dir) {
    std::string folder = dir.generic_string();
    if (auto at = folder.find("resources/"); at != std::string::npos) folder = folder.substr(at + 10);
    return folder;
}

int WriteGallery(const std::filesystem::path& dir) {
    // Sizes match the sprites' rectangles on the 1080x1920 reference canvas, so corners keep their shape.
    const Sprite sprites[] = {
        {"Button.png", 360, 140, RoundedRect(360, 140, 36)},
        {"Card.png", 800, 160, RoundedRect(800, 160, 32)},
        {"Field.png", 500, 100, RoundedRect(500, 100, 22)},
        {"Swatch.png", 200, 200, Swatch(200)},
        {"Ring.png", 200, 200, Ring(200)},
        // Nine-sliced: drawn small and stretched with a 32-pixel border at any size.
        {"Panel.png", 96, 96, Panel(96, 24, 6)},
    };
    for (const Sprite& s : sprites) {
        if (!Write(dir / s.file, s.width, s.height, s.paint)) {
            std::fprintf(stderr, "make_sprites: can not write %s\n", (dir / s.file).string().c_str());
            return 1;
        }
    }
    if (!WriteIconSheet(dir, "Icons", ResourcePathOf(dir))) {
        std::fprintf(stderr, "make_sprites: can not write the icon sheet in %s\n", dir.string().c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool hud = argc == 3 && std::string(argv[1]) == "--hud";
    const bool gallery = argc == 2 && argv[1][0] != '-';
    if (!hud && !gallery) {
        std::fprintf(stderr,
                     "usage: make_sprites <output folder>          the UI gallery, e.g. make_sprites resources/sprites/gallery\n"
                     "       make_sprites --hud <output folder>    the game's HUD sheet, e.g. make_sprites --hud resources/sprites/hud\n");
        return 2;
    }
    const std::filesystem::path dir = argv[argc - 1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!hud) return WriteGallery(dir);
    if (std::string problem = HudSprites::WriteHudSheet(dir, "Hud", ResourcePathOf(dir)); !problem.empty()) {
        std::fprintf(stderr, "make_sprites: %s\n", problem.c_str());
        return 1;
    }
    return 0;
}
