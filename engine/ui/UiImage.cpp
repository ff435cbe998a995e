// UiImage geometry: a quad or nine slices (corners kept, edges and centre stretched), cut by a
// linear fill, or a fan cut by a radial fill (boundary points of the rectangle swept from the
// origin side, corners included).
#include "engine/ui/UiImage.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/Format.h"
#include "engine/core/Object.h"
#include "engine/math/Geometry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiService.h"

namespace Engine {

void UiImage::SetFillAmount(float amount) { fillAmount_ = std::clamp(amount, 0.0f, 1.0f); }

void UiImage::SetFillOrigin(int origin) {
    // Checked against the widest range: data may set the origin before the fill method.
    if (origin < 0 || origin > 3)
        throw Error(ErrorKind::OutOfRange,
                    Format("Fill origin {0} of '{1}' is out of range: use 0..1 for linear fills, 0..3 for radial",
                           origin, object_ ? GetObject().Path() : std::string()));
    fillOrigin_ = origin;
}

void UiImage::SetNativeSize() {
    if (!sprite_) return;
    RectTransform& rect = Rect();
    rect.SetAnchors(rect.AnchorMin(), rect.AnchorMin());
    rect.SetSizeDelta({static_cast<float>(sprite_.PixelWidth()), static_cast<float>(sprite_.PixelHeight())});
}

UiRect UiImage::DrawnRect() const {
    UiRect r = Rect().Rect();
    const int w = sprite_.PixelWidth(), h = sprite_.PixelHeight();
    if (!preserveAspect_ || w <= 0 || h <= 0 || r.width <= 0 || r.height <= 0) return r;
    float spriteAspect = static_cast<float>(w) / static_cast<float>(h);
    float rectAspect = r.width / r.height;
    Vec2 pivot = Rect().Pivot();
    if (spriteAspect > rectAspect) {
        float h = r.width / spriteAspect;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
    } else {
        float w = r.height * spriteAspect;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
    }
    return r;
}

namespace {

// Appends the part of the quad `pMin`..`pMax` (texture corners `uvMin` top-left, `uvMax`
// bottom-right) that lies inside `keepMin`..`keepMax`, its texture cut at the same place.
void AddClippedQuad(UiMesh& mesh, Vec2 pMin, Vec2 pMax, Vec2 uvMin, Vec2 uvMax, Vec2 keepMin, Vec2 keepMax, Rgba color) {
    Vec2 min{std::max(pMin.x, keepMin.x), std::max(pMin.y, keepMin.y)};
    Vec2 max{std::min(pMax.x, keepMax.x), std::min(pMax.y, keepMax.y)};
    if (max.x <= min.x || max.y <= min.y) return;
    auto u = [&](float x) { return uvMin.x + (uvMax.x - uvMin.x) * (x - pMin.x) / (pMax.x - pMin.x); };
    auto v = [&](float y) { return uvMax.y + (uvMin.y - uvMax.y) * (y - pMin.y) / (pMax.y - pMin.y); };  // y up, v down
    mesh.AddQuad(min, max, {u(min.x), v(max.y)}, {u(max.x), v(min.y)}, color);
}

}  // namespace

void UiImage::SetBorder(const SpriteBorder& b) {
    for (float side : {b.left, b.bottom, b.right, b.top})
        if (!std::isfinite(side) || side < 0)
            throw Error(ErrorKind::OutOfRange,
                        Format("Border [{0}, {1}, {2}, {3}] of '{4}' is out of range: sides are pixels of the sprite, 0 or more",
                               b.left, b.bottom, b.right, b.top, object_ ? GetObject().Path() : std::string()));
    border_ = b;
}

void UiImage::BuildGeometry(UiBuildContext& ctx, UiMesh& mesh) {
    Vec2 uv0{0, 0}, uv1{1, 1};
    if (sprite_) {
        mesh.texture = sprite_.image.get();
        uv0 = sprite_.UvMin();
        uv1 = sprite_.UvMax();
    } else {
        Vec2 white;
        mesh.texture = ctx.ui.WhiteTexture(white);
        uv0 = uv1 = white;
    }
    const bool sliced = IsSliced();
    UiRect r = sliced ? Rect().Rect() : DrawnRect();
    if (r.width <= 0 || r.height <= 0) return;
    const float amount = fillMethod_ == FillMethod::None ? 1.0f : fillAmount_;
    if (amount <= 0) return;
    if (fillMethod_ == FillMethod::Radial && amount < 1) {
        AddRadial(mesh, r, uv0, uv1, color_);
        return;
    }

    // The part a linear fill keeps; the geometry and its texture are cut there.
    Vec2 keepMin = r.Min(), keepMax = r.Max();
    if (fillMethod_ == FillMethod::Horizontal) {
        if (fillOrigin_ == 0) keepMax.x = keepMin.x + r.width * amount;
        else keepMin.x = keepMax.x - r.width * amount;
    } else if (fillMethod_ == FillMethod::Vertical) {
        if (fillOrigin_ == 0) keepMax.y = keepMin.y + r.height * amount;
        else keepMin.y = keepMax.y - r.height * amount;
    }
    if (sliced) AddSliced(mesh, r, uv0, uv1, keepMin, keepMax);
    else AddClippedQuad(mesh, r.Min(), r.Max(), uv0, uv1, keepMin, keepMax, color_);
}

void UiImage::AddSliced(UiMesh& mesh, const UiRect& r, Vec2 uv0, Vec2 uv1, Vec2 keepMin, Vec2 keepMax) const {
    // Sides in canvas units (one per sprite pixel); when the rectangle is narrower than two
    // sides, both shrink in proportion so they meet and nothing overlaps.
    float left = border_.left, right = border_.right, bottom = border_.bottom, top = border_.top;
    if (left + right > r.width) {
        float k = r.width / (left + right);
        left *= k;
        right *= k;
    }
    if (bottom + top > r.height) {
        float k = r.height / (bottom + top);
        bottom *= k;
        top *= k;
    }
    // Texture steps per sprite pixel, so the sides sample exactly their own pixels (a border set
    // in code wider than the sprite samples it in the same proportion, never past its middle).
    const float pw = static_cast<float>(sprite_.PixelWidth()), ph = static_cast<float>(sprite_.PixelHeight());
    const float du = (uv1.x - uv0.x) / std::max(pw, border_.left + border_.right);
    const float dv = (uv1.y - uv0.y) / std::max(ph, border_.bottom + border_.top);
    const float xs[4] = {r.x, r.x + left, r.x + r.width - right, r.x + r.width};
    const float us[4] = {uv0.x, uv0.x + border_.left * du, uv1.x - border_.right * du, uv1.x};
    const float ys[4] = {r.y, r.y + bottom, r.y + r.height - top, r.y + r.height};
    const float vs[4] = {uv1.y, uv1.y - border_.bottom * dv, uv0.y + border_.top * dv, uv0.y};  // v runs down
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
                AddClippedQuad(mesh, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j + 1]}, {us[i + 1], vs[j]}, keepMin,
                               keepMax, color_);
}

void UiImage::AddRadial(UiMesh& mesh, const UiRect& r, Vec2 uv0, Vec2 uv1, Rgba color) const {
    constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;
    const Vec2 c = r.Center();
    const float hx = r.width * 0.5f, hy = r.height * 0.5f;
    const float start = std::numbers::pi_v<float> * 0.5f * static_cast<float>(fillOrigin_ - 1);  // bottom, right, top, left
    const float sign = fillClockwise_ ? -1.0f : 1.0f;
    const float sweep = fillAmount_ * kTwoPi;

    // Sweep parameters of the points to visit: start, every corner inside the sweep, end.
    float cornerAngle = std::atan2(hy, hx);
    float corners[4] = {cornerAngle, std::numbers::pi_v<float> - cornerAngle, std::numbers::pi_v<float> + cornerAngle,
                        kTwoPi - cornerAngle};
    std::vector<float> steps{0.0f};
    for (float a : corners) {
        float u = std::fmod((a - start) * sign, kTwoPi);
        if (u < 0) u += kTwoPi;
        if (u > 0 && u < sweep) steps.push_back(u);
    }
    std::sort(steps.begin() + 1, steps.end());
    steps.push_back(sweep);

    auto vertexAt = [&](Vec2 p) {
        float tx = (p.x - r.x) / r.width, ty = (p.y - r.y) / r.height;
        return UiLocalVertex{p, {uv0.x + (uv1.x - uv0.x) * tx, uv1.y - (uv1.y - uv0.y) * ty}, color};
    };
    auto boundary = [&](float u) {
        float a = start + sign * u;
        float dx = std::cos(a), dy = std::sin(a);
        float t = std::min(std::abs(dx) > 1e-6f ? hx / std::abs(dx) : kInfinity, std::abs(dy) > 1e-6f ? hy / std::abs(dy) : kInfinity);
        return Vec2{c.x + dx * t, c.y + dy * t};
    };
    uint32_t centre = static_cast<uint32_t>(mesh.vertices.size());
    mesh.vertices.push_back(vertexAt(c));
    for (float u : steps) mesh.vertices.push_back(vertexAt(boundary(u)));
    for (uint32_t k = 1; k < steps.size(); ++k) mesh.indices.insert(mesh.indices.end(), {centre, centre + k, centre + k + 1});
}

}  // namespace Engine
