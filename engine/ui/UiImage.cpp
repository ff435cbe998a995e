// UiImage geometry: a quad, a quad cut by a linear fill, or a fan cut by a radial fill
// (boundary points of the rectangle swept from the origin side, corners included).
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
    UiRect r = DrawnRect();
    if (r.width <= 0 || r.height <= 0) return;
    const float amount = fillMethod_ == FillMethod::None ? 1.0f : fillAmount_;
    if (amount <= 0) return;

    Vec2 min = r.Min(), max = r.Max();
    Vec2 uvMin = uv0, uvMax = uv1;  // uv y grows downwards: uvMin.y is the top edge
    switch (fillMethod_) {
        case FillMethod::None:
            break;
        case FillMethod::Horizontal:
            if (fillOrigin_ == 0) {
                max.x = min.x + r.width * amount;
                uvMax.x = uv0.x + (uv1.x - uv0.x) * amount;
            } else {
                min.x = max.x - r.width * amount;
                uvMin.x = uv1.x - (uv1.x - uv0.x) * amount;
            }
            break;
        case FillMethod::Vertical:
            if (fillOrigin_ == 0) {
                max.y = min.y + r.height * amount;
                uvMin.y = uv1.y - (uv1.y - uv0.y) * amount;
            } else {
                min.y = max.y - r.height * amount;
                uvMax.y = uv0.y + (uv1.y - uv0.y) * amount;
            }
            break;
        case FillMethod::Radial:
            if (amount < 1) {
                AddRadial(mesh, r, uv0, uv1, color_);
                return;
            }
            break;
    }
    mesh.AddQuad(min, max, uvMin, uvMax, color_);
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
