// Renderer: the see-through pass's own inputs — blob shadows (one draw under everything else that
// is see-through) and world sprites (queued with the transparent meshes).
#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldSprite.h"

namespace Engine {

namespace {

// Blobs lie this far above their floor so the floor does not show through them.
constexpr float kBlobLift = 0.01f;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

void Renderer::SubmitBlobShadows(const Frustum& frustum) {
    blobs_.clear();
    for (const BlobShadow* b : blobShadows_) {
        if (!b->IsActiveAndEnabled()) continue;
        const Transform& t = b->GetTransform();
        const Vec3 at = t.Position();
        const float alpha = Clamp01(b->Darkness(at.y)) * b->color.a;
        const Vec3 scale = t.LossyScale();
        const float radius = b->radius * std::max(std::fabs(scale.x), std::fabs(scale.z));
        if (alpha <= 0 || radius <= 0) continue;
        SpriteInstance s;
        s.centre = {at.x, b->groundHeight + kBlobLift, at.z};
        if (!frustum.Sees(s.centre, radius)) continue;
        s.right = {2 * radius, 0, 0};
        s.up = {0, 0, 2 * radius};
        s.color = {b->color.r, b->color.g, b->color.b, alpha};
        blobs_.push_back(s);
    }
    if (instancing_) {
        device_->DrawSprites(0, blobs_.data(), blobs_.size(), SpriteShape::SoftDisc);
        return;
    }
    for (const SpriteInstance& s : blobs_) device_->DrawSprites(0, &s, 1, SpriteShape::SoftDisc);
}

void Renderer::CollectSprites(const Frustum& frustum) {
    // Upright sprites turn about y to face the way the camera looks; looking straight down, the
    // camera's up gives that way instead.
    Vec3 facing{frustum.cameraForward.x, 0, frustum.cameraForward.z};
    if (facing.SqrLength() < 1e-8f) facing = {frustum.cameraUp.x, 0, frustum.cameraUp.z};
    const Vec3 uprightRight = Cross(Vec3::Up(), facing).Normalized();
    for (const WorldSprite* w : worldSprites_) {
        if (!w->IsActiveAndEnabled()) continue;
        const float amount = w->fillMethod == FillMethod::None ? 1.0f : Clamp01(w->fillAmount);
        if (amount <= 0 || w->color.a <= 0) continue;
        const Transform& t = w->GetTransform();
        const Vec3 scale = t.LossyScale();
        const float width = w->size.x * std::fabs(scale.x), height = w->size.y * std::fabs(scale.y);
        if (width <= 0 || height <= 0) continue;
        SpriteInstance s;
        s.centre = t.Position();
        if (!frustum.Sees(s.centre, 0.5f * std::sqrt(width * width + height * height))) continue;
        const bool upright = w->billboard == Billboard::Upright;
        s.right = (upright ? uprightRight : frustum.cameraRight) * width;
        s.up = (upright ? Vec3::Up() : frustum.cameraUp) * height;
        s.color = w->color;
        s.fill[0] = static_cast<float>(w->fillMethod);
        s.fill[1] = amount;
        s.fill[2] = static_cast<float>(std::clamp(w->fillOrigin, 0, 3));
        s.fill[3] = w->fillClockwise ? 1.0f : 0.0f;
        const Vec2 uvMin = w->sprite.UvMin(), uvMax = w->sprite.UvMax();
        s.uvRect[0] = uvMin.x;
        s.uvRect[1] = uvMin.y;
        s.uvRect[2] = uvMax.x;
        s.uvRect[3] = uvMax.y;
        transparent_.AddSprite(w->sprite ? TextureFor(w->sprite.image.get(), true) : 0, frustum.Depth(s.centre), s);
    }
}

}  // namespace Engine
